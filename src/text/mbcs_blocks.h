// What a vector check of Shift_JIS and EUC-JP (mbcs_check_avx2.cpp) needs
// beyond its lookups: which bytes they judge and which they leave to a
// byte-by-byte look, and how a 64-byte block's masks read.
// A run of bytes that may lead a character, from a byte that begins one,
// alternates lead and trail, so which of them lead follows from where each
// run starts; each trail is then judged by its lead's row: any trail but
// the structure's faults in a whole row, a set of faults for the commonest
// rows, and one by one for the rest. EUC-JP's three-byte characters (8F)
// are rare: a block with one is left to the plain check.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mbcs_check.h"
#include "valid_codes.h"

namespace zenfold::detail {

constexpr bool mbcs_in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// Shift_JIS: the rows that the lookups know, 81 (symbols), 82 (letters,
// hiragana), 83 (katakana) and 88 (the first kanji); the other leads that
// not every trail follows are rare.
inline constexpr unsigned char SJIS_ROWS[] = {0x81, 0x82, 0x83, 0x88};
inline constexpr int SJIS_ROW_COUNT = 4;
constexpr bool sjis_may_lead(unsigned char b) { return mbcs_in(b, 0x81, 0x9f) || mbcs_in(b, 0xe0, 0xfc); }
constexpr bool sjis_rare(unsigned char b)
{
    for (unsigned char row : SJIS_ROWS)
        if (b == row)
            return false;
    return sjis_may_lead(b) && !cp932_whole_row(b);
}
constexpr bool sjis_bad_trail(unsigned char b) { return b < 0x40 || b == 0x7f || b >= 0xfd; }
// Where no trail is due: what begins no character, and the rare leads.
constexpr bool sjis_odd_lead(unsigned char b) { return b == 0x80 || b == 0xa0 || b >= 0xfd || sjis_rare(b); }

// EUC-JP: every byte above 0x7F is in a character. The rows that the
// lookups know: A4 (hiragana) and A5 (katakana); the rest that not every
// second byte completes are rare, as are 8E (half-width kana) and 8F.
inline constexpr unsigned char EUC_ROWS[] = {0xa4, 0xa5};
inline constexpr int EUC_ROW_COUNT = 2;
constexpr bool euc_rare(unsigned char b)
{
    return b == 0x8e || b == 0x8f || (mbcs_in(b, 0xa1, 0xfe) && b != 0xa4 && b != 0xa5 && !euc_whole_row(b));
}
constexpr bool euc_bad_trail(unsigned char b) { return !mbcs_in(b, 0xa1, 0xfe); }
constexpr bool euc_odd_lead(unsigned char b) { return b >= 0x80 && (!mbcs_in(b, 0xa1, 0xfe) || euc_rare(b)); }
// A row's faults among the second bytes above 0x7F.
constexpr bool euc_row_fault(unsigned char first, unsigned char b)
{
    return b >= 0x80 && (!mbcs_in(b, 0xa1, 0xfe) || !euc_pair_valid(first, b));
}

// Of a block's bytes that may lead (bits), those that do, when the block
// begins a character: each run of them alternates lead and trail from its
// start. Adding a run's first bit to it clears the run where it starts at
// an even place.
constexpr std::uint64_t leads_of(std::uint64_t may_lead)
{
    const std::uint64_t even = 0x5555555555555555u;
    std::uint64_t starts = may_lead & ~(may_lead << 1);
    std::uint64_t sum = may_lead + (starts & even);
    return (may_lead & ~sum & even) | (may_lead & sum & ~even);
}

// What the lookups tell of a 64-byte block, bit i for byte i: the bytes
// that may lead; those that are a fault where they trail (exactly, where
// what leads them is right); and those that the lookups cannot judge where
// they do not trail (rare leads, and faults).
struct block_masks {
    std::uint64_t may_lead = 0, trail_faults = 0, odd_leads = 0;
};

// Where the leads and trails of a block are, after a lead carried into it
// or not (carry 1 or 0): right up to the first fault. Found both ways, and
// one of them picked, so that a block does not wait for the one before.
struct block_parse {
    std::uint64_t leads, trails;
};

constexpr block_parse parse_block(const block_masks& m, std::uint64_t carry)
{
    std::uint64_t from_start = leads_of(m.may_lead), after_trail = leads_of(m.may_lead & ~std::uint64_t{1});
    std::uint64_t leads = from_start ^ ((from_start ^ after_trail) & (0 - carry));
    return {leads, leads << 1 | carry};
}

// Whether each byte of a Shift_JIS block that the lookups could not judge
// (odd) begins a character with the byte after it: a rare lead; else it
// is a fault. Of the bytes at p, n are there: a lead at the end of them is
// judged with its trail when it comes.
inline bool sjis_odd_valid(const unsigned char* p, std::uint64_t odd, std::size_t n)
{
    for (; odd != 0; odd &= odd - 1) {
        std::size_t k = (std::size_t)__builtin_ctzll(odd);
        if (!sjis_may_lead(p[k]) || (k + 1 < n && !cp932_pair_valid(p[k], p[k + 1])))
            return false;
    }
    return true;
}

// Whether an EUC-JP character of two bytes that an odd lead begins goes on
// with b.
constexpr bool euc_odd_pair(unsigned char lead, unsigned char b)
{
    return mbcs_in(b, 0xa1, 0xfe) && (lead == 0x8e ? b <= 0xdf : mbcs_in(lead, 0xa1, 0xfe) && euc_pair_valid(lead, b));
}

// Of the leads of an EUC-JP block that the lookups could not judge (odd):
// 1 if each begins a character with the byte after it, 0 if one does not,
// -1 if one is 8F (the plain check's). Of the bytes at p, n are there: a
// lead at the end of them is judged with its trail when it comes.
inline int euc_odd_verdict(const unsigned char* p, std::uint64_t odd, std::size_t n)
{
    int verdict = 1;
    for (; odd != 0; odd &= odd - 1) {
        std::size_t k = (std::size_t)__builtin_ctzll(odd);
        if (p[k] == 0x8f)
            return -1;
        if (!mbcs_in(p[k], 0xa1, 0xfe) && p[k] != 0x8e)
            verdict = 0;
        else if (k + 1 < n && !euc_odd_pair(p[k], p[k + 1]))
            verdict = 0;
    }
    return verdict;
}

// The state of a check that carries lead (0: none) into the next bytes.
constexpr mbcs_state carrying(unsigned char lead) { return {lead, 0, lead != 0}; }

} // namespace zenfold::detail
