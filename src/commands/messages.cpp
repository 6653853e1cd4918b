// One-line messages on standard error.
#include "messages.h"

#include <cstring>
#include <unistd.h>

static const char* program_name = "zenfold";

void set_program_name(const char* name) { program_name = name; }

void say(std::initializer_list<const char*> parts)
{
    char line[1024];
    std::size_t n = 0;
    auto add = [&](const char* part) {
        std::size_t length = std::strlen(part);
        if (length > sizeof line - 1 - n)
            length = sizeof line - 1 - n;
        std::memcpy(line + n, part, length);
        n += length;
    };
    add(program_name);
    add(": ");
    for (const char* part : parts)
        add(part);
    line[n++] = '\n';
    ssize_t ignored = write(STDERR_FILENO, line, n);
    (void)ignored;
}
