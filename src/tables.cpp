// Conversion tables: loading, the lookup index, and line conversion.
#include "tables.h"

#include <algorithm>
#include <cstdint>

#include "cp932_twins.h"
#include "joined_pairs.h"
#include "line_reader.h"
#include "text_input.h"

static constexpr wchar_t BYTE_ORDER_MARK = 0xfeff;

line_buffer zenkaku_table[TABLE_LINES];
line_buffer hankaku_table[TABLE_LINES];

void load_table(const char* name, line_buffer table[TABLE_LINES], const encoding& enc, int lines)
{
    static text_input file;
    for (int line = 0; line < TABLE_LINES; ++line) {
        table[line].length = 0;
        table[line].text[0] = 0;
    }
    if (!open_text_file(file, name, &enc))
        return;
    // A byte order mark, which some editors put at the start of UTF-8
    // files, is no table character.
    if (enc.kind == encoding_kind::utf8 && peek_char(file) == BYTE_ORDER_MARK)
        read_char(file);
    for (int line = 0; line < lines && line < TABLE_LINES; ++line) {
        int status = read_line(file, table[line].text, LINE_CAPACITY, table[line].length);
        // A line of exactly LINE_CAPACITY - 1 characters fills the buffer
        // before its line feed is read: that line feed still ends it.
        // (A longer line goes on into the next table line.)
        if (status == READ_FULL && peek_char(file) == L'\n')
            read_char(file);
    }
    close_text_input(file);
}

std::uint16_t direct_codes[DIRECT_LIMIT];

struct far_entry {
    wchar_t c;
    int order; // later entries win
    std::uint16_t code;
};
static far_entry far_entries[2 * (LINE_CAPACITY - 1)];
static int far_count;

static std::uint16_t single_code(int p)
{
    return p < hankaku_table[SINGLE_LINE].length ? (std::uint16_t)(SINGLE_CODE + p) : 0;
}

static std::uint16_t pair_code(int p)
{
    return 2 * p + 1 < hankaku_table[PAIR_LINE].length ? (std::uint16_t)(PAIR_CODE + p) : 0;
}

// The characters given a code in direct_codes, so that building the index
// anew clears just those: the rest of it stays untouched, as at start. A
// character may bring two other forms (twins, all below DIRECT_LIMIT).
static wchar_t direct_chars[3 * 2 * (LINE_CAPACITY - 1)];
static int direct_count;

// Whether the tables were indexed for CP932, whose twins are one character.
static bool twins_in_force;

int table_twins(wchar_t c, wchar_t out[2]) { return twins_in_force ? cp932_twins(c, out) : 0; }

static void set_code(wchar_t c, std::uint16_t code)
{
    wchar_t twins[2];
    for (int k = table_twins(c, twins); k > 0; --k) {
        direct_codes[char_value(twins[k - 1])] = code;
        direct_chars[direct_count++] = twins[k - 1];
    }
    if (char_value(c) < DIRECT_LIMIT) {
        direct_codes[char_value(c)] = code;
        direct_chars[direct_count++] = c;
    } else {
        far_entries[far_count] = {c, far_count, code};
        ++far_count;
    }
}

void index_tables(const encoding& enc)
{
    for (int i = 0; i < direct_count; ++i)
        direct_codes[char_value(direct_chars[i])] = 0;
    direct_count = 0;
    twins_in_force = enc.cp932;
    far_count = 0;
    // The pair line first, so that the single line overrides it; within a
    // line, later positions override earlier ones.
    const line_buffer& pairs = zenkaku_table[PAIR_LINE];
    for (int p = 0; p < pairs.length; ++p)
        set_code(pairs.text[p], pair_code(p));
    const line_buffer& singles = zenkaku_table[SINGLE_LINE];
    for (int p = 0; p < singles.length; ++p)
        set_code(singles.text[p], single_code(p));
    // Sort by character, the last set first, and keep that one of each.
    std::sort(far_entries, far_entries + far_count, [](const far_entry& a, const far_entry& b) {
        return a.c != b.c ? a.c < b.c : a.order > b.order;
    });
    int kept = 0;
    for (int i = 0; i < far_count; ++i)
        if (kept == 0 || far_entries[kept - 1].c != far_entries[i].c)
            far_entries[kept++] = far_entries[i];
    far_count = kept;
    index_joined_pairs();
}

std::uint16_t far_conversion_code(wchar_t c)
{
    const far_entry* begin = far_entries;
    const far_entry* end = far_entries + far_count;
    const far_entry* found =
        std::lower_bound(begin, end, c, [](const far_entry& e, wchar_t value) { return e.c < value; });
    return found != end && found->c == c ? found->code : 0;
}

int replacement_of(std::uint16_t code, wchar_t out[2])
{
    if (code >= JOINED_CODE) {
        out[0] = hankaku_table[JOINED_LINE].text[code - JOINED_CODE];
        return 1;
    }
    if (code >= PAIR_CODE) {
        const wchar_t* pair = hankaku_table[PAIR_LINE].text + 2 * (code - PAIR_CODE);
        out[0] = pair[0];
        out[1] = pair[1];
        return 2;
    }
    out[0] = hankaku_table[SINGLE_LINE].text[code - SINGLE_CODE];
    return 1;
}

// Appends the replacement for code, or c itself when code is 0, to output
// at n; returns the new length.
static int append_replacement(std::uint16_t code, wchar_t c, wchar_t* output, int n)
{
    if (code == 0) {
        output[n++] = c;
        return n;
    }
    return n + replacement_of(code, output + n);
}

int convert_line_part(const wchar_t* input, int length, bool goes_on, wchar_t* output, int& taken)
{
    int n = 0;
    int i = 0;
    if (joined_count == 0) {
        for (; i < length; ++i)
            n = append_replacement(conversion_code(input[i]), input[i], output, n);
    } else {
        for (; i < length; ++i) {
            wchar_t c = input[i];
            if (begins_joined(c)) {
                if (i + 1 == length && goes_on)
                    break; // the next part may complete its pair
                std::uint16_t code = i + 1 < length ? joined_code(c, input[i + 1]) : 0;
                if (code != 0) {
                    n = append_replacement(code, c, output, n);
                    ++i;
                    continue;
                }
            }
            n = append_replacement(conversion_code(c), c, output, n);
        }
    }
    output[n] = 0;
    taken = i;
    return n;
}

int convert_line(const wchar_t* input, int length, wchar_t* output)
{
    int taken;
    return convert_line_part(input, length, false, output, taken);
}

bool same_char(wchar_t a, wchar_t b)
{
    wchar_t twins[2];
    int n = a == b ? 0 : table_twins(a, twins);
    return a == b || (n > 0 && twins[0] == b) || (n > 1 && twins[1] == b);
}

// The last position of c in line, or -1.
static int last_position(const line_buffer& line, wchar_t c)
{
    for (int p = line.length - 1; p >= 0; --p)
        if (same_char(line.text[p], c))
            return p;
    return -1;
}

int convert_line_plain(const wchar_t* input, int length, wchar_t* output)
{
    int n = 0;
    for (int i = 0; i < length; ++i) {
        wchar_t c = input[i];
        std::uint16_t code = i + 1 < length ? joined_code_plain(c, input[i + 1]) : 0;
        if (code != 0) {
            n = append_replacement(code, c, output, n);
            ++i;
            continue;
        }
        int p = last_position(zenkaku_table[SINGLE_LINE], c);
        if (p >= 0) {
            code = single_code(p);
        } else {
            p = last_position(zenkaku_table[PAIR_LINE], c);
            if (p >= 0)
                code = pair_code(p);
        }
        n = append_replacement(code, c, output, n);
    }
    output[n] = 0;
    return n;
}
