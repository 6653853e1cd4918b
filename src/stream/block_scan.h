// The block loops, shared by the vector kernels, for x86-64 only. Each
// kernel's file (kernel_sse2.cpp, kernel_avx2.cpp, kernel_avx512.cpp)
// defines, before it includes this:
//
//   KERNEL_TARGET    the target attribute of its instruction set, given to
//                    every function here, e.g.
//                    __attribute__((target("avx2,bmi,bmi2,popcnt")))
//   KERNEL_MOVE16    its instruction, as a string, that moves 16 unaligned
//                    bytes between memory and an XMM register ("movdqu",
//                    "vmovdqu")
//
// and then instantiates the loops (byte_blocks, pair_blocks, and those of
// block_joined.h) with its vector operations V<W, EUC>, which provide:
//
//   V v(scan);                             built once a call, from the tables
//   v.bytes(p)                             mark bits of the 64 bytes at p
//   v.pairs(p, hits, leads, line_feeds)    the class hits, the pair leads (a
//                                          byte that begins a two-byte character
//                                          if a character begins there), and
//                                          the line feeds at p + 1
//   V::copy64(s, o, i)                     the 64 bytes at s + i to o + i, in
//                                          assembly (see take)
//   V::exact                               false when many marks need no work,
//                                          which are then passed over
//
// Everything here has internal linkage, so no code built for one
// instruction set is shared with another.
#pragma once

#if !defined(__x86_64__)
#error "block_scan.h: the block loops are x86-64 assembly"
#endif
#if !defined(KERNEL_TARGET) || !defined(KERNEL_MOVE16)
#error "block_scan.h: define KERNEL_TARGET and KERNEL_MOVE16 before including it"
#endif

#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

#include "block_marks.h"
#include "kernels.h"
#include "scan_tables.h"

namespace zenfold::detail {

namespace {

// The place of the lowest bit of a nonzero mask, by tzcnt. (Written out:
// the compiler's own clears the output register first, an instruction a
// mark.) The SSE2 kernel runs this too, on processors that may lack BMI1:
// they take tzcnt's bytes (F3 0F BC) as bsf after a rep prefix, which they
// ignore, and bsf gives the same place for every nonzero mask (for zero its
// output is undefined). The mask is never zero: blocks asks for the lowest
// bit of marks only inside its loop while marks != 0.
KERNEL_TARGET inline std::uint64_t lowest_bit(std::uint64_t mask)
{
    std::uint64_t i;
    __asm__("tzcnt %1, %0" : "=r"(i) : "r"(mask) : "cc");
    return i;
}

// The step at a mark at s + i (o + i in the output) whose entry lies value
// bytes after entries (mark_entries_by_value): writes the entry there, moves i past
// the marked character (of length bytes) and o on by what the entry adds,
// and copies the 64 bytes from there again. Written out: compiled, it took
// a third more instructions (separate address sums, and register moves),
// and it runs at every mark. Like V::copy64 it is volatile, so that the two
// keep their order, and names no memory (see blocks).
//   reads:  the entry, 16 bytes at entries + value, and its growth; length
//   writes: the 16 bytes at o + i (output only the loop writes)
template <class V>
KERNEL_TARGET inline void take(const unsigned char* entries, const unsigned char* s, unsigned char*& o,
                               std::ptrdiff_t& i, std::uint64_t value, const std::ptrdiff_t& length)
{
    __m128i entry;
    __asm__ volatile(KERNEL_MOVE16 " (%[entries],%[value]), %[entry]\n\t" KERNEL_MOVE16 " %[entry], (%[o],%[i])\n\t"
                     "add %[length], %[i]\n\t"
                     "add %c[growth](%[entries],%[value]), %[o]"
                     : [o] "+r"(o), [i] "+r"(i), [entry] "=&x"(entry)
                     : [entries] "r"(entries), [value] "r"(value), [length] "m"(length),
                       [growth] "i"(offsetof(mark_entry, growth))
                     : "cc");
    V::copy64(s, o, i);
}

// The last place a block may start, for blocks from s whose output goes
// from o: final_start at the latest, and near enough to s that the output of
// every block begins at or before out_limit, even if every byte from s on
// grows the most it can. (A division, so worked out only now and then.)
KERNEL_TARGET inline const unsigned char* block_limit(const scan_tables& scan, const unsigned char* s, const unsigned char* o,
                                                      const unsigned char* final_start,
                                                      const unsigned char* out_limit)
{
    std::ptrdiff_t reach = (out_limit - o) / scan.most_out_per_in - 3;
    const unsigned char* last = s + (reach > 0 ? reach : 0);
    return last < final_start ? last : final_start;
}

// The block loop, with vector operations V and the marks M of V.
//
// o is where the block's first byte goes in the output; each mark's entry is
// written over its place, o moves on by what the mark adds, and the block is
// copied again from the end of the marked character, so no branch depends
// on how far apart the marks are. Places in a block are kept as indexes from
// s, so that input and output are reached through s and o alike.
template <class V, template <class> class M>
KERNEL_TARGET inline const unsigned char* block_loop(const scan_tables& scan, const unsigned char* s, const unsigned char* end,
                                                     unsigned char*& out, const unsigned char* out_limit)
{
    if (end - s < BLOCK_NEED || out > out_limit)
        return s;
    const unsigned char* const final_start = end - BLOCK_NEED;
    const unsigned char* last = block_limit(scan, s, out, final_start, out_limit);
    unsigned char* o = out;
    const V v(scan);
    M<V> m{v, scan};
    const unsigned char* const entries = mark_entries_by_value(scan);
    bool inside;
    std::uint64_t marks = m.test(s, inside);
    V::copy64(s, o, 0);
    std::ptrdiff_t taken; // the end of the last character taken, from the block's start
    for (;;) {
        // The next block is tested before this one's marks are taken.
        bool next_inside;
        std::uint64_t next = m.test(s + BLOCK_BYTES, next_inside);
        // Kept here: else the compiler moves the test past the loop and
        // keeps its loads in registers across it.
        __asm__("" : "+r"(next));
        // At each mark, i is its place and then the end of its character.
        std::ptrdiff_t i = 0;
        for (; marks != 0; marks &= marks - 1) {
            std::ptrdiff_t at = (std::ptrdiff_t)lowest_bit(marks);
            // (The second character of a joined pair just taken.)
            if constexpr (M<V>::joins)
                if (at < i)
                    continue;
            std::uint64_t first = 0;
            std::uint64_t value = m.value(s, at, first);
            // A mark left to the character scans: mark value 0, and
            // NO_WORK_VALUE where the kernel takes every mark by first bytes.
            if (M<V>::may_stop && value <= M<V>::last_stop && (!M<V>::joins || (value = m.joined(s + at)) == 0)) {
                // (The place found again, so that it needs no register of
                // its own while the mark is taken.)
                std::ptrdiff_t place = (std::ptrdiff_t)lowest_bit(marks);
                out = o + place;
                return s + place;
            }
            if constexpr (!V::exact)
                if (mark_value_no_work(value))
                    continue;
            i = at;
            take<V>(entries, s, o, i, value, m.length(value, first));
        }
        taken = i;
        if constexpr (M<V>::joins)
            if (taken > BLOCK_BYTES)
                next &= ~std::uint64_t{0} << (taken - BLOCK_BYTES);
        s += BLOCK_BYTES;
        o += BLOCK_BYTES;
        marks = next;
        inside = next_inside;
        if (s > last) {
            if (s > final_start || o > out_limit)
                break;
            last = block_limit(scan, s, o, final_start, out_limit);
        }
        // The 64 bytes after the 64 that the last copy took: the next block
        // from the end of the last character taken, or all of it.
        V::copy64(s, o, taken);
    }
    // The bytes of this block that a character of the last one took.
    std::ptrdiff_t skip = taken > BLOCK_BYTES ? taken - BLOCK_BYTES : 0;
    // A pair without work may end in the first byte of the block not taken.
    if (inside && skip == 0) {
        o[0] = s[0];
        skip = 1;
    }
    out = o + skip;
    return s + skip;
}

// The block loop, and then a barrier: the copies and steps that the kernels
// write in assembly name no memory (nothing reads the output they write
// before the loop ends, and the input and tables they read stay as they
// are), so that the compiler need not reload what it keeps in memory, such
// as the class tables, after each of them.
template <class V, template <class> class M>
KERNEL_TARGET inline const unsigned char* blocks(const scan_tables& scan, const unsigned char* s, const unsigned char* end,
                                                 unsigned char*& out, const unsigned char* out_limit)
{
    const unsigned char* stop = block_loop<V, M>(scan, s, end, out, out_limit);
    __asm__ volatile("" ::: "memory");
    return stop;
}

// The byte loop that the tables call for: lengths from the entries once
// marks that need no work turned out common, else from first bytes, with no
// look for marks left to the character scans where there can be none.
template <class V>
KERNEL_TARGET inline const unsigned char* byte_blocks_of(const scan_tables& scan, const unsigned char* s, const unsigned char* end,
                                                         unsigned char*& out, const unsigned char* out_limit)
{
    if (scan.lengths_from_entries)
        return blocks<V, byte_block_marks<false>::template of>(scan, s, end, out, out_limit);
    if constexpr (V::exact)
        if (scan.marks_all_taken)
            return blocks<V, byte_block_marks<true, true>::template of>(scan, s, end, out, out_limit);
    return blocks<V, byte_block_marks<true>::template of>(scan, s, end, out, out_limit);
}

// A kernel's two scans, for its vector operations V<W, EUC>: W the bytes
// of the window the classes look at, EUC EUC-JP's pair leads.
template <template <int, bool> class V>
KERNEL_TARGET inline const unsigned char* byte_blocks(const scan_tables& scan, const unsigned char* s, const unsigned char* end,
                                                      unsigned char*& out, const unsigned char* out_limit)
{
    return scan.classes.width > 2 ? byte_blocks_of<V<3, false>>(scan, s, end, out, out_limit)
                                  : byte_blocks_of<V<2, false>>(scan, s, end, out, out_limit);
}

template <template <int, bool> class V>
KERNEL_TARGET inline const unsigned char* pair_blocks(const scan_tables& scan, const unsigned char* s, const unsigned char* end,
                                                      unsigned char*& out, const unsigned char* out_limit)
{
    if (scan.euc_jp)
        return scan.crlf ? blocks<V<2, true>, pair_block_marks<true>::template of>(scan, s, end, out, out_limit)
                         : blocks<V<2, true>, pair_block_marks<false>::template of>(scan, s, end, out, out_limit);
    return scan.crlf ? blocks<V<2, false>, pair_block_marks<true>::template of>(scan, s, end, out, out_limit)
                     : blocks<V<2, false>, pair_block_marks<false>::template of>(scan, s, end, out, out_limit);
}

} // namespace

} // namespace zenfold::detail
