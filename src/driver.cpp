// zenfold: rewrites the characters of standard input by the conversion
// tables of "zenkaku.def" and "hankaku.def" and writes them to standard output.
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "encoding.h"
#include "limits.hpp"
#include "line_reader.h"
#include "locale_select.h"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"

static encoding text_encoding;
static text_input input;
static text_output output;
static wchar_t input_line[LINE_CAPACITY];
static wchar_t output_line[OUTPUT_CAPACITY];
static unsigned char output_bytes[OUTPUT_CAPACITY * MAX_CHAR_BYTES + 1];

// Encodes length characters of line into output_bytes. Returns the byte
// count, or 0 when a character cannot be encoded: such a line is left out.
static std::size_t encode_line(const wchar_t* line, int length)
{
    std::size_t n = 0;
    for (int i = 0; i < length; ++i) {
        int bytes = encode_char(text_encoding, line[i], output_bytes + n);
        if (bytes < 0)
            return 0;
        n += (std::size_t)bytes;
    }
    return n;
}

static int report(const char* what, int error)
{
    const char* message = std::strerror(error);
    char line[256];
    std::size_t n = 0;
    for (const char* part : {"zenfold: ", what, ": ", message, "\n"}) {
        std::size_t length = std::strlen(part);
        if (length > sizeof line - n)
            length = sizeof line - n;
        std::memcpy(line + n, part, length);
        n += length;
    }
    ssize_t ignored = write(STDERR_FILENO, line, n);
    (void)ignored;
    return 1;
}

int main(int, char**)
{
    select_locale(text_encoding);
    load_table("zenkaku.def", zenkaku_table, text_encoding);
    load_table("hankaku.def", hankaku_table, text_encoding);
    index_tables();

    open_text_input(input, STDIN_FILENO, &text_encoding);
    open_text_output(output, STDOUT_FILENO);
    int status = 1;
    while (status != READ_EOF) {
        int length;
        status = read_line(input, input_line, LINE_CAPACITY, length);
        int converted = convert_line(input_line, length, output_line);
        std::size_t n = encode_line(output_line, converted);
        if (status != READ_FULL)
            output_bytes[n++] = '\n';
        if (!write_text(output, output_bytes, n))
            return report("write error", output.error);
    }
    static const unsigned char closing_line_end[1] = {'\n'};
    if (!write_text(output, closing_line_end, 1) || !flush_text_output(output))
        return report("write error", output.error);
    if (input.error != 0)
        return report("read error", input.error);
    return 0;
}
