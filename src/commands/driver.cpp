// zenfold: rewrites the characters of standard input by the conversion
// tables of "zenkaku.def" and "hankaku.def" and writes them to standard output.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "codeset_names.h"
#include "convert_text.h"
#include "encoding.h"
#include "locale_select.h"
#include "messages.h"
#include "settings.h"
#include "text_input.h"
#include "text_output.h"

using namespace zenfold::detail;

static encoding text_encoding;
static text_input input;
static text_output output;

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
    line_ends_setting line_ends = read_line_ends_setting();
    if (line_ends == line_ends_setting::bad)
        return false;
    keep_line_ends = line_ends == line_ends_setting::keep;
    const char* lines = std::getenv("ZENFOLD_TABLE_LINES");
    table_lines = lines && std::strcmp(lines, "3") == 0 ? 3 : 2;
    if (lines && *lines && table_lines == 2 && std::strcmp(lines, "2") != 0) {
        say({"ZENFOLD_TABLE_LINES must be 2 or 3"});
        return false;
    }
    const char* name = encoding_setting();
    if (!name)
        select_locale(text_encoding);
    else if (!encoding_for_codeset(name, text_encoding)) {
        report_unknown_encoding_setting(name);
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
    // A table file that cannot be read counts as far as it was read.
    std::shared_ptr<const conversion_tables> tables;
    load_table_set("", text_encoding, table_lines, tables);
    text_converter converter;
    prepare_converter(converter, tables, text_encoding, keep_line_ends, kernel_setting());

    open_text_input(input, STDIN_FILENO, &text_encoding);
    open_text_output(output, STDOUT_FILENO);
    if (!convert_text(converter, input, output) || !flush_text_output(output))
        return report("write error", output.error);
    if (input.error != 0)
        return report("read error", input.error);
    return 0;
}
