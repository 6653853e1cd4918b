// read_line: one line of a text-mode stream into a fixed buffer.
#include "line_reader.h"

namespace zenfold::detail {

int read_line(text_input& stream, wchar_t* buffer, int capacity, int& length)
{
    int count = 0;
    int status = READ_FULL;
    while (count < capacity - 1) {
        int c = read_char(stream);
        if (c == TEXT_END) {
            status = READ_EOF;
            break;
        }
        if (c == L'\n') {
            status = READ_OK;
            break;
        }
        buffer[count++] = (wchar_t)c;
    }
    buffer[count] = 0;
    length = count;
    return status;
}

} // namespace zenfold::detail
