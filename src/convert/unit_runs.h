// 2-byte code units into 2-byte units many at a step: the units that a
// set's tables leave as they are, or move by a fixed amount (Ａ-～ to A-~
// and back), are found by a few range tests on a whole vector; a vector
// with a unit of the stop spans among them has those units' outcomes
// looked up (unit_outcome.h). Only a character that begins a joined pair
// with the next not in a short list of pairs (or at the text's end, or
// when measuring), or becomes two with a second not in a short list, is
// left to the table walk (unit_convert.cpp). A plain walk a unit at a
// time, and SSE2, AVX2 and AVX-512 ones chosen at run time where the
// processor has them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "unit_outcome.h"

namespace zenfold::detail {

inline constexpr int RUN_STOPS = 4;
inline constexpr int RUN_SHIFTS = 3;
inline constexpr int RUN_WINDOWS = 2;
inline constexpr int WINDOW_UNITS = 64;
inline constexpr int RUN_PAIRS = 64;
inline constexpr int WINDOW_PAIR_SECONDS = 2;

// The code points from low to low + span.
struct unit_span {
    std::uint16_t low = 0, span = 0;
};

// What the 64 code points from low become, for a vector walk's lookups by
// lanes: the first code point, the second where one grows (0 else), and
// flags (WINDOW_*); the first 0xFFFF and WINDOW_MORE where the walk cannot
// tell (past 0xFFFF). joined[h]: what each joins into with the next unit
// where that is the ranges' pair_seconds[h] and the pair is in their list
// of pairs as one unit (0 else).
inline constexpr std::uint16_t WINDOW_GROWS = 1, WINDOW_JOINS = 2, WINDOW_SECOND = 4, WINDOW_MORE = 8;
struct unit_window {
    std::uint16_t low = 0xffc0;
    std::uint16_t first[WINDOW_UNITS] = {};
    std::uint16_t second[WINDOW_UNITS] = {};
    std::uint16_t flags[WINDOW_UNITS] = {};
    std::uint16_t joined[WINDOW_PAIR_SECONDS][WINDOW_UNITS] = {};
};

// A unit in no stop span becomes itself, or itself plus the shift of the
// shifted span it is in (modulo 0x10000): its outcome says so. Unused
// spans repeat a used one, or shift by 0. seconds: the second code points
// of the characters that become two, by their outcomes' places (0: none).
struct unit_ranges {
    unit_span stops[RUN_STOPS];
    unit_span shifted[RUN_SHIFTS];
    std::uint16_t shift[RUN_SHIFTS] = {};
    std::uint16_t seconds[UNIT_SECOND_PLACES] = {};
    // The joined pairs of two units, as first << 16 | second, sorted, and
    // the unit each becomes (0: more, for the table walk); pairs_all where
    // they are all there, so that a pair not found joins nothing.
    std::uint32_t pair_keys[RUN_PAIRS] = {};
    std::uint16_t pair_to[RUN_PAIRS] = {};
    int pair_count = 0;
    bool pairs_all = true;
    // Where most of the units of the stop spans are (windows the walk
    // may look up instead of the outcomes), for a set where no character
    // becomes two: with such a character the lookups cost more than they
    // save, as it stops them where it writes. pair_seconds: the units that
    // end the most pairs of the list that join into one unit (ﾞ and ﾟ
    // where half-width kana join), for the windows' joined tables.
    unit_window windows[RUN_WINDOWS];
    std::uint16_t pair_seconds[WINDOW_PAIR_SECONDS] = {};
    bool windowed = false;
};

// What a walk did: its outcomes ORed, how many of them grow (when
// measuring), and the units it wrote.
struct unit_run_count {
    std::uint32_t given = 0;
    std::size_t grown = 0;
    std::size_t written = 0;
};

// Converts the units from p[0], at most n, into out, room for `room`
// units, up to one it leaves to the table walk: at the latest the first
// that begins a joined pair where the next unit may end it and the pair
// is not in r.pair_keys (or the next is at n, or out is null), or that
// becomes two where its second is not in r.seconds, or where the
// room may not hold what it becomes. Where out is null it only measures,
// and a unit that becomes two is counted in grown. Returns how many units
// it took (a vector walk may leave the last ones, fewer than its step, to
// the caller); ORs their outcomes (for a unit of no stop span, what it
// becomes) into count.given and adds what it wrote to count.written.
using unit_runs = std::size_t (*)(const std::uint16_t* p, std::size_t n, std::uint16_t* out, std::size_t room,
                                  const unit_ranges& r, const std::uint32_t* outcome, unit_run_count& count);
std::size_t unit_runs_plain(const std::uint16_t* p, std::size_t n, std::uint16_t* out, std::size_t room,
                            const unit_ranges& r, const std::uint32_t* outcome, unit_run_count& count);
// The vector walks, or null where this build or processor has none.
unit_runs unit_runs_sse2();
unit_runs unit_runs_avx2();
unit_runs unit_runs_avx512();
// The best vector walk this processor runs, or null (the table walk alone).
unit_runs unit_runs_best();

// What the units c and s, c beginning a joined pair and s ending one,
// become: the unit they join into, PAIR_NONE where they join nothing (c
// goes by its outcome), 0 where the table walk takes them.
inline constexpr std::uint32_t PAIR_NONE = 0x10000;
inline std::uint32_t pair_outcome(const unit_ranges& r, std::uint16_t c, std::uint16_t s)
{
    std::uint32_t key = (std::uint32_t)c << 16 | s;
    const std::uint32_t* end = r.pair_keys + r.pair_count;
    const std::uint32_t* at = std::lower_bound(r.pair_keys, end, key);
    if (at != end && *at == key)
        return r.pair_to[at - r.pair_keys];
    return r.pairs_all ? PAIR_NONE : 0;
}

// The plain walk from p[from] to p[to] (to <= n; the unit at to looked at
// for a pair), written from out[o] where out is not null, room permitting:
// o goes on by what it writes. Returns where it stopped. What the vector
// walks do, and what the tests hold them to.
template <bool STORE>
inline std::size_t plain_units(const std::uint16_t* p, std::size_t from, std::size_t to, std::size_t n,
                               std::uint16_t* out, std::size_t& o, std::size_t room, const unit_ranges& r,
                               const std::uint32_t* outcome, unit_run_count& count)
{
    std::size_t i = from;
    for (; i < to; ++i) {
        std::uint32_t v = outcome[p[i]];
        if ((v & UNIT_JOINS) && (i + 1 == n || (outcome[p[i + 1]] & UNIT_SECOND))) {
            // (Measuring leaves every pair to the table walk.)
            std::uint32_t joined = STORE && i + 1 < n ? pair_outcome(r, p[i], p[i + 1]) : 0;
            if (joined == 0 || (joined != PAIR_NONE && room - o < 1))
                return i;
            if (joined != PAIR_NONE) {
                count.given |= joined | unit_classes(joined);
                out[o++] = (std::uint16_t)joined;
                ++i;
                continue;
            }
        }
        if (!STORE) {
            count.given |= v;
            count.grown += (v & UNIT_GROWS) != 0;
            continue;
        }
        std::uint16_t second = v & UNIT_GROWS ? r.seconds[v >> UNIT_SECOND_PLACE_SHIFT & (UNIT_SECOND_PLACES - 1)] : 0;
        if (room - o < 2 || ((v & UNIT_GROWS) && second == 0))
            return i;
        count.given |= v | second;
        out[o++] = (std::uint16_t)v;
        if (second)
            out[o++] = second;
    }
    return i; // (past to where a pair ends there)
}

// The lanes of stop, BITS bits a lane (a step of w units at p[i], written
// from out[o] as if none stopped, room for 2 w there), by their outcomes,
// up to one that needs more (handed: for the table walk) or one that grows,
// written with its second, or a joined pair in the set's short list,
// written as one, the step ending after either (the next one begins
// there). Returns the lanes it took, w where it took the whole step; o goes
// on by what the step wrote beyond a unit a unit.
template <bool STORE, int BITS>
inline std::size_t stop_lanes(const std::uint16_t* p, std::size_t i, std::size_t w, std::size_t n, std::uint16_t* out,
                              std::size_t& o, const unit_ranges& r, const std::uint32_t* outcome, std::uint32_t stop,
                              unit_run_count& count, bool& handed)
{
    handed = true;
    for (; stop != 0; stop &= stop - 1, stop &= BITS == 2 ? stop - 1 : ~0u) {
        std::size_t j = (std::size_t)__builtin_ctz(stop) / BITS;
        std::uint32_t v = outcome[p[i + j]];
        if ((v & UNIT_JOINS) && (i + j + 1 == n || (outcome[p[i + j + 1]] & UNIT_SECOND))) {
            std::uint32_t joined = STORE && i + j + 1 < n ? pair_outcome(r, p[i + j], p[i + j + 1]) : 0;
            if (joined == 0)
                return j;
            if (joined != PAIR_NONE) {
                // One unit for two: the step ends after the pair ((o + j + 2) - 1 units on).
                count.given |= joined | unit_classes(joined);
                out[o + j] = (std::uint16_t)joined;
                --o;
                handed = false;
                return j + 2;
            }
        }
        if (!STORE) {
            count.given |= v;
            count.grown += (v & UNIT_GROWS) != 0;
            continue;
        }
        if (v & UNIT_GROWS) {
            std::uint16_t second = r.seconds[v >> UNIT_SECOND_PLACE_SHIFT & (UNIT_SECOND_PLACES - 1)];
            if (second == 0)
                return j;
            count.given |= v | second;
            out[o + j] = (std::uint16_t)v;
            out[o + j + 1] = second;
            ++o;
            handed = false;
            return j + 1;
        }
        count.given |= v;
        out[o + j] = (std::uint16_t)v;
    }
    handed = false;
    return w;
}

// The ranges for the outcomes of the characters below 0x10000: the
// longest runs of characters that move by one amount shifted (ASCII ones
// or long runs), the other characters that change or need more in the
// stop spans, the widest gaps between them left out, those over a
// shifted span first.
void prepare_unit_ranges(const std::uint32_t* outcome, unit_ranges& r);
// The windows over the most characters of the stop spans, and what their
// characters join into with the pair seconds, after prepare_unit_ranges,
// the second places and the list of pairs.
void prepare_unit_windows(const std::uint32_t* outcome, unit_ranges& r);

} // namespace zenfold::detail
