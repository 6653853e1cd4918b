// Runs of code units: the plain walk, the choice of a vector one, and the
// ranges that a set's outcomes make.
#include "unit_runs.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zenfold::detail {

namespace {

// A run of characters that all change by the same shift; shift 0 where
// they do not move (a stop).
struct change_run {
    std::uint32_t low, high;
    std::uint16_t shift;
};

// The characters that change or need more, in runs of consecutive ones
// of one shift (0 for those that need more or move past 0xFFFF).
std::vector<change_run> change_runs(const std::uint32_t* outcome)
{
    std::vector<change_run> runs;
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        std::uint32_t o = outcome[c];
        std::uint32_t first = o & UNIT_FIRST;
        bool more = o & (UNIT_GROWS | UNIT_JOINS | UNIT_SECOND | UNIT_SLOW);
        if (!more && first == c)
            continue;
        std::uint16_t shift = more || first > 0xffff ? 0 : (std::uint16_t)(first - c);
        if (!runs.empty() && runs.back().high + 1 == c && runs.back().shift == shift)
            runs.back().high = c;
        else
            runs.push_back({c, c, shift});
    }
    return runs;
}

unit_span span_of(std::uint32_t low, std::uint32_t high)
{
    return {(std::uint16_t)low, (std::uint16_t)(high - low)};
}

} // namespace

std::size_t unit_runs_plain(const std::uint16_t* p, std::size_t n, std::uint16_t* out, std::size_t room,
                            const unit_ranges& r, const std::uint32_t* outcome, unit_run_count& count)
{
    std::size_t o = 0;
    std::size_t taken = out ? plain_units<true>(p, 0, n, n, out, o, room, r, outcome, count)
                            : plain_units<false>(p, 0, n, n, out, o, room, r, outcome, count);
    count.written += o;
    return taken;
}

unit_runs unit_runs_best()
{
    if (unit_runs walk = unit_runs_avx512())
        return walk;
    if (unit_runs walk = unit_runs_avx2())
        return walk;
    return unit_runs_sse2();
}

void prepare_unit_ranges(const std::uint32_t* outcome, unit_ranges& r)
{
    std::vector<change_run> runs = change_runs(outcome);
    // The longest runs that move, the first of equals the lowest, of those
    // worth a span: ASCII (the commonest characters in any text, such as
    // the space that becomes U+3000), or runs of 16 or more. A shorter run
    // among the characters that stop would cut their span in two.
    std::vector<change_run> moving;
    for (const change_run& run : runs)
        if (run.shift != 0 && (run.high < 0x80 || run.high - run.low >= 15))
            moving.push_back(run);
    std::stable_sort(moving.begin(), moving.end(),
                     [](const change_run& a, const change_run& b) { return a.high - a.low > b.high - b.low; });
    moving.resize(std::min<std::size_t>(moving.size(), RUN_SHIFTS));
    r = unit_ranges{};
    for (std::size_t k = 0; k < moving.size(); ++k) {
        r.shifted[k] = span_of(moving[k].low, moving[k].high);
        r.shift[k] = moving[k].shift;
    }
    auto shifted = [&](const change_run& run) {
        return std::any_of(moving.begin(), moving.end(), [&](const change_run& m) { return m.low == run.low; });
    };
    std::vector<change_run> stops;
    for (const change_run& run : runs)
        if (!shifted(run))
            stops.push_back(run);
    if (stops.empty()) {
        for (unit_span& s : r.stops)
            s = span_of(0xd800, 0xd800); // a lone surrogate, taken by the table walk as any other
        return;
    }
    // The gaps kept: the widest, one over a shifted run before any other.
    std::vector<std::pair<std::uint32_t, std::size_t>> gaps; // weight, the stop run after the gap
    for (std::size_t k = 1; k < stops.size(); ++k) {
        std::uint32_t weight = stops[k].low - stops[k - 1].high;
        for (const change_run& m : moving)
            if (m.low > stops[k - 1].high && m.high < stops[k].low)
                weight += 0x10000;
        gaps.push_back({weight, k});
    }
    std::stable_sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    gaps.resize(std::min<std::size_t>(gaps.size(), RUN_STOPS - 1));
    std::vector<std::size_t> starts = {0};
    for (const auto& gap : gaps)
        starts.push_back(gap.second);
    std::sort(starts.begin(), starts.end());
    for (std::size_t k = 0; k < RUN_STOPS; ++k) {
        std::size_t from = starts[std::min(k, starts.size() - 1)];
        std::size_t to = k + 1 < starts.size() ? starts[k + 1] : stops.size(); // the last again past them
        r.stops[k] = span_of(stops[from].low, stops[to - 1].high);
    }
}

// The units that end the most pairs of r's list that join into one unit.
static void choose_pair_seconds(unit_ranges& r)
{
    std::vector<std::pair<int, std::uint16_t>> ends; // pairs ended, unit
    for (int k = 0; k < r.pair_count; ++k) {
        if (r.pair_to[k] == 0)
            continue;
        auto second = (std::uint16_t)r.pair_keys[k];
        auto at = std::find_if(ends.begin(), ends.end(), [&](const auto& e) { return e.second == second; });
        if (at == ends.end())
            ends.emplace_back(1, second);
        else
            ++at->first;
    }
    std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t h = 0; h < ends.size() && h < WINDOW_PAIR_SECONDS; ++h)
        r.pair_seconds[h] = ends[h].second;
}

// What the window's units join into with each of r.pair_seconds.
static void fill_window_pairs(const unit_ranges& r, unit_window& w)
{
    for (auto& joined : w.joined)
        std::fill(std::begin(joined), std::end(joined), 0);
    for (int k = 0; k < r.pair_count; ++k) {
        std::uint32_t first = r.pair_keys[k] >> 16, second = r.pair_keys[k] & 0xffff;
        for (int h = 0; h < WINDOW_PAIR_SECONDS; ++h)
            if (first - w.low < WINDOW_UNITS && second == r.pair_seconds[h] && r.pair_seconds[h] != 0)
                w.joined[h][first - w.low] = r.pair_to[k];
    }
}

void prepare_unit_windows(const std::uint32_t* outcome, unit_ranges& r)
{
    choose_pair_seconds(r);
    r.windowed = std::none_of(outcome, outcome + 0x10000, [](std::uint32_t o) { return o & UNIT_GROWS; });
    std::vector<std::uint32_t> stops; // the characters that stop and change or need more
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        bool stopped = std::any_of(std::begin(r.stops), std::end(r.stops), [&](unit_span s) {
            return (std::uint16_t)(c - s.low) <= s.span;
        });
        if (stopped && outcome[c] != (c | unit_classes(c)))
            stops.push_back(c);
    }
    for (unit_window& w : r.windows) {
        // The window from a character that holds the most.
        std::size_t best = 0, most = 0;
        for (std::size_t k = 0, end = 0; k < stops.size(); ++k) {
            while (end < stops.size() && stops[end] < stops[k] + WINDOW_UNITS)
                ++end;
            if (end - k > most)
                best = k, most = end - k;
        }
        // (One left over looks at the top 64, as they are.)
        if (most != 0)
            w.low = (std::uint16_t)std::min<std::uint32_t>(stops[best], 0x10000 - WINDOW_UNITS);
        for (std::uint32_t k = 0; k < WINDOW_UNITS; ++k) {
            std::uint32_t o = outcome[w.low + k];
            std::uint32_t first = o & UNIT_FIRST;
            std::uint16_t place = o >> UNIT_SECOND_PLACE_SHIFT & (UNIT_SECOND_PLACES - 1);
            w.first[k] = (std::uint16_t)std::min<std::uint32_t>(first, 0xffff);
            w.second[k] = o & UNIT_GROWS ? r.seconds[place] : 0;
            w.flags[k] = (std::uint16_t)((o & UNIT_GROWS ? WINDOW_GROWS : 0) | (o & UNIT_JOINS ? WINDOW_JOINS : 0) |
                                         (o & UNIT_SECOND ? WINDOW_SECOND : 0) |
                                         (first > 0xffff || ((o & UNIT_GROWS) && place == 0) ? WINDOW_MORE : 0));
        }
        fill_window_pairs(r, w);
        std::erase_if(stops, [&](std::uint32_t c) { return c - w.low < WINDOW_UNITS; });
    }
}

} // namespace zenfold::detail
