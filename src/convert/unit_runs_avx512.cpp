// 2-byte units 32 a step with AVX-512 (BW): the spans' tests give mask
// registers and the shifts are masked additions.
#include "unit_runs.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace zenfold::detail {

#define RUNS_TARGET __attribute__((target("avx512f,avx512bw")))

namespace {

struct avx512_ranges {
    __m512i stop_low[RUN_STOPS], stop_span[RUN_STOPS];
    __m512i shift_low[RUN_SHIFTS], shift_span[RUN_SHIFTS], shift[RUN_SHIFTS];
    // Each window's low end, and its tables as two vectors of 32 each.
    __m512i window_low[RUN_WINDOWS], first[RUN_WINDOWS][2], second[RUN_WINDOWS][2], flags[RUN_WINDOWS][2];

    RUNS_TARGET explicit avx512_ranges(const unit_ranges& r)
    {
        for (int k = 0; k < RUN_STOPS; ++k) {
            stop_low[k] = _mm512_set1_epi16((short)r.stops[k].low);
            stop_span[k] = _mm512_set1_epi16((short)r.stops[k].span);
        }
        for (int k = 0; k < RUN_SHIFTS; ++k) {
            shift_low[k] = _mm512_set1_epi16((short)r.shifted[k].low);
            shift_span[k] = _mm512_set1_epi16((short)r.shifted[k].span);
            shift[k] = _mm512_set1_epi16((short)r.shift[k]);
        }
        for (int k = 0; k < RUN_WINDOWS; ++k) {
            const unit_window& w = r.windows[k];
            window_low[k] = _mm512_set1_epi16((short)w.low);
            for (int h = 0; h < 2; ++h) {
                first[k][h] = _mm512_loadu_si512((const void*)(w.first + 32 * h));
                second[k][h] = _mm512_loadu_si512((const void*)(w.second + 32 * h));
                flags[k][h] = _mm512_loadu_si512((const void*)(w.flags + 32 * h));
            }
        }
    }
};

RUNS_TARGET inline __mmask32 in_span(__m512i x, __m512i low, __m512i span)
{
    return _mm512_cmple_epu16_mask(_mm512_sub_epi16(x, low), span);
}

// The lanes of stop in the windows (of the step x at p[i]) looked up into
// y and given, as far as the first lane that needs more or is in no
// window. Returns that lane, or 32.
template <bool STORE>
RUNS_TARGET inline std::size_t windows(const avx512_ranges& r, const std::uint16_t* p, std::size_t i, std::size_t n,
                                       const std::uint32_t* outcome, __m512i x, __mmask32 stop, __m512i& y,
                                       __m512i& given, std::size_t& grown)
{
    __mmask32 known = 0, joins = 0, seconds = 0, more = 0, grows = 0;
    __m512i second = _mm512_setzero_si512();
    for (int k = 0; k < RUN_WINDOWS; ++k) {
        __m512i at = _mm512_sub_epi16(x, r.window_low[k]);
        __mmask32 in = _mm512_cmple_epu16_mask(at, _mm512_set1_epi16(WINDOW_UNITS - 1)) & stop & ~known;
        known |= in;
        y = _mm512_mask_mov_epi16(y, in, _mm512_permutex2var_epi16(r.first[k][0], at, r.first[k][1]));
        second = _mm512_mask_mov_epi16(second, in, _mm512_permutex2var_epi16(r.second[k][0], at, r.second[k][1]));
        __m512i f = _mm512_permutex2var_epi16(r.flags[k][0], at, r.flags[k][1]);
        joins |= in & _mm512_test_epi16_mask(f, _mm512_set1_epi16(WINDOW_JOINS));
        seconds |= in & _mm512_test_epi16_mask(f, _mm512_set1_epi16(WINDOW_SECOND));
        grows |= in & _mm512_test_epi16_mask(f, _mm512_set1_epi16(WINDOW_GROWS));
        more |= in & _mm512_test_epi16_mask(f, _mm512_set1_epi16(WINDOW_MORE));
    }
    __mmask32 unknown = stop & ~known;
    // A pair may begin where the next unit may end one: the last lane's
    // next is the following step's first, or the end.
    __mmask32 next = (seconds | unknown) >> 1;
    if ((joins >> 31) && (i + 32 == n || (outcome[p[i + 32]] & UNIT_SECOND)))
        next |= 1u << 31;
    more |= unknown | (joins & next) | (STORE ? grows : 0);
    std::size_t lanes = more ? (std::size_t)__builtin_ctz(more) : 32;
    __mmask32 kept = lanes < 32 ? (1u << lanes) - 1 : ~0u;
    given = _mm512_or_si512(given, _mm512_maskz_mov_epi16(kept, y));
    if (!STORE) {
        given = _mm512_or_si512(given, _mm512_maskz_mov_epi16(kept, second));
        grown += (std::size_t)__builtin_popcount(grows & kept);
    }
    return lanes;
}

template <bool STORE, bool WINDOWED>
RUNS_TARGET std::size_t walk(const std::uint16_t* p, std::size_t n, std::uint16_t* out, std::size_t room,
                             const unit_ranges& ranges, const std::uint32_t* outcome, unit_run_count& count)
{
    const avx512_ranges r(ranges);
    __m512i given = _mm512_setzero_si512();
    std::size_t i = 0;
    std::size_t o = 0; // where the unit at p[i] goes
    while (i + 32 <= n && (!STORE || room - o >= 64)) {
        __m512i x = _mm512_loadu_si512((const void*)(p + i));
        __mmask32 stop = 0;
        for (int k = 0; k < RUN_STOPS; ++k)
            stop |= in_span(x, r.stop_low[k], r.stop_span[k]);
        __m512i y = x;
        for (int k = 0; k < RUN_SHIFTS; ++k)
            y = _mm512_mask_add_epi16(y, in_span(x, r.shift_low[k], r.shift_span[k]), y, r.shift[k]);
        std::size_t taken = 32;
        bool handed = false;
        if (stop) {
            std::size_t looked = WINDOWED ? windows<STORE>(r, p, i, n, outcome, x, stop, y, given, count.grown) : 0;
            if (STORE)
                _mm512_storeu_si512((void*)(out + o), y);
            if (looked < 32) {
                __mmask32 rest = stop & ~((1u << looked) - 1); // (looked < 32)
                taken = stop_lanes<STORE, 1>(p, i, 32, n, out, o, ranges, outcome, rest, count, handed);
            }
        } else if (STORE) {
            _mm512_storeu_si512((void*)(out + o), y);
        }
        given = _mm512_or_si512(given, _mm512_maskz_mov_epi16(~stop & (taken < 32 ? (1u << taken) - 1 : ~0u), y));
        i += taken;
        o += taken;
        if (handed)
            break;
    }
    // Halved until one lane is left (maskz: gcc 12 warns of the unmasked
    // shuffle's undefined vector).
    given = _mm512_or_si512(given, _mm512_maskz_shuffle_i64x2(0xff, given, given, 0x4e));
    given = _mm512_or_si512(given, _mm512_maskz_shuffle_i64x2(0xff, given, given, 0xb1));
    given = _mm512_or_si512(given, _mm512_bsrli_epi128(given, 8));
    given = _mm512_or_si512(given, _mm512_bsrli_epi128(given, 4));
    given = _mm512_or_si512(given, _mm512_bsrli_epi128(given, 2));
    count.given |= (std::uint16_t)_mm512_cvtsi512_si32(given);
    count.written += STORE ? o : 0;
    return i;
}

RUNS_TARGET std::size_t walk_avx512(const std::uint16_t* p, std::size_t n, std::uint16_t* out, std::size_t room,
                                    const unit_ranges& r, const std::uint32_t* outcome, unit_run_count& count)
{
    if (r.windowed)
        return out ? walk<true, true>(p, n, out, room, r, outcome, count)
                   : walk<false, true>(p, n, out, room, r, outcome, count);
    return out ? walk<true, false>(p, n, out, room, r, outcome, count)
               : walk<false, false>(p, n, out, room, r, outcome, count);
}
} // namespace

unit_runs unit_runs_avx512()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
               ? walk_avx512
               : nullptr;
}

} // namespace zenfold::detail

#else

namespace zenfold::detail {

unit_runs unit_runs_avx512() { return nullptr; }

} // namespace zenfold::detail

#endif
