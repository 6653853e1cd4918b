// The SSE2 kernel, for every x86-64 processor. SSE2 has no byte shuffle,
// so marks are the first bytes of the classes, compared sixteen at a time
// against up to eight of them (more as a range, checked in a table): every
// character that begins with such a byte is marked, and its entry says
// when it needs no work.
#include "kernels.h"

#include <cstddef>

#if defined(__x86_64__)
#include <emmintrin.h>

#define KERNEL_TARGET __attribute__((target("sse2")))
#define KERNEL_MOVE16 "movdqu"
#include "block_joined.h"
#include "block_scan.h"

namespace zenfold::detail {

namespace {

// Window width W does not matter here; EUC: EUC-JP's rule for pair leads.
template <int W, bool EUC> struct sse2_vectors {
    static constexpr bool exact = false;
    __m128i list[scan_tables::FIRST_LISTED], low, span;
    __m128i line_feed, zero, lead_xor, lead_low, lead_span;
    __m128i euc_low, euc_span, euc_kana_span, euc_kana_lead;
    bool ranged, none;
    const bool* first_byte;

    KERNEL_TARGET explicit sse2_vectors(const scan_tables& scan) : first_byte(scan.first_byte)
    {
        for (int i = 0; i < scan_tables::FIRST_LISTED; ++i)
            list[i] = _mm_set1_epi8((char)scan.first_list[i]);
        low = _mm_set1_epi8((char)scan.first_low);
        span = _mm_set1_epi8((char)(scan.first_high - scan.first_low));
        ranged = scan.first_count > scan_tables::FIRST_LISTED;
        none = scan.first_count == 0;
        line_feed = _mm_set1_epi8('\n');
        zero = _mm_setzero_si128();
        lead_xor = _mm_set1_epi8((char)scan.lead_xor);
        lead_low = _mm_set1_epi8((char)scan.lead_low);
        lead_span = _mm_set1_epi8((char)scan.lead_span);
        euc_low = _mm_set1_epi8((char)0xa1);
        euc_span = _mm_set1_epi8((char)(0xfe - 0xa1));
        euc_kana_span = _mm_set1_epi8((char)(0xdf - 0xa1));
        euc_kana_lead = _mm_set1_epi8((char)0x8e);
    }

    KERNEL_TARGET static __m128i load(const unsigned char* p) { return _mm_loadu_si128((const __m128i*)p); }

    KERNEL_TARGET static __m128i in_range(__m128i v, __m128i first, __m128i width)
    {
        __m128i above = _mm_sub_epi8(v, first);
        return _mm_cmpeq_epi8(_mm_min_epu8(above, width), above);
    }

    KERNEL_TARGET std::uint64_t firsts16(__m128i v) const
    {
        __m128i hit = _mm_cmpeq_epi8(v, list[0]);
        for (int i = 1; i < scan_tables::FIRST_LISTED; ++i)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, list[i]));
        if (ranged)
            hit = _mm_or_si128(hit, in_range(v, low, span));
        return (std::uint16_t)_mm_movemask_epi8(hit);
    }

    // Bits of the 64 bytes at p that are first bytes of a class.
    KERNEL_TARGET std::uint64_t firsts(const unsigned char* p) const
    {
        if (none)
            return 0;
        std::uint64_t m = 0;
        for (int i = 0; i < 4; ++i)
            m |= firsts16(load(p + 16 * i)) << 16 * i;
        if (ranged)
            for (std::uint64_t left = m; left != 0; left &= left - 1) {
                unsigned i = (unsigned)__builtin_ctzll(left);
                if (!first_byte[p[i]])
                    m &= ~(1ull << i);
            }
        return m;
    }

    KERNEL_TARGET std::uint64_t bytes(const unsigned char* p) const { return firsts(p); }

    KERNEL_TARGET __m128i pair_leads(__m128i b0, __m128i b1) const
    {
        if constexpr (EUC)
            return _mm_or_si128(_mm_and_si128(in_range(b0, euc_low, euc_span), in_range(b1, euc_low, euc_span)),
                                _mm_and_si128(_mm_cmpeq_epi8(b0, euc_kana_lead), in_range(b1, euc_low, euc_kana_span)));
        return _mm_andnot_si128(_mm_cmpeq_epi8(b1, zero), in_range(_mm_xor_si128(b0, lead_xor), lead_low, lead_span));
    }

    KERNEL_TARGET void pairs(const unsigned char* p, std::uint64_t& hits, std::uint64_t& leads,
                             std::uint64_t& line_feeds) const
    {
        hits = firsts(p);
        leads = 0;
        line_feeds = 0;
        for (int i = 0; i < 4; ++i) {
            __m128i b0 = load(p + 16 * i), b1 = load(p + 16 * i + 1);
            leads |= (std::uint64_t)(std::uint16_t)_mm_movemask_epi8(pair_leads(b0, b1)) << 16 * i;
            line_feeds |= (std::uint64_t)(std::uint16_t)_mm_movemask_epi8(_mm_cmpeq_epi8(b1, line_feed)) << 16 * i;
        }
    }

    // The 64 bytes at s + i to o + i.
    //   reads:  the 64 bytes at s + i (input, never written while it runs)
    //   writes: the 64 bytes at o + i (output only the block loop writes)
    // Volatile and naming no memory: see blocks in block_scan.h.
    KERNEL_TARGET static void copy64(const unsigned char* s, unsigned char* o, std::ptrdiff_t i)
    {
        __m128i a, b, c, d;
        __asm__ volatile("movdqu (%[s],%[i]), %[a]\n\t"
                         "movdqu 16(%[s],%[i]), %[b]\n\t"
                         "movdqu 32(%[s],%[i]), %[c]\n\t"
                         "movdqu 48(%[s],%[i]), %[d]\n\t"
                         "movdqu %[a], (%[o],%[i])\n\t"
                         "movdqu %[b], 16(%[o],%[i])\n\t"
                         "movdqu %[c], 32(%[o],%[i])\n\t"
                         "movdqu %[d], 48(%[o],%[i])"
                         : [a] "=&x"(a), [b] "=&x"(b), [c] "=&x"(c), [d] "=&x"(d)
                         : [s] "r"(s), [o] "r"(o), [i] "r"(i));
    }
};

} // namespace

static bool sse2_supported() { return __builtin_cpu_supports("sse2"); }
extern const block_kernel sse2_kernel = {"sse2", sse2_supported, byte_blocks<sse2_vectors>,
                                        pair_blocks<sse2_vectors>,
                                        joined_byte_blocks<sse2_vectors>, joined_pair_blocks<sse2_vectors>};

} // namespace zenfold::detail

#endif
