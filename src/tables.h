// The two conversion tables: what to replace (zenkaku_table) and what
// replaces it (hankaku_table), position for position.
#pragma once

#include <cstdint>

#include "encoding.h"
#include "limits.hpp"

// A line of at most LINE_CAPACITY - 1 characters, 0 among them if read so,
// followed by a terminating 0.
struct line_buffer {
    int length;
    wchar_t text[LINE_CAPACITY];
};

// Line 0 of a table: its single line; line 1: its pair line.
inline constexpr int SINGLE_LINE = 0;
inline constexpr int PAIR_LINE = 1;

// Position p of the single line of zenkaku_table becomes position p of the
// single line of hankaku_table; position p of its pair line becomes
// positions 2p and 2p + 1 of the pair line of hankaku_table.
extern line_buffer zenkaku_table[2];
extern line_buffer hankaku_table[2];

// Fills both lines of table from the first two lines of the named file,
// decoded by enc; a UTF-8 file may begin with a byte order mark, which is
// skipped. A file that cannot be opened gives two empty lines.
void load_table(const char* name, line_buffer table[2], const encoding& enc);

// Builds the lookup that convert_line uses; call after loading both tables.
void index_tables();

// Converts length characters of input into output (of OUTPUT_CAPACITY),
// which it terminates. Returns the output length. A character is replaced by
// its last occurrence in the single line, else by its last occurrence in the
// pair line; where that position has no replacement in hankaku_table, or the
// character is in neither line, it is copied.
int convert_line(const wchar_t* input, int length, wchar_t* output);

// Conversion codes: 0 copies the character, SINGLE_CODE + p takes position
// p of the single line, PAIR_CODE + p positions 2p and 2p + 1 of the pair
// line. Every code is below CODE_LIMIT.
inline constexpr std::uint16_t SINGLE_CODE = 1;
inline constexpr std::uint16_t PAIR_CODE = LINE_CAPACITY;
inline constexpr std::uint16_t CODE_LIMIT = PAIR_CODE + LINE_CAPACITY / 2;

// The index that index_tables builds: characters below DIRECT_LIMIT find
// their code in direct_codes, the few others in a sorted array.
inline constexpr std::uint32_t DIRECT_LIMIT = 0x10000;
extern std::uint16_t direct_codes[DIRECT_LIMIT];
std::uint16_t far_conversion_code(wchar_t c);

// The code of c.
inline std::uint16_t conversion_code(wchar_t c)
{
    return char_value(c) < DIRECT_LIMIT ? direct_codes[char_value(c)] : far_conversion_code(c);
}

// The replacement characters of a non-zero code. Returns their count, 1 or 2.
int replacement_of(std::uint16_t code, wchar_t out[2]);

// The same conversion done by searching the table lines, as plain as it
// can be: the reference that convert_line is tested against.
int convert_line_plain(const wchar_t* input, int length, wchar_t* output);
