// The block loops, shared by the vector kernels: each kernel's file
// includes this with KERNEL_TARGET (the instruction set's target attribute)
// defined, and instantiates the loops with its vector operations V<W, EUC>
// (see byte_blocks and pair_blocks):
//
//   V v;                                   built once a call, from scan
//   v.bytes(p)                             mark bits of the 64 bytes at p
//   v.pairs(p, hits, leads, line_feeds)    the class hits, the pair leads (a
//                                          byte that begins a two-byte character
//                                          if a character begins there), and
//                                          the line feeds at p + 1
//   v.copy64(to, from), v.copy16(to, from)
//   V::exact                               false when many marks need no work,
//                                          which are then passed over
//
// Everything here has internal linkage, so no code built for one
// instruction set is shared with another.
#pragma once

#include <cstdint>

#include "kernels.h"
#include "scan_tables.h"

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

// The place of the lowest bit of a nonzero mask. (Written out: the
// compiler's own clears the output register first, an instruction a mark.)
KERNEL_TARGET inline std::uint64_t lowest_bit(std::uint64_t mask)
{
    std::uint64_t i;
    __asm__("tzcnt %1, %0" : "=r"(i) : "r"(mask) : "cc");
    return i;
}

// Where the input byte at p goes when the output is shift bytes ahead.
KERNEL_TARGET inline unsigned char* shifted(const unsigned char* p, std::ptrdiff_t shift)
{
    return reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(p) + (std::uintptr_t)shift);
}

// Writes the entry of the mark at p, by its mark value, over its place and
// copies the rest of the block after it. shift, how far the output is ahead
// of the input, moves on by what this mark adds. Returns the end of the
// marked character.
template <class V>
KERNEL_TARGET inline const unsigned char* put_mark(const V& v, std::ptrdiff_t& shift, const unsigned char* p,
                                                   std::uint32_t value)
{
    const mark_entry& e = mark_value_entry(value);
    v.copy16(shifted(p, shift), e.bytes);
    const unsigned char* rest = p + e.in_length;
    shift += e.growth;
    v.copy64(shifted(rest, shift), rest);
    return rest;
}

// The marks of byte blocks (UTF-8 and single-byte text).
template <class V> struct byte_marks_of {
    const V& v;
    static constexpr bool by_pairs = false;

    KERNEL_TARGET std::uint64_t test(const unsigned char* p, bool& starts_inside)
    {
        starts_inside = false;
        return v.bytes(p);
    }
    KERNEL_TARGET static std::uint32_t value(const unsigned char* p) { return byte_mark_value(p); }
};

// The marks of pair blocks: of the characters that begin in the block, and
// whether its first byte is a second byte (carry, for the next block). With
// CRLF, also the lead bytes before a line feed.
template <bool CRLF> struct pair_marks {
    template <class V> struct of {
        const V& v;
        std::uint64_t carry = 0;
        static constexpr bool by_pairs = true;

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
        KERNEL_TARGET static std::uint32_t value(const unsigned char* p) { return pair_mark_value(p); }
    };
};

// The block loop, with vector operations V and the marks M of V.
template <class V, template <class> class M>
KERNEL_TARGET inline const unsigned char* blocks(const unsigned char* s, const unsigned char* end,
                                                 unsigned char*& out, const unsigned char* out_limit)
{
    if (end - s < BLOCK_NEED || out > out_limit)
        return s;
    std::ptrdiff_t shift = reinterpret_cast<std::uintptr_t>(out) - reinterpret_cast<std::uintptr_t>(s);
    const unsigned char* const last = end - BLOCK_NEED; // the last place a block may start
    const V v;
    M<V> m{v};
    bool inside;
    std::uint64_t marks = m.test(s, inside);
    std::ptrdiff_t skip = 0; // bytes of the block a mark before it has taken
    for (;;) {
        v.copy64(shifted(s + skip, shift), s + skip);
        // The next block is tested before this one's marks are taken.
        bool next_inside;
        std::uint64_t next = m.test(s + BLOCK_BYTES, next_inside);
        // Kept here: else the compiler moves the test past the loop and
        // keeps its loads in registers across it.
        __asm__("" : "+r"(next));
        const unsigned char* taken = s;
        for (; marks != 0; marks &= marks - 1) {
            const unsigned char* p = s + lowest_bit(marks);
            std::uint32_t value = m.value(p);
            if (value == 0) {
                out = shifted(p, shift);
                return p;
            }
            if constexpr (!V::exact)
                if (mark_value_no_work(value))
                    continue;
            taken = put_mark(v, shift, p, value);
        }
        skip = taken - (s + BLOCK_BYTES);
        skip = skip > 0 ? skip : 0;
        s += BLOCK_BYTES;
        marks = next;
        inside = next_inside;
        if (s > last || shifted(s, shift) > out_limit)
            break;
    }
    // A pair without work may end in the first byte of the block not taken.
    if (inside && skip == 0) {
        *shifted(s, shift) = *s;
        skip = 1;
    }
    out = shifted(s + skip, shift);
    return s + skip;
}

// A kernel's two scans, for its vector operations V<W, EUC>: W the bytes
// of the window the classes look at, EUC EUC-JP's pair leads.
template <template <int, bool> class V>
KERNEL_TARGET inline const unsigned char* byte_blocks(const unsigned char* s, const unsigned char* end,
                                                      unsigned char*& out, const unsigned char* out_limit)
{
    if (scan.classes.width > 2)
        return blocks<V<3, false>, byte_marks_of>(s, end, out, out_limit);
    return blocks<V<2, false>, byte_marks_of>(s, end, out, out_limit);
}

template <template <int, bool> class V>
KERNEL_TARGET inline const unsigned char* pair_blocks(const unsigned char* s, const unsigned char* end,
                                                      unsigned char*& out, const unsigned char* out_limit)
{
    if (scan.euc_jp)
        return scan.crlf ? blocks<V<2, true>, pair_marks<true>::template of>(s, end, out, out_limit)
                         : blocks<V<2, true>, pair_marks<false>::template of>(s, end, out, out_limit);
    return scan.crlf ? blocks<V<2, false>, pair_marks<true>::template of>(s, end, out, out_limit)
                     : blocks<V<2, false>, pair_marks<false>::template of>(s, end, out, out_limit);
}

} // namespace
