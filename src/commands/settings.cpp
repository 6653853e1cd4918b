// ZENFOLD_LINE_ENDS, ZENFOLD_ENCODING and ZENFOLD_KERNEL.
#include "settings.h"

#include <cstdlib>
#include <cstring>

#include "messages.h"

line_ends_setting read_line_ends_setting()
{
    const char* value = std::getenv("ZENFOLD_LINE_ENDS");
    if (!value || !*value)
        return line_ends_setting::unset;
    if (std::strcmp(value, "keep") == 0)
        return line_ends_setting::keep;
    if (std::strcmp(value, "crlf") == 0)
        return line_ends_setting::crlf;
    say({"ZENFOLD_LINE_ENDS must be crlf or keep"});
    return line_ends_setting::bad;
}

const char* encoding_setting()
{
    const char* name = std::getenv("ZENFOLD_ENCODING");
    return name && *name ? name : nullptr;
}

void report_unknown_encoding_setting(const char* name)
{
    say({"unknown encoding \"", name, "\" in ZENFOLD_ENCODING"});
}

const char* kernel_setting() { return std::getenv("ZENFOLD_KERNEL"); }
