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

// Writes "zenfold: WHAT: MESSAGE" to standard error. Returns the exit status 1.
static int report(const char* what, int error)
{
    char line[256];
    std::size_t n = 0;
    const char* message = std::strerror(error);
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
    // A terminal gets each line as it is converted; everything else takes
    // the byte-level path where the encoding and tables allow it.
    // ZENFOLD_KERNEL names the kernel to use (for tests and measurements);
    // a name this build or processor cannot run leaves the choice as it is.
    force_stream_kernel(std::getenv("ZENFOLD_KERNEL"));
    bool by_stream = !output.is_terminal && prepare_stream_conversion(text_encoding);
    bool written = by_stream ? convert_stream(input, output) : convert_lines(input, output, text_encoding);
    if (!written || !flush_text_output(output))
        return report("write error", output.error);
    if (input.error != 0)
        return report("read error", input.error);
    return 0;
}
