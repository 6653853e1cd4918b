// 2-byte units 32 a step with AVX-512 (BW): the spans' tests give mask
// registers and the shifts are masked additions; the windows' lookups and
// the pairs they join are lane permutes, a pair's second lane left out by
// a compress.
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
    __m512i joined[RUN_WINDOWS][WINDOW_PAIR_SECONDS][2], pair_second[WINDOW_PAIR_SECONDS];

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
                for (int s = 0; s < WINDOW_PAIR_SECONDS; ++s)
                    joined[k][s][h] = _mm512_loadu_si512((const void*)(w.joined[s] + 32 * h));
            }
        }
        for (int s = 0; s < WINDOW_PAIR_SECONDS; ++s)
            pair_second[s] = _mm512_set1_epi16((short)r.pair_seconds[s]);
    }
};

RUNS_TARGET inline __mmask32 in_span(__m512i x, __m512i low, __m512i span)
{
    return _mm512_cmple_epu16_mask(_mm512_sub_epi16(x, low), span);
}

// What the lanes of pairs (each in the window at[k] marks in[k]) join
// into with the unit after, where that is one of the pair seconds and the
// pair is in the windows' tables (0 else). Lane 31's next is not looked at.
RUNS_TARGET inline __m512i joined_pairs(const avx512_ranges& r, const std::uint16_t* p, std::size_t i,
                                        const __m512i* at, const __mmask32* in)
{
    __m512i after = _mm512_maskz_loadu_epi16(0x7fffffff, (const void*)(p + i + 1));
    __m512i to = _mm512_setzero_si512();
    for (int s = 0; s < WINDOW_PAIR_SECONDS; ++s) {
        __mmask32 ending = _mm512_cmpeq_epi16_mask(after, r.pair_second[s]) & 0x7fffffff;
        for (int k = 0; k < RUN_WINDOWS; ++k)
            to = _mm512_mask_mov_epi16(to, in[k] & ending,
                                       _mm512_permutex2var_epi16(r.joined[k][s][0], at[k], r.joined[k][s][1]));
    }
    return to;
}

// The lanes of stop in the windows (of the step x at p[i]) looked up into
// y and given, as far as the first lane that needs more or is in no
// window. A joined pair of the windows' tables is written at its first
// lane, its second lane marked in dropped (writing, and where a pair does
// not begin at the lane that ends another). Returns that lane, or 32.
template <bool STORE>
RUNS_TARGET inline std::size_t windows(const avx512_ranges& r, const std::uint16_t* p, std::size_t i, std::size_t n,
                                       const std::uint32_t* outcome, __m512i x, __mmask32 stop, __m512i& y,
                                       __m512i& given, std::size_t& grown, __mmask32& dropped)
{
    __mmask32 known = 0, joins = 0, seconds = 0, more = 0, grows = 0, in[RUN_WINDOWS];
    __m512i second = _mm512_setzero_si512(), at[RUN_WINDOWS];
    for (int k = 0; k < RUN_WINDOWS; ++k) {
        at[k] = _mm512_sub_epi16(x, r.window_low[k]);
        in[k] = _mm512_cmple_epu16_mask(at[k], _mm512_set1_epi16(WINDOW_UNITS - 1)) & stop & ~known;
        known |= in[k];
        y = _mm512_mask_mov_epi16(y, in[k], _mm512_permutex2var_epi16(r.first[k][0], at[k], r.first[k][1]));
        second = _mm512_mask_mov_epi16(second, in[k],
                                       _mm512_permutex2var_epi16(r.second[k][0], at[k], r.second[k][1]));
        __m512i f = _mm512_permutex2var_epi16(r.flags[k][0], at[k], r.flags[k][1]);
        joins |= in[k] & _mm512_test_epi16_mask(f, _mm512_set1_epi16(WINDOW_JOINS));
        seconds |= in[k] & _mm512_test_epi16_mask(f, _mm512_set1_epi16(WINDOW_SECOND));
        grows |= in[k] & _mm512_test_epi16_mask(f, _mm512_set1_epi16(WINDOW_GROWS));
        more |= in[k] & _mm512_test_epi16_mask(f, _mm512_set1_epi16(WINDOW_MORE));
    }
    __mmask32 unknown = stop & ~known;
    // A pair may begin where the next unit may end one: the last lane's
    // next is the following step's first, or the end.
    __mmask32 next = (seconds | unknown) >> 1;
    if ((joins >> 31) && (i + 32 == n || (outcome[p[i + 32]] & UNIT_SECOND)))
        next |= 1u << 31;
    __mmask32 pairs = 0;
    if (STORE && (joins & next & 0x7fffffff)) {
        __m512i to = joined_pairs(r, p, i, at, in);
        pairs = joins & next & _mm512_test_epi16_mask(to, to);
        y = _mm512_mask_mov_epi16(y, pairs, to);
    }
    // A pair that begins where another ends is left to the plain steps.
    more |= unknown | (joins & next & ~pairs) | (STORE ? grows : 0) | (pairs & pairs << 1);
    std::size_t lanes = more ? (std::size_t)__builtin_ctz(more) : 32;
    if (lanes > 0 && lanes < 32 && (pairs >> (lanes - 1) & 1))
        --lanes; // (its second needs more: the plain steps take the pair)
    __mmask32 kept = lanes < 32 ? (1u << lanes) - 1 : ~0u;
    dropped = (pairs & kept) << 1;
    given = _mm512_or_si512(given, _mm512_maskz_mov_epi16(kept & ~dropped, y));
    if (!STORE) {
        given = _mm512_or_si512(given, _mm512_maskz_mov_epi16(kept, second));
        grown += (std::size_t)__builtin_popcount(grows & kept);
    }
    return lanes;
}

// y's lanes but those of dropped stored from to, in order (AVX-512 BW has
// no compress of 16-bit lanes: two of 16 as 32-bit ones; maskz forms
// throughout, as gcc 12 warns of the others' undefined vectors). Writes
// 32 units.
RUNS_TARGET inline void store_without(std::uint16_t* to, __m512i y, __mmask32 dropped)
{
    auto low = (__mmask16)~dropped, high = (__mmask16)(~dropped >> 16);
    __m256i y_low = _mm512_maskz_extracti64x4_epi64(0xf, y, 0), y_high = _mm512_maskz_extracti64x4_epi64(0xf, y, 1);
    __m512i a = _mm512_maskz_compress_epi32(low, _mm512_maskz_cvtepu16_epi32(0xffff, y_low));
    __m512i b = _mm512_maskz_compress_epi32(high, _mm512_maskz_cvtepu16_epi32(0xffff, y_high));
    _mm256_storeu_si256((__m256i*)(void*)to, _mm512_maskz_cvtepi32_epi16(0xffff, a));
    _mm256_storeu_si256((__m256i*)(void*)(to + __builtin_popcount(low)), _mm512_maskz_cvtepi32_epi16(0xffff, b));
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
            __mmask32 dropped = 0;
            std::size_t looked =
                WINDOWED ? windows<STORE>(r, p, i, n, outcome, x, stop, y, given, count.grown, dropped) : 0;
            if (STORE && dropped) {
                store_without(out + o, y, dropped);
                o -= (std::size_t)__builtin_popcount(dropped); // (the lanes after go a unit a lane on)
            } else if (STORE) {
                _mm512_storeu_si512((void*)(out + o), y);
            }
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
    if (n < 32)
        return 0; // (not a step: its vectors not even set up)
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
