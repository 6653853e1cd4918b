// A table set: the lines of zenkaku.def (what to replace) and hankaku.def
// (what replaces it), position for position, and the index that finds a
// character's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "encoding.h"
#include "joined_pairs.h"
#include "table_lines.h"

namespace zenfold::detail {

// Where each table line read begins in its file: the file's line and the
// character on it, both from 1. A line longer than a table line holds goes
// on in the next table line, further along the same file line.
struct table_places {
    int line[TABLE_LINES];
    int column[TABLE_LINES];
};

// Fills the first `lines` lines of table (2 or 3) from the named file,
// decoded by enc, and empties the rest; a UTF-8 file may begin with a byte
// order mark, which is skipped. A file that does not exist gives empty
// lines. Returns 0, or the errno of a file that cannot be opened or read
// (its lines then as far as read).
int load_table(const char* name, line_buffer table[TABLE_LINES], const encoding& enc, int lines);
// The same from the open file descriptor fd, which stays open; places, if
// not null, is set to where each table line read begins.
int read_table(int fd, line_buffer table[TABLE_LINES], const encoding& enc, int lines,
               table_places* places = nullptr);
// The same from a file's bytes in memory.
void table_from_bytes(const unsigned char* bytes, std::size_t n, line_buffer table[TABLE_LINES],
                      const encoding& enc, int lines, table_places* places = nullptr);

// The first character of the first `lines` table lines that its encoding
// gave as bytes that are no character (is_invalid_char): true, with its
// table line and its position in that line (from 0); false when there is
// none.
bool find_invalid_char(const line_buffer table[TABLE_LINES], int lines, int& line, int& position);

// Position p of the single line of zenkaku becomes position p of the
// single line of hankaku; position p of its pair line becomes positions 2p
// and 2p + 1 of the pair line of hankaku; the two characters at positions
// 2p and 2p + 1 of its joined line, standing in a row, become position p of
// the joined line of hankaku. Large (a few hundred KiB): kept on the heap,
// made value-initialized (zeroed); read-only once indexed, so that any
// number of conversions may share it.
struct conversion_tables {
    line_buffer zenkaku[TABLE_LINES];
    line_buffer hankaku[TABLE_LINES];
    // The index: characters below DIRECT_LIMIT find their code in
    // direct_codes, the few others in far, sorted.
    std::uint16_t direct_codes[DIRECT_LIMIT];
    struct far_entry {
        wchar_t c;
        int order; // later entries win
        std::uint16_t code;
    };
    far_entry far[2 * (LINE_CAPACITY - 1)];
    int far_count;
    // The characters given a code in direct_codes, so that indexing anew
    // clears just those. A character may bring two other forms.
    wchar_t direct_chars[3 * 2 * (LINE_CAPACITY - 1)];
    int direct_count;
    // Indexed for CP932, whose characters of several byte forms
    // (cp932_twins.h) are one character.
    bool twins;
    joined_index joined;
};

// A new set of empty tables. The allocator gives it zeroed (fresh pages for
// one this large, which nothing has to write over), so that making one
// costs nothing in proportion to its size.
struct free_conversion_tables {
    void operator()(conversion_tables* t) const { std::free(t); }
};
using conversion_tables_ptr = std::unique_ptr<conversion_tables, free_conversion_tables>;
conversion_tables_ptr new_conversion_tables();

// Builds the index of the loaded lines; call after loading both tables.
// In CP932 (enc.cp932) every byte form of a listed character is listed
// with it, at its place: the forms are one character.
void index_tables(conversion_tables& t, const encoding& enc);

std::uint16_t far_conversion_code(const conversion_tables& t, wchar_t c);

// The code of c.
inline std::uint16_t conversion_code(const conversion_tables& t, wchar_t c)
{
    return char_value(c) < DIRECT_LIMIT ? t.direct_codes[char_value(c)] : far_conversion_code(t, c);
}

// The replacement characters of a non-zero code. Returns their count, 1 or 2.
int replacement_of(const conversion_tables& t, std::uint16_t code, wchar_t out[2]);

// The other byte forms of c that the indexed tables take as c itself (see
// cp932_twins.h), written to out. Returns their count, 0 outside CP932.
int table_twins(const conversion_tables& t, wchar_t c, wchar_t out[2]);

// Converts length characters of input into output (of 2 * length + 1
// characters at least), which it terminates. Returns the output length. At
// each place a joined pair that the character there and the next make is
// replaced first, both taken; else a character is replaced by its last
// occurrence in the single line, else by its last occurrence in the pair
// line; where that position has no replacement in hankaku, or the
// character is in neither line, it is copied.
int convert_line(const conversion_tables& t, const wchar_t* input, int length, wchar_t* output);

// The same for a part of a line that goes on after input, when goes_on: a
// last character that may begin a joined pair is left for the next part.
// taken is set to the number of characters converted.
int convert_line_part(const conversion_tables& t, const wchar_t* input, int length, bool goes_on, wchar_t* output,
                      int& taken);

} // namespace zenfold::detail
