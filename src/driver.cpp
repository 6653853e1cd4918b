// zenfold: rewrites the characters of standard input by the conversion
// tables of "zenkaku.def" and "hankaku.def" and writes them to standard output.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "encoding.h"
#include "line_convert.h"
#include "locale_select.h"
#include "stream_convert.h"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"

static encoding text_encoding;
static text_input input;
static text_output output;

// Writes "zenfold: " and the parts to standard error as one line, cut
// short if it is very long.
static void say(std::initializer_list<const char*> parts)
{
    char line[512];
    std::size_t n = 0;
    auto add = [&](const char* part) {
        std::size_t length = std::strlen(part);
        if (length > sizeof line - 1 - n)
            length = sizeof line - 1 - n;
        std::memcpy(line + n, part, length);
        n += length;
    };
    add("zenfold: ");
    for (const char* part : parts)
        add(part);
    line[n++] = '\n';
    ssize_t ignored = write(STDERR_FILENO, line, n);
    (void)ignored;
}

// Reports a failed read or write ("read error: ..."). Returns the exit status 1.
static int report(const char* what, int error)
{
    say({what, ": ", std::strerror(error)});
    return 1;
}

// Takes ZENFOLD_LINE_ENDS (crlf, the default, or keep), ZENFOLD_TABLE_LINES
// (2, the default, or 3: the table lines read from each definition file)
// and the encoding: ZENFOLD_ENCODING's, else the locale's. Returns false
// after reporting a value it does not take.
static bool read_settings(bool& keep_line_ends, int& table_lines)
{
    const char* line_ends = std::getenv("ZENFOLD_LINE_ENDS");
    keep_line_ends = line_ends && std::strcmp(line_ends, "keep") == 0;
    if (line_ends && *line_ends && !keep_line_ends && std::strcmp(line_ends, "crlf") != 0) {
        say({"ZENFOLD_LINE_ENDS must be crlf or keep"});
        return false;
    }
    const char* lines = std::getenv("ZENFOLD_TABLE_LINES");
    table_lines = lines && std::strcmp(lines, "3") == 0 ? 3 : 2;
    if (lines && *lines && table_lines == 2 && std::strcmp(lines, "2") != 0) {
        say({"ZENFOLD_TABLE_LINES must be 2 or 3"});
        return false;
    }
    const char* name = std::getenv("ZENFOLD_ENCODING");
    if (!name || !*name)
        select_locale(text_encoding);
    else if (!encoding_for_codeset(name, text_encoding)) {
        say({"unknown encoding \"", name, "\" in ZENFOLD_ENCODING"});
        return false;
    }
    return true;
}

int main(int, char**)
{
    bool keep_line_ends;
    int table_lines;
    if (!read_settings(keep_line_ends, table_lines))
        return 2;
    load_table("zenkaku.def", zenkaku_table, text_encoding, table_lines);
    load_table("hankaku.def", hankaku_table, text_encoding, table_lines);
    index_tables();

    open_text_input(input, STDIN_FILENO, &text_encoding);
    open_text_output(output, STDOUT_FILENO);
    input.raw = keep_line_ends;
    output.raw = keep_line_ends;
    // ZENFOLD_KERNEL names the kernel to use (for tests and measurements);
    // a name this build or processor cannot run leaves the choice as it is.
    force_stream_kernel(std::getenv("ZENFOLD_KERNEL"));
    // A terminal gets each line as it is converted; everything else takes
    // the byte-level path where the encoding and tables allow it.
    bool by_stream = !output.is_terminal && prepare_stream_conversion(text_encoding, keep_line_ends);
    bool written = by_stream ? convert_stream(input, output) : convert_lines(input, output, text_encoding);
    if (!written || !flush_text_output(output))
        return report("write error", output.error);
    if (input.error != 0)
        return report("read error", input.error);
    return 0;
}
