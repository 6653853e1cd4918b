// The tables of code-unit text: each code's entry and each character's outcome.
#include "unit_tables.h"

#include <algorithm>

#include "joined_pairs.h"

namespace zenfold::detail {

// The second code points of the characters that become two (below
// 0x10000, the first seven met), in u.ranges.seconds, and their places in
// those characters' outcomes.
static void add_second_places(const conversion_tables& t, unit_tables& u)
{
    std::uint32_t places = 1;
    for (std::uint32_t c = 0; c < DIRECT_LIMIT; ++c) {
        std::uint32_t second = u.entries[t.direct_codes[c]].second;
        if (!(u.outcome[c] & UNIT_GROWS) || second == 0 || second > 0xffff)
            continue;
        std::uint32_t k = 1;
        while (k < places && u.ranges.seconds[k] != second)
            ++k;
        if (k == UNIT_SECOND_PLACES)
            continue;
        if (k == places)
            u.ranges.seconds[places++] = (std::uint16_t)second;
        u.outcome[c] |= k << UNIT_SECOND_PLACE_SHIFT;
    }
}

// The joined pairs of two characters below 0x10000 (those 2-byte text
// can hold), the first RUN_PAIRS, in u.ranges, and what each becomes
// where that is one character below 0x10000.
static void add_pairs(const conversion_tables& t, unit_tables& u)
{
    unit_ranges& r = u.ranges;
    for (int i = 0; i < t.joined.count; ++i) {
        const joined_pair& pair = t.joined.pairs[i];
        if (!is_direct(pair.first) || !is_direct(pair.second))
            continue;
        std::uint32_t key = char_value(pair.first) << 16 | char_value(pair.second);
        if (r.pair_count > 0 && r.pair_keys[r.pair_count - 1] == key)
            continue;
        if (r.pair_count == RUN_PAIRS) {
            r.pairs_all = false;
            return;
        }
        const unit_entry& e = u.entries[joined_code(t.joined, pair.first, pair.second)];
        r.pair_keys[r.pair_count] = key;
        r.pair_to[r.pair_count++] = (std::uint16_t)(e.count == 1 && e.first <= 0xffff ? e.first : 0);
    }
}

bool prepare_unit_tables(const conversion_tables& t, unit_tables& u)
{
    u.entries[0] = {0, 0, 1};
    for (std::uint16_t code = 1; code < CODE_LIMIT; ++code) {
        wchar_t chars[2] = {};
        int k = replacement_of(t, code, chars);
        if (is_invalid_char(chars[0]) || (k == 2 && is_invalid_char(chars[1])))
            return false;
        u.entries[code] = {char_value(chars[0]), k == 2 ? char_value(chars[1]) : 0, (std::uint32_t)k};
    }
    for (std::uint32_t c = 0; c < DIRECT_LIMIT; ++c) {
        const unit_entry& e = u.entries[t.direct_codes[c]];
        std::uint32_t first = t.direct_codes[c] != 0 ? e.first : c;
        u.outcome[c] = first | unit_classes(first) | unit_classes(e.second) | (e.count == 2 ? UNIT_GROWS : 0);
    }
    u.grows = false;
    u.grow_low = 1;
    u.grow_high = 0;
    std::uint32_t classes = 0;
    auto replaced = [&](std::uint16_t code) {
        u.grows = u.grows || u.entries[code].count == 2;
        classes |= unit_classes(u.entries[code].first) | unit_classes(u.entries[code].second);
    };
    // (A joined pair becomes at most two from two: never more than its characters.)
    auto single = [&](wchar_t c, std::uint16_t code) {
        replaced(code);
        if (u.entries[code].count != 2)
            return;
        bool first = u.grow_low > u.grow_high;
        u.grow_low = first ? char_value(c) : std::min(u.grow_low, char_value(c));
        u.grow_high = first ? char_value(c) : std::max(u.grow_high, char_value(c));
    };
    for (int i = 0; i < t.direct_count; ++i)
        single(t.direct_chars[i], t.direct_codes[char_value(t.direct_chars[i])]);
    for (int i = 0; i < t.far_count; ++i)
        single(t.far[i].c, t.far[i].code);
    for (int i = 0; i < t.joined.count; ++i)
        replaced(t.joined.pairs[i].code);
    u.most = most_of(classes);
    for (int i = 0; i < t.joined.count; ++i) {
        const joined_pair& pair = t.joined.pairs[i];
        if (is_direct(pair.first))
            u.outcome[char_value(pair.first)] |= UNIT_JOINS;
        if (is_direct(pair.second))
            u.outcome[char_value(pair.second)] |= UNIT_SECOND;
    }
    prepare_unit_ranges(u.outcome, u.ranges);
    add_second_places(t, u);
    add_pairs(t, u);
    prepare_unit_windows(u.outcome, u.ranges);
    u.runs = unit_runs_best();
    return true;
}

} // namespace zenfold::detail
