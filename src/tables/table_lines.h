// The lines of a definition file as read, and the codes that say what a
// character of zenkaku.def becomes.
#pragma once

#include <cstdint>

#include "limits.hpp"

namespace zenfold::detail {

// A line of at most LINE_CAPACITY - 1 characters, 0 among them if read so,
// followed by a terminating 0.
struct line_buffer {
    int length;
    wchar_t text[LINE_CAPACITY];
};

// Line 0 of a table: its single line; line 1: its pair line; line 2: its
// joined line, read only when asked for.
inline constexpr int SINGLE_LINE = 0;
inline constexpr int PAIR_LINE = 1;
inline constexpr int JOINED_LINE = 2;
inline constexpr int TABLE_LINES = 3;

// Conversion codes: 0 copies the character, SINGLE_CODE + p takes position
// p of the single line, PAIR_CODE + p positions 2p and 2p + 1 of the pair
// line, JOINED_CODE + p position p of the joined line (for a joined pair,
// see joined_pairs.h). Every code is below CODE_LIMIT.
inline constexpr std::uint16_t SINGLE_CODE = 1;
inline constexpr std::uint16_t PAIR_CODE = LINE_CAPACITY;
inline constexpr std::uint16_t JOINED_CODE = PAIR_CODE + LINE_CAPACITY / 2;
inline constexpr std::uint16_t CODE_LIMIT = JOINED_CODE + LINE_CAPACITY / 2;

// Characters below DIRECT_LIMIT find their code in a table of that size.
inline constexpr std::uint32_t DIRECT_LIMIT = 0x10000;
// Whether c is below DIRECT_LIMIT, whatever the signedness of wchar_t.
inline bool is_direct(wchar_t c) { return (unsigned long)c < (unsigned long)DIRECT_LIMIT; }

} // namespace zenfold::detail
