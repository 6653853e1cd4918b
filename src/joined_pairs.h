// Joined pairs: two characters in a row, listed together in the joined line
// of zenkaku_table, that become one character of the joined line of
// hankaku_table.
#pragma once

#include <cstdint>

#include "tables.h"

// A listed pair and its code: JOINED_CODE + p for the pair at positions 2p
// and 2p + 1, its last place in the line.
struct joined_pair {
    wchar_t first;
    wchar_t second;
    std::uint16_t code;
};

// The pairs that have a replacement, sorted by first and then second
// character, joined_count of them (0 when no joined line was read). A pair
// is there in each byte form of its characters (table_twins): up to three
// forms of each.
inline constexpr int JOINED_PAIRS_MOST = 9 * (LINE_CAPACITY / 2);
extern joined_pair joined_pairs[JOINED_PAIRS_MOST];
extern int joined_count;

// Builds joined_pairs from the loaded tables; index_tables calls it.
void index_joined_pairs();

// Whether some pair that has a replacement begins with c.
bool begins_joined_slow(wchar_t c);
inline bool begins_joined(wchar_t c) { return joined_count != 0 && begins_joined_slow(c); }

// The code of the pair first, second, or 0 when it is none.
std::uint16_t joined_code(wchar_t first, wchar_t second);

// The same, found by searching the joined line: the reference for joined_code.
std::uint16_t joined_code_plain(wchar_t first, wchar_t second);

// Calls f for each character that begins a pair with a replacement.
template <typename F> void for_each_joined_first(F f)
{
    for (int i = 0; i < joined_count; ++i)
        if (i == 0 || joined_pairs[i].first != joined_pairs[i - 1].first)
            f(joined_pairs[i].first);
}
