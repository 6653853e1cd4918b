// Joined pairs: two characters in a row, listed together in the joined
// line of zenkaku.def, that become one character of the joined line of
// hankaku.def.
#pragma once

#include <cstdint>

#include "table_lines.h"

namespace zenfold::detail {

// A listed pair and its code: JOINED_CODE + p for the pair at positions 2p
// and 2p + 1, its last place in the line.
struct joined_pair {
    wchar_t first;
    wchar_t second;
    std::uint16_t code;
};

// A pair is there in each byte form of its characters (cp932_twins.h): up
// to three forms of each.
inline constexpr int JOINED_PAIRS_MOST = 9 * (LINE_CAPACITY / 2);

// The index of the pairs of one table set.
struct joined_index {
    // The pairs that have a replacement, sorted by first and then second
    // character, count of them (0 when no joined line was read).
    joined_pair pairs[JOINED_PAIRS_MOST];
    int count = 0;
    // Bit c of the characters below DIRECT_LIMIT that begin a pair.
    std::uint8_t first_bits[DIRECT_LIMIT / 8];
    // The pairs by a hash of their characters: open addressing, at most
    // half full; a slot of code 0 is empty.
    static constexpr std::uint32_t SLOTS = 2 * JOINED_PAIRS_MOST;
    joined_pair slots[SLOTS];
    std::uint32_t slot_taken[JOINED_PAIRS_MOST]; // by each of pairs
};

// Builds index from the joined lines of the two tables (from: zenkaku.def's,
// to: hankaku.def's); with twins, each pair in every byte form of its
// characters. The index must start zeroed (value-initialized); building it
// again clears only what it set.
void index_joined_pairs(joined_index& index, const line_buffer& from, const line_buffer& to, bool twins);

bool begins_joined_slow(const joined_index& index, wchar_t c);
// Whether some pair that has a replacement begins with c.
inline bool begins_joined(const joined_index& index, wchar_t c)
{
    return index.count != 0 && begins_joined_slow(index, c);
}

// The code of the pair first, second, or 0 when it is none.
std::uint16_t joined_code(const joined_index& index, wchar_t first, wchar_t second);

// Calls f for each character that begins a pair with a replacement.
template <typename F> void for_each_joined_first(const joined_index& index, F f)
{
    for (int i = 0; i < index.count; ++i)
        if (i == 0 || index.pairs[i].first != index.pairs[i - 1].first)
            f(index.pairs[i].first);
}

} // namespace zenfold::detail
