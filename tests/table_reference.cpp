// The plain reference conversion: each character looked up by searching
// the table lines from their ends.
#include "table_reference.h"

using namespace zenfold::detail;

bool same_char(const conversion_tables& t, wchar_t a, wchar_t b)
{
    wchar_t twins[2];
    int n = a == b ? 0 : table_twins(t, a, twins);
    return a == b || (n > 0 && twins[0] == b) || (n > 1 && twins[1] == b);
}

// The last position of c in line, or -1.
static int last_position(const conversion_tables& t, const line_buffer& line, wchar_t c)
{
    for (int p = line.length - 1; p >= 0; --p)
        if (same_char(t, line.text[p], c))
            return p;
    return -1;
}

std::uint16_t joined_code_plain(const conversion_tables& t, wchar_t first, wchar_t second)
{
    const line_buffer& line = t.zenkaku[JOINED_LINE];
    for (int p = line.length / 2 - 1; p >= 0; --p)
        if (same_char(t, line.text[2 * p], first) && same_char(t, line.text[2 * p + 1], second))
            return p < t.hankaku[JOINED_LINE].length ? (std::uint16_t)(JOINED_CODE + p) : 0;
    return 0;
}

int convert_line_plain(const conversion_tables& t, const wchar_t* input, int length, wchar_t* output)
{
    int n = 0;
    for (int i = 0; i < length; ++i) {
        wchar_t c = input[i];
        std::uint16_t code = i + 1 < length ? joined_code_plain(t, c, input[i + 1]) : 0;
        if (code == 0) {
            int p = last_position(t, t.zenkaku[SINGLE_LINE], c);
            if (p >= 0) {
                code = p < t.hankaku[SINGLE_LINE].length ? (std::uint16_t)(SINGLE_CODE + p) : 0;
            } else if ((p = last_position(t, t.zenkaku[PAIR_LINE], c)) >= 0) {
                code = 2 * p + 1 < t.hankaku[PAIR_LINE].length ? (std::uint16_t)(PAIR_CODE + p) : 0;
            }
        } else {
            ++i; // the pair's second is taken too
        }
        if (code == 0)
            output[n++] = c;
        else
            n += replacement_of(t, code, output + n);
    }
    output[n] = 0;
    return n;
}

conversion_tables& test_tables()
{
    static conversion_tables* tables = new conversion_tables{};
    return *tables;
}
