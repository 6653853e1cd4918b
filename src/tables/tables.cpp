// Conversion tables: loading, the lookup index, and line conversion.
#include "tables.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

#include "cp932_twins.h"
#include "line_reader.h"
#include "text_input.h"

namespace zenfold::detail {

static constexpr wchar_t BYTE_ORDER_MARK = 0xfeff;

// Reads the open file's first lines into table, and where each begins.
static void read_table_lines(text_input& file, line_buffer table[TABLE_LINES], const encoding& enc, int lines,
                             table_places& places)
{
    // A byte order mark, which some editors put at the start of UTF-8
    // files, is no table character.
    if (enc.kind == encoding_kind::utf8 && peek_char(file) == BYTE_ORDER_MARK)
        read_char(file);
    int file_line = 1;
    int column = 1;
    for (int line = 0; line < lines && line < TABLE_LINES; ++line) {
        places.line[line] = file_line;
        places.column[line] = column;
        int status = read_line(file, table[line].text, LINE_CAPACITY, table[line].length);
        // A line of exactly LINE_CAPACITY - 1 characters fills the buffer
        // before its line feed is read: that line feed still ends it.
        // (A longer line goes on into the next table line.)
        if (status == READ_FULL && peek_char(file) == L'\n') {
            read_char(file);
            status = READ_OK;
        }
        if (status == READ_FULL) {
            column += table[line].length;
        } else {
            ++file_line;
            column = 1;
        }
    }
}

static void clear_table(line_buffer table[TABLE_LINES])
{
    for (int line = 0; line < TABLE_LINES; ++line) {
        table[line].length = 0;
        table[line].text[0] = 0;
    }
}

int load_table(const char* name, line_buffer table[TABLE_LINES], const encoding& enc, int lines)
{
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        clear_table(table);
        return error == ENOENT ? 0 : error;
    }
    int error = read_table(fd, table, enc, lines);
    close(fd);
    return error;
}

int read_table(int fd, line_buffer table[TABLE_LINES], const encoding& enc, int lines, table_places* places)
{
    clear_table(table);
    auto owned = std::make_unique_for_overwrite<text_input>(); // its buffer is too large for a small stack
    text_input& file = *owned;
    open_text_input(file, fd, &enc);
    table_places found;
    read_table_lines(file, table, enc, lines, places ? *places : found);
    return file.error;
}

void table_from_bytes(const unsigned char* bytes, std::size_t n, line_buffer table[TABLE_LINES],
                      const encoding& enc, int lines, table_places* places)
{
    clear_table(table);
    auto owned = std::make_unique_for_overwrite<text_input>();
    text_input& file = *owned;
    open_memory_input(file, &enc);
    give_text_input(file, bytes, n, false);
    table_places found;
    read_table_lines(file, table, enc, lines, places ? *places : found);
}

bool find_invalid_char(const line_buffer table[TABLE_LINES], int lines, int& line, int& position)
{
    for (line = 0; line < lines && line < TABLE_LINES; ++line)
        for (position = 0; position < table[line].length; ++position)
            if (is_invalid_char(table[line].text[position]))
                return true;
    return false;
}

conversion_tables_ptr new_conversion_tables()
{
    // An aggregate of arrays and numbers, whose zero bytes are its empty
    // state: calloc makes it so (and the object with it).
    void* memory = std::calloc(1, sizeof(conversion_tables));
    if (!memory)
        throw std::bad_alloc();
    return conversion_tables_ptr(static_cast<conversion_tables*>(memory));
}

static std::uint16_t single_code(const conversion_tables& t, int p)
{
    return p < t.hankaku[SINGLE_LINE].length ? (std::uint16_t)(SINGLE_CODE + p) : 0;
}

static std::uint16_t pair_code(const conversion_tables& t, int p)
{
    return 2 * p + 1 < t.hankaku[PAIR_LINE].length ? (std::uint16_t)(PAIR_CODE + p) : 0;
}

int table_twins(const conversion_tables& t, wchar_t c, wchar_t out[2]) { return t.twins ? cp932_twins(c, out) : 0; }

static void set_code(conversion_tables& t, wchar_t c, std::uint16_t code)
{
    wchar_t twins[2];
    for (int k = table_twins(t, c, twins); k > 0; --k) {
        t.direct_codes[char_value(twins[k - 1])] = code;
        t.direct_chars[t.direct_count++] = twins[k - 1];
    }
    if (char_value(c) < DIRECT_LIMIT) {
        t.direct_codes[char_value(c)] = code;
        t.direct_chars[t.direct_count++] = c;
    } else {
        t.far[t.far_count] = {c, t.far_count, code};
        ++t.far_count;
    }
}

void index_tables(conversion_tables& t, const encoding& enc)
{
    for (int i = 0; i < t.direct_count; ++i)
        t.direct_codes[char_value(t.direct_chars[i])] = 0;
    t.direct_count = 0;
    t.far_count = 0;
    t.twins = enc.cp932;
    // The pair line first, so that the single line overrides it; within a
    // line, later positions override earlier ones.
    const line_buffer& pairs = t.zenkaku[PAIR_LINE];
    for (int p = 0; p < pairs.length; ++p)
        set_code(t, pairs.text[p], pair_code(t, p));
    const line_buffer& singles = t.zenkaku[SINGLE_LINE];
    for (int p = 0; p < singles.length; ++p)
        set_code(t, singles.text[p], single_code(t, p));
    // Sort by character, the last set first, and keep that one of each.
    using far_entry = conversion_tables::far_entry;
    std::sort(t.far, t.far + t.far_count, [](const far_entry& a, const far_entry& b) {
        return a.c != b.c ? a.c < b.c : a.order > b.order;
    });
    int kept = 0;
    for (int i = 0; i < t.far_count; ++i)
        if (kept == 0 || t.far[kept - 1].c != t.far[i].c)
            t.far[kept++] = t.far[i];
    t.far_count = kept;
    index_joined_pairs(t.joined, t.zenkaku[JOINED_LINE], t.hankaku[JOINED_LINE], t.twins);
}

std::uint16_t far_conversion_code(const conversion_tables& t, wchar_t c)
{
    using far_entry = conversion_tables::far_entry;
    const far_entry* begin = t.far;
    const far_entry* end = t.far + t.far_count;
    const far_entry* found =
        std::lower_bound(begin, end, c, [](const far_entry& e, wchar_t value) { return e.c < value; });
    return found != end && found->c == c ? found->code : 0;
}

int replacement_of(const conversion_tables& t, std::uint16_t code, wchar_t out[2])
{
    if (code >= JOINED_CODE) {
        out[0] = t.hankaku[JOINED_LINE].text[code - JOINED_CODE];
        return 1;
    }
    if (code >= PAIR_CODE) {
        const wchar_t* pair = t.hankaku[PAIR_LINE].text + 2 * (code - PAIR_CODE);
        out[0] = pair[0];
        out[1] = pair[1];
        return 2;
    }
    out[0] = t.hankaku[SINGLE_LINE].text[code - SINGLE_CODE];
    return 1;
}

// Appends the replacement for code, or c itself when code is 0, to output
// at n; returns the new length.
static int append_replacement(const conversion_tables& t, std::uint16_t code, wchar_t c, wchar_t* output, int n)
{
    if (code == 0) {
        output[n++] = c;
        return n;
    }
    return n + replacement_of(t, code, output + n);
}

int convert_line_part(const conversion_tables& t, const wchar_t* input, int length, bool goes_on, wchar_t* output,
                      int& taken)
{
    int n = 0;
    int i = 0;
    if (t.joined.count == 0) {
        for (; i < length; ++i)
            n = append_replacement(t, conversion_code(t, input[i]), input[i], output, n);
    } else {
        for (; i < length; ++i) {
            wchar_t c = input[i];
            if (begins_joined(t.joined, c)) {
                if (i + 1 == length && goes_on)
                    break; // the next part may complete its pair
                std::uint16_t code = i + 1 < length ? joined_code(t.joined, c, input[i + 1]) : 0;
                if (code != 0) {
                    n = append_replacement(t, code, c, output, n);
                    ++i;
                    continue;
                }
            }
            n = append_replacement(t, conversion_code(t, c), c, output, n);
        }
    }
    output[n] = 0;
    taken = i;
    return n;
}

int convert_line(const conversion_tables& t, const wchar_t* input, int length, wchar_t* output)
{
    int taken;
    return convert_line_part(t, input, length, false, output, taken);
}

} // namespace zenfold::detail
