// 2-byte units 16 a step with AVX2: the SSE2 walk on twice as many.
#include "unit_runs.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace zenfold::detail {

// Lets the functions below use AVX2 without building the whole file for it, so they may run only
// after the processor check in unit_runs_avx2 passes.
#define RUNS_TARGET __attribute__((target("avx2")))

namespace {

// Each span's low end, width and shift, copied into all 16 lanes once per walk call rather than
// once per step.
struct avx2_ranges {
    __m256i stop_low[RUN_STOPS], stop_span[RUN_STOPS];
    __m256i shift_low[RUN_SHIFTS], shift_span[RUN_SHIFTS], shift[RUN_SHIFTS];

    RUNS_TARGET explicit avx2_ranges(const unit_ranges& r)
    {
        for (int k = 0; k < RUN_STOPS; ++k) {
            stop_low[k] = _mm256_set1_epi16((short)r.stops[k].low);
            stop_span[k] = _mm256_set1_epi16((short)r.stops[k].span);
        }
        for (int k = 0; k < RUN_SHIFTS; ++k) {
            shift_low[k] = _mm256_set1_epi16((short)r.shifted[k].low);
            shift_span[k] = _mm256_set1_epi16((short)r.shifted[k].span);
            shift[k] = _mm256_set1_epi16((short)r.shift[k]);
        }
    }
};

// All-ones in each lane where x is from low to low + span: below low, x - low wraps to a large
// value, and saturating subtraction of span leaves 0 only for a distance of at most span.
RUNS_TARGET inline __m256i in_span(__m256i x, __m256i low, __m256i span)
{
    return _mm256_cmpeq_epi16(_mm256_subs_epu16(_mm256_sub_epi16(x, low), span), _mm256_setzero_si256());
}

template <bool STORE>
RUNS_TARGET std::size_t walk(const std::uint16_t* p, std::size_t n, std::uint16_t* out, std::size_t room,
                 const unit_ranges& ranges, const std::uint32_t* outcome, unit_run_count& count)
{
    const avx2_ranges r(ranges);
    const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m256i given = _mm256_setzero_si256();
    std::size_t i = 0;
    std::size_t o = 0; // where the unit at p[i] goes
    // Only whole steps of 16 are taken; since room - o is unsigned, the room test relies on o
    // never passing room.
    while (i + 16 <= n && (!STORE || room - o >= 32)) {
        __m256i x = _mm256_loadu_si256((const __m256i*)(p + i));
        __m256i stop = _mm256_setzero_si256();
        for (int k = 0; k < RUN_STOPS; ++k)
            stop = _mm256_or_si256(stop, in_span(x, r.stop_low[k], r.stop_span[k]));
        __m256i y = x;
        for (int k = 0; k < RUN_SHIFTS; ++k)
            y = _mm256_add_epi16(y, _mm256_and_si256(in_span(x, r.shift_low[k], r.shift_span[k]), r.shift[k]));
        // All 16 lanes are written at o before any stop is handled; o moves only by taken, so the
        // next step's store writes over the lanes past taken.
        if (STORE)
            _mm256_storeu_si256((__m256i*)(out + o), y);
        std::size_t taken = 16;
        bool handed = false;
        // The byte mask has two bits per 16-bit lane (a stop in lane 3 sets bits 6 and 7), which
        // is what the 2 given to stop_lanes matches.
        if (auto stops = (std::uint32_t)_mm256_movemask_epi8(stop))
            taken = stop_lanes<STORE, 2>(p, i, 16, n, out, o, ranges, outcome, stops, count, handed);
        // Lanes below taken that are not stops: taken 5 keeps lanes 0 to 4 less any stops among
        // them.
        __m256i kept = _mm256_andnot_si256(stop, _mm256_cmpgt_epi16(_mm256_set1_epi16((short)taken), lane));
        given = _mm256_or_si256(given, _mm256_and_si256(y, kept));
        i += taken;
        o += taken;
        if (handed)
            break;
    }
    // Folds the 16 lanes into lane 0 by OR, halves first and then shifts of 8, 4 and 2 bytes;
    // count.given gathers this across calls.
    __m128i half = _mm_or_si128(_mm256_castsi256_si128(given), _mm256_extracti128_si256(given, 1));
    half = _mm_or_si128(half, _mm_srli_si128(half, 8));
    half = _mm_or_si128(half, _mm_srli_si128(half, 4));
    half = _mm_or_si128(half, _mm_srli_si128(half, 2));
    count.given |= (std::uint16_t)_mm_cvtsi128_si32(half);
    count.written += STORE ? o : 0;
    return i;
}

RUNS_TARGET std::size_t walk_avx2(const std::uint16_t* p, std::size_t n, std::uint16_t* out, std::size_t room,
                      const unit_ranges& r, const std::uint32_t* outcome, unit_run_count& count)
{
    return out ? walk<true>(p, n, out, room, r, outcome, count) : walk<false>(p, n, out, room, r, outcome, count);
}

} // namespace

unit_runs unit_runs_avx2()
{
    return __builtin_cpu_supports("avx2") ? walk_avx2 : nullptr;
}

} // namespace zenfold::detail

#else

namespace zenfold::detail {

unit_runs unit_runs_avx2() { return nullptr; }

} // namespace zenfold::detail

#endif
