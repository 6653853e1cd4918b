// The marks of the blocks, for the block loops of block_scan.h, which
// includes this: for each place of a block, whether a character that may
// need work begins there, and the mark's value and length. x86-64 only,
// under the including kernel's KERNEL_TARGET (see block_scan.h).
#pragma once

#if !defined(__x86_64__) || !defined(KERNEL_TARGET)
#error "block_marks.h: include block_scan.h, under a kernel's KERNEL_TARGET"
#endif

#include <cstdint>

#include "scan_joined.h"
#include "scan_tables.h"

namespace zenfold::detail {

namespace {

// Bits of a block's bytes that are second bytes of a pair, from the pair
// leads and whether the block's first byte is one (carry, 0 or 1), which is
// updated for the next block. A run of leads pairs up from its first byte:
// the runs that start on an even bit are told from those that start on an
// odd one by one addition, as runs of escapes are in vectorised JSON parsers.
KERNEL_TARGET inline std::uint64_t second_bytes(std::uint64_t leads, std::uint64_t& carry)
{
    constexpr std::uint64_t even_bits = 0x5555555555555555ull;
    leads &= ~carry;
    std::uint64_t follows_lead = leads << 1 | carry;
    std::uint64_t odd_starts = leads & ~even_bits & ~follows_lead;
    std::uint64_t even_starts;
    carry = __builtin_add_overflow(odd_starts, leads, &even_starts) ? 1 : 0;
    std::uint64_t invert = even_starts << 1;
    return (even_bits ^ invert) & follows_lead;
}

// The marks of byte blocks (UTF-8 and single-byte text). With
// LENGTH_BY_FIRST the length of a marked character is known from its first
// byte, which is at hand long before the entry, so that the copy after the
// character need not wait for the lookups; a mark that needs no work (whose
// entry takes nothing) is then left to the character scans, where the
// kernel takes all marks. With ALL_TAKEN (scan.marks_all_taken, for exact
// kernels) every mark that the classes find has an entry of its own, so none
// is left to the character scans and the loop need not look for one. With
// JOINS (scan.joins) a mark left to them is first looked up as a joined pair.
template <bool LENGTH_BY_FIRST, bool ALL_TAKEN = false, bool JOINS = false> struct byte_block_marks {
    template <class V> struct of {
        const V& v;
        const scan_tables& scan;
        static constexpr bool joins = JOINS;
        static constexpr bool may_stop = !ALL_TAKEN;
        static constexpr std::uint64_t last_stop = LENGTH_BY_FIRST && V::exact ? NO_WORK_VALUE : 0;

        KERNEL_TARGET std::uint64_t test(const unsigned char* p, bool& starts_inside)
        {
            starts_inside = false;
            return v.bytes(p);
        }
        // byte_mark_value of the mark at s + at, written out: compiled, the sum
        // s + at takes an instruction and a register of its own. b is set to
        // the mark's first byte.
        //   reads:  the 3 bytes at s + at (input), byte_mark_key[b],
        //           byte_mark_base[b] and one cell of byte_marks (tables
        //           that no conversion writes while it runs)
        //   writes: no memory
        KERNEL_TARGET std::uint64_t value(const unsigned char* s, std::ptrdiff_t at, std::uint64_t& b) const
        {
            std::uint64_t key; // (a 32-bit mov clears the upper half of key)
            __asm__("movzbl (%[s],%[at]), %k[b]\n\t"
                    "movzwl 1(%[s],%[at]), %k[key]\n\t"
                    "and (%[keys],%[b],4), %k[key]\n\t"
                    "add (%[bases],%[b],4), %k[key]\n\t"
                    "mov (%[values],%[key],4), %k[key]"
                    : [b] "=&r"(b), [key] "=&r"(key)
                    : [s] "r"(s), [at] "r"(at), [keys] "r"(scan.byte_mark_key), [bases] "r"(scan.byte_mark_base),
                      [values] "r"(scan.byte_marks)
                    : "cc");
            return key;
        }
        // The length of the marked character, from its first byte b or its entry.
        KERNEL_TARGET const std::ptrdiff_t& length(std::uint64_t value, std::uint64_t b) const
        {
            if constexpr (LENGTH_BY_FIRST)
                return scan.byte_mark_length[b];
            return mark_value_entry(scan, value).in_length;
        }
        // The value of a mark left to the character scans, where it begins
        // a joined pair that the kernel takes (or begins none there), else 0.
        KERNEL_TARGET std::uint64_t joined(const unsigned char* p) const { return joined_mark_value(scan, p); }
    };
};

// The marks of pair blocks: of the characters that begin in the block, and
// whether its first byte is a second byte (carry, for the next block). With
// CRLF, also the lead bytes before a line feed. With JOINS, joined pairs of
// two one-byte characters have values in pair_marks (scan_joined.h).
template <bool CRLF, bool JOINS = false> struct pair_block_marks {
    template <class V> struct of {
        const V& v;
        const scan_tables& scan;
        std::uint64_t carry = 0;
        static constexpr bool joins = JOINS;
        static constexpr bool may_stop = true;
        static constexpr std::uint64_t last_stop = 0;

        KERNEL_TARGET std::uint64_t test(const unsigned char* p, bool& starts_inside)
        {
            starts_inside = carry != 0;
            std::uint64_t hits, leads, line_feeds;
            v.pairs(p, hits, leads, line_feeds);
            std::uint64_t starts = ~second_bytes(leads, carry);
            if constexpr (CRLF)
                hits |= line_feeds & leads;
            return hits & starts;
        }
        KERNEL_TARGET std::uint64_t value(const unsigned char* s, std::ptrdiff_t at, std::uint64_t&) const
        {
            return pair_mark_value(scan, s + at);
        }
        KERNEL_TARGET const std::ptrdiff_t& length(std::uint64_t value, std::uint64_t) const
        {
            return mark_value_entry(scan, value).in_length;
        }
        KERNEL_TARGET std::uint64_t joined(const unsigned char*) const { return 0; }
    };
};

} // namespace

} // namespace zenfold::detail
