// The AVX2 kernel: marks by nibble lookups, 32 bytes a shuffle.
#include "kernels.h"

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>

#define KERNEL_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#define KERNEL_MOVE16 "vmovdqu"
#include "block_joined.h"
#include "block_scan.h"

namespace zenfold::detail {

namespace {

// W: the bytes of the window that the classes look at, 2 or 3; EUC:
// EUC-JP's rule for pair leads instead of a range of lead bytes.
template <int W, bool EUC> struct avx2_vectors {
    static constexpr bool exact = true;
    __m256i hi[W], lo[W];
    __m256i nibble, line_feed, zero, marked;
    __m256i lead_xor, lead_low, lead_span;
    __m256i euc_low, euc_span, euc_kana_span, euc_kana_lead;

    KERNEL_TARGET explicit avx2_vectors(const scan_tables& scan)
    {
        const mark_classes& c = scan.classes;
        for (int k = 0; k < W; ++k) {
            hi[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)c.hi[k]));
            lo[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)c.lo[k]));
        }
        nibble = _mm256_set1_epi8(0x0f);
        line_feed = _mm256_set1_epi8('\n');
        zero = _mm256_setzero_si256();
        marked = _mm256_set1_epi8(0x7f);
        lead_xor = _mm256_set1_epi8((char)scan.lead_xor);
        lead_low = _mm256_set1_epi8((char)scan.lead_low);
        lead_span = _mm256_set1_epi8((char)scan.lead_span);
        euc_low = _mm256_set1_epi8((char)0xa1);
        euc_span = _mm256_set1_epi8((char)(0xfe - 0xa1));
        euc_kana_span = _mm256_set1_epi8((char)(0xdf - 0xa1));
        euc_kana_lead = _mm256_set1_epi8((char)0x8e);
    }

    KERNEL_TARGET static __m256i load(const unsigned char* p) { return _mm256_loadu_si256((const __m256i*)p); }

    // Class bits of byte k of the windows whose byte k is in v.
    KERNEL_TARGET __m256i lookup(__m256i v, int k) const
    {
        __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
        return _mm256_and_si256(_mm256_shuffle_epi8(hi[k], high), _mm256_shuffle_epi8(lo[k], _mm256_and_si256(v, nibble)));
    }

    KERNEL_TARGET static std::uint64_t bits(__m256i low, __m256i high)
    {
        return (std::uint32_t)_mm256_movemask_epi8(low) | (std::uint64_t)(std::uint32_t)_mm256_movemask_epi8(high) << 32;
    }

    // Bytes whose top bit is set where a class marks the window at p: the
    // class bits plus 0x7f, saturated (one instruction a block fewer than
    // comparing with zero and inverting the bits).
    KERNEL_TARGET __m256i classes(const unsigned char* p) const
    {
        __m256i c = _mm256_and_si256(lookup(load(p), 0), lookup(load(p + 1), 1));
        if constexpr (W > 2)
            c = _mm256_and_si256(c, lookup(load(p + 2), 2));
        return _mm256_adds_epu8(c, marked);
    }

    KERNEL_TARGET std::uint64_t bytes(const unsigned char* p) const
    {
        // One half at a time: both at once need more registers than there
        // are, and the class tables would be reloaded from the stack.
        __m256i low = classes(p);
        __asm__("" : "+x"(low));
        return bits(low, classes(p + 32));
    }

    // Bytes of v in first..first + span.
    KERNEL_TARGET static __m256i in_range(__m256i v, __m256i first, __m256i span)
    {
        __m256i above = _mm256_sub_epi8(v, first);
        return _mm256_cmpeq_epi8(_mm256_min_epu8(above, span), above);
    }

    KERNEL_TARGET __m256i pair_leads(__m256i b0, __m256i b1) const
    {
        if constexpr (EUC)
            return _mm256_or_si256(_mm256_and_si256(in_range(b0, euc_low, euc_span), in_range(b1, euc_low, euc_span)),
                                   _mm256_and_si256(_mm256_cmpeq_epi8(b0, euc_kana_lead),
                                                    in_range(b1, euc_low, euc_kana_span)));
        return _mm256_andnot_si256(_mm256_cmpeq_epi8(b1, zero), in_range(_mm256_xor_si256(b0, lead_xor), lead_low, lead_span));
    }

    KERNEL_TARGET void pairs(const unsigned char* p, std::uint64_t& hits, std::uint64_t& leads,
                             std::uint64_t& line_feeds) const
    {
        // One half at a time, as in bytes.
        __m256i a0 = load(p), a1 = load(p + 1);
        __m256i free_a = _mm256_cmpeq_epi8(_mm256_and_si256(lookup(a0, 0), lookup(a1, 1)), zero);
        __m256i leads_a = pair_leads(a0, a1);
        __asm__("" : "+x"(free_a), "+x"(leads_a));
        __m256i b0 = load(p + 32), b1 = load(p + 33);
        __m256i free_b = _mm256_cmpeq_epi8(_mm256_and_si256(lookup(b0, 0), lookup(b1, 1)), zero);
        hits = ~bits(free_a, free_b);
        leads = bits(leads_a, pair_leads(b0, b1));
        line_feeds = bits(_mm256_cmpeq_epi8(a1, line_feed), _mm256_cmpeq_epi8(b1, line_feed));
    }

    // The 64 bytes at s + i to o + i.
    //   reads:  the 64 bytes at s + i (input, never written while it runs)
    //   writes: the 64 bytes at o + i (output only the block loop writes)
    // Volatile and naming no memory: see blocks in block_scan.h.
    KERNEL_TARGET static void copy64(const unsigned char* s, unsigned char* o, std::ptrdiff_t i)
    {
        __m256i a, b;
        __asm__ volatile("vmovdqu (%[s],%[i]), %t[a]\n\t"
                         "vmovdqu 32(%[s],%[i]), %t[b]\n\t"
                         "vmovdqu %t[a], (%[o],%[i])\n\t"
                         "vmovdqu %t[b], 32(%[o],%[i])"
                         : [a] "=&x"(a), [b] "=&x"(b)
                         : [s] "r"(s), [o] "r"(o), [i] "r"(i));
    }
};

} // namespace

static bool avx2_supported() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"); }
extern const block_kernel avx2_kernel = {"avx2", avx2_supported, byte_blocks<avx2_vectors>,
                                        pair_blocks<avx2_vectors>,
                                        joined_byte_blocks<avx2_vectors>, joined_pair_blocks<avx2_vectors>};

} // namespace zenfold::detail

#endif
