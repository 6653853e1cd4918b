// Reading one line of wide characters from a text-mode stream.
#pragma once

#include "limits.hpp"
#include "text_input.h"

namespace zenfold::detail {

// Reads characters into buffer until a line feed (consumed, not stored:
// READ_OK), until capacity - 1 characters are stored (the next character is
// left unread: READ_FULL), or until the stream ends or fails (READ_EOF; the
// characters read before stay). Stores a terminating 0 after the text and
// its length, the 0 characters inside it included, in length.
int read_line(text_input& stream, wchar_t* buffer, int capacity, int& length);

} // namespace zenfold::detail
