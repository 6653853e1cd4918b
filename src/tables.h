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

// Line 0 of a table: its single line; line 1: its pair line; line 2: its
// joined line, read only when asked for.
inline constexpr int SINGLE_LINE = 0;
inline constexpr int PAIR_LINE = 1;
inline constexpr int JOINED_LINE = 2;
inline constexpr int TABLE_LINES = 3;

// Position p of the single line of zenkaku_table becomes position p of the
// single line of hankaku_table; position p of its pair line becomes
// positions 2p and 2p + 1 of the pair line of hankaku_table; the two
// characters at positions 2p and 2p + 1 of its joined line, standing in a
// row, become position p of the joined line of hankaku_table.
extern line_buffer zenkaku_table[TABLE_LINES];
extern line_buffer hankaku_table[TABLE_LINES];

// Fills the first `lines` lines of table (2 or 3) from the named file,
// decoded by enc, and empties the rest; a UTF-8 file may begin with a byte
// order mark, which is skipped. A file that cannot be opened gives empty
// lines.
void load_table(const char* name, line_buffer table[TABLE_LINES], const encoding& enc, int lines);

// Builds the lookup that convert_line uses; call after loading both tables.
// In CP932 (enc.cp932) every byte form of a listed character is listed
// with it, at its place: the forms are one character.
void index_tables(const encoding& enc);

// The other byte forms of c that the indexed tables take as c itself (see
// cp932_twins.h), written to out. Returns their count, 0 outside CP932.
int table_twins(wchar_t c, wchar_t out[2]);

// Converts length characters of input into output (of 2 * length + 1
// characters at least), which it terminates. Returns the output length. At
// each place a joined pair that the character there and the next make is
// replaced first, both taken; else a character is replaced by its last
// occurrence in the single line, else by its last occurrence in the pair
// line; where that position has no replacement in hankaku_table, or the
// character is in neither line, it is copied.
int convert_line(const wchar_t* input, int length, wchar_t* output);

// The same for a part of a line that goes on after input, when goes_on: a
// last character that may begin a joined pair is left for the next part.
// taken is set to the number of characters converted.
int convert_line_part(const wchar_t* input, int length, bool goes_on, wchar_t* output, int& taken);

// Conversion codes: 0 copies the character, SINGLE_CODE + p takes position
// p of the single line, PAIR_CODE + p positions 2p and 2p + 1 of the pair
// line, JOINED_CODE + p position p of the joined line (for a joined pair,
// see joined_pairs.h). Every code is below CODE_LIMIT.
inline constexpr std::uint16_t SINGLE_CODE = 1;
inline constexpr std::uint16_t PAIR_CODE = LINE_CAPACITY;
inline constexpr std::uint16_t JOINED_CODE = PAIR_CODE + LINE_CAPACITY / 2;
inline constexpr std::uint16_t CODE_LIMIT = JOINED_CODE + LINE_CAPACITY / 2;

// The index that index_tables builds: characters below DIRECT_LIMIT find
// their code in direct_codes, the few others in a sorted array.
inline constexpr std::uint32_t DIRECT_LIMIT = 0x10000;
extern std::uint16_t direct_codes[DIRECT_LIMIT];
// Whether c is below DIRECT_LIMIT, whatever the signedness of wchar_t.
inline bool is_direct(wchar_t c) { return (unsigned long)c < (unsigned long)DIRECT_LIMIT; }
std::uint16_t far_conversion_code(wchar_t c);

// The code of c.
inline std::uint16_t conversion_code(wchar_t c)
{
    return char_value(c) < DIRECT_LIMIT ? direct_codes[char_value(c)] : far_conversion_code(c);
}

// The replacement characters of a non-zero code. Returns their count, 1 or 2.
int replacement_of(std::uint16_t code, wchar_t out[2]);

// Whether a and b are one character: equal, or twins (table_twins).
bool same_char(wchar_t a, wchar_t b);

// The same conversion done by searching the table lines, as plain as it
// can be: the reference that convert_line is tested against.
int convert_line_plain(const wchar_t* input, int length, wchar_t* output);
