// The AVX-512 kernel: the AVX2 kernel's lookups on whole 64-byte blocks,
// with the bits of a block in mask registers.
#include "kernels.h"

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>

#define KERNEL_TARGET __attribute__((target("avx512f,avx512bw,bmi,bmi2,popcnt")))
#define KERNEL_MOVE16 "vmovdqu"
#include "block_joined.h"
#include "block_scan.h"

namespace zenfold::detail {

namespace {

// W: the bytes of the window that the classes look at, 2 or 3; EUC:
// EUC-JP's rule for pair leads instead of a range of lead bytes.
template <int W, bool EUC> struct avx512_vectors {
    static constexpr bool exact = true;
    __m512i hi[W], lo[W];
    __m512i nibble, line_feed;
    __m512i lead_xor, lead_low, lead_span;
    __m512i euc_low, euc_span, euc_kana_span, euc_kana_lead;

    KERNEL_TARGET explicit avx512_vectors(const scan_tables& scan)
    {
        const mark_classes& c = scan.classes;
        for (int k = 0; k < W; ++k) {
            hi[k] = repeated(c.hi[k]);
            lo[k] = repeated(c.lo[k]);
        }
        nibble = _mm512_set1_epi8(0x0f);
        line_feed = _mm512_set1_epi8('\n');
        lead_xor = _mm512_set1_epi8((char)scan.lead_xor);
        lead_low = _mm512_set1_epi8((char)scan.lead_low);
        lead_span = _mm512_set1_epi8((char)scan.lead_span);
        euc_low = _mm512_set1_epi8((char)0xa1);
        euc_span = _mm512_set1_epi8((char)(0xfe - 0xa1));
        euc_kana_span = _mm512_set1_epi8((char)(0xdf - 0xa1));
        euc_kana_lead = _mm512_set1_epi8((char)0x8e);
    }

    // The sixteen bytes at p in each lane.
    KERNEL_TARGET static __m512i repeated(const std::uint8_t* p)
    {
        std::uint8_t lanes[64];
        for (int i = 0; i < 64; ++i)
            lanes[i] = p[i % 16];
        return _mm512_loadu_si512((const void*)lanes);
    }

    KERNEL_TARGET static __m512i load(const unsigned char* p) { return _mm512_loadu_si512((const void*)p); }

    KERNEL_TARGET __m512i lookup(__m512i v, int k) const
    {
        __m512i high = _mm512_and_si512(_mm512_srli_epi16(v, 4), nibble);
        return _mm512_and_si512(_mm512_shuffle_epi8(hi[k], high), _mm512_shuffle_epi8(lo[k], _mm512_and_si512(v, nibble)));
    }

    KERNEL_TARGET std::uint64_t bytes(const unsigned char* p) const
    {
        __m512i c = _mm512_and_si512(lookup(load(p), 0), lookup(load(p + 1), 1));
        if constexpr (W > 2)
            c = _mm512_and_si512(c, lookup(load(p + 2), 2));
        return _mm512_test_epi8_mask(c, c);
    }

    KERNEL_TARGET static __mmask64 in_range(__m512i v, __m512i first, __m512i span)
    {
        return _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, first), span);
    }

    KERNEL_TARGET void pairs(const unsigned char* p, std::uint64_t& hits, std::uint64_t& leads,
                             std::uint64_t& line_feeds) const
    {
        __m512i b0 = load(p), b1 = load(p + 1);
        __m512i c = _mm512_and_si512(lookup(b0, 0), lookup(b1, 1));
        hits = _mm512_test_epi8_mask(c, c);
        if constexpr (EUC)
            leads = (in_range(b0, euc_low, euc_span) & in_range(b1, euc_low, euc_span)) |
                    (_mm512_cmpeq_epi8_mask(b0, euc_kana_lead) & in_range(b1, euc_low, euc_kana_span));
        else
            leads = in_range(_mm512_xor_si512(b0, lead_xor), lead_low, lead_span) & _mm512_test_epi8_mask(b1, b1);
        line_feeds = _mm512_cmpeq_epi8_mask(b1, line_feed);
    }

    // The 64 bytes at s + i to o + i.
    //   reads:  the 64 bytes at s + i (input, never written while it runs)
    //   writes: the 64 bytes at o + i (output only the block loop writes)
    // Volatile and naming no memory: see blocks in block_scan.h.
    KERNEL_TARGET static void copy64(const unsigned char* s, unsigned char* o, std::ptrdiff_t i)
    {
        __m512i a;
        __asm__ volatile("vmovdqu64 (%[s],%[i]), %g[a]\n\t"
                         "vmovdqu64 %g[a], (%[o],%[i])"
                         : [a] "=&v"(a)
                         : [s] "r"(s), [o] "r"(o), [i] "r"(i));
    }
};

} // namespace

static bool avx512_supported()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2");
}
extern const block_kernel avx512_kernel = {"avx512", avx512_supported, byte_blocks<avx512_vectors>,
                                        pair_blocks<avx512_vectors>,
                                        joined_byte_blocks<avx512_vectors>, joined_pair_blocks<avx512_vectors>};

} // namespace zenfold::detail

#endif
