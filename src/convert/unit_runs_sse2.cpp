// 2-byte units 8 a step with SSE2 (every x86-64 processor has it): a unit
// is in a span where its distance above the span's low end, less the span
// by saturation, is 0.
#include "unit_runs.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace zenfold::detail {

namespace {

struct sse2_ranges {
    __m128i stop_low[RUN_STOPS], stop_span[RUN_STOPS];
    __m128i shift_low[RUN_SHIFTS], shift_span[RUN_SHIFTS], shift[RUN_SHIFTS];

    explicit sse2_ranges(const unit_ranges& r)
    {
        for (int k = 0; k < RUN_STOPS; ++k) {
            stop_low[k] = _mm_set1_epi16((short)r.stops[k].low);
            stop_span[k] = _mm_set1_epi16((short)r.stops[k].span);
        }
        for (int k = 0; k < RUN_SHIFTS; ++k) {
            shift_low[k] = _mm_set1_epi16((short)r.shifted[k].low);
            shift_span[k] = _mm_set1_epi16((short)r.shifted[k].span);
            shift[k] = _mm_set1_epi16((short)r.shift[k]);
        }
    }
};

// Lane is all-ones where x lies in low..low + span: with low 0x41 and span 25, x = 0x5a gives 25 -
// 25 = 0 (in), while x = 0x40 wraps to 0xffff and 0xffff - 25 stays above 0 (out).
inline __m128i in_span(__m128i x, __m128i low, __m128i span)
{
    return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(x, low), span), _mm_setzero_si128());
}

template <bool STORE>
std::size_t walk(const std::uint16_t* p, std::size_t n, std::uint16_t* out, std::size_t room,
                 const unit_ranges& ranges, const std::uint32_t* outcome, unit_run_count& count)
{
    // The broadcast ranges are set up once per call, outside the step loop.
    const sse2_ranges r(ranges);
    const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    __m128i given = _mm_setzero_si128();
    std::size_t i = 0;
    std::size_t o = 0; // where the unit at p[i] goes
    // Only whole steps of 8 units are taken; units from the returned i onward are not looked at
    // here.
    while (i + 8 <= n && (!STORE || room - o >= 16)) {
        __m128i x = _mm_loadu_si128((const __m128i*)(p + i));
        __m128i stop = _mm_setzero_si128();
        for (int k = 0; k < RUN_STOPS; ++k)
            stop = _mm_or_si128(stop, in_span(x, r.stop_low[k], r.stop_span[k]));
        __m128i y = x;
        for (int k = 0; k < RUN_SHIFTS; ++k)
            y = _mm_add_epi16(y, _mm_and_si128(in_span(x, r.shift_low[k], r.shift_span[k]), r.shift[k]));
        // The store covers all 8 lanes at o; since o moves only by taken, lanes past taken are
        // written over by the next step.
        if (STORE)
            _mm_storeu_si128((__m128i*)(out + o), y);
        std::size_t taken = 8;
        bool handed = false;
        // Two mask bits per 16-bit lane, so a stop in lane 7 sets bits 14 and 15.
        if (auto stops = (std::uint32_t)_mm_movemask_epi8(stop))
            taken = stop_lanes<STORE, 2>(p, i, 8, n, out, o, ranges, outcome, stops, count, handed);
        // Lanes below taken that are not stops: with taken 3, lanes 0 to 2 less any stops.
        __m128i kept = _mm_andnot_si128(stop, _mm_cmpgt_epi16(_mm_set1_epi16((short)taken), lane));
        given = _mm_or_si128(given, _mm_and_si128(y, kept));
        i += taken;
        o += taken;
        // When stop_lanes sets handed, the walk ends here, returning i past the taken units.
        if (handed)
            break;
    }
    // OR-folds the 8 lanes into the lowest by byte shifts of 8, 4 and 2.
    given = _mm_or_si128(given, _mm_srli_si128(given, 8));
    given = _mm_or_si128(given, _mm_srli_si128(given, 4));
    given = _mm_or_si128(given, _mm_srli_si128(given, 2));
    count.given |= (std::uint16_t)_mm_cvtsi128_si32(given);
    count.written += STORE ? o : 0;
    return i;
}

// A null out picks the walk that neither stores nor checks room.
std::size_t walk_sse2(const std::uint16_t* p, std::size_t n, std::uint16_t* out, std::size_t room,
                      const unit_ranges& r, const std::uint32_t* outcome, unit_run_count& count)
{
    return out ? walk<true>(p, n, out, room, r, outcome, count) : walk<false>(p, n, out, room, r, outcome, count);
}

} // namespace

unit_runs unit_runs_sse2()
{
    // SSE2 is part of x86-64, so no processor check is needed.
    return walk_sse2;
}

} // namespace zenfold::detail

#else

namespace zenfold::detail {

unit_runs unit_runs_sse2() { return nullptr; }

} // namespace zenfold::detail

#endif
