// The line-by-line conversion loop: read a line, convert it, write it.
#pragma once

#include "encoding.h"
#include "limits.hpp"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"

namespace zenfold::detail {

// A line is read in parts of up to LINE_CAPACITY - 1 characters, after the
// one character that the part before may have left (see convert_line_part).
inline constexpr int PART_CAPACITY = LINE_CAPACITY + 1;

// The line loop's buffers (about 45 KiB), owned by the caller.
struct line_buffers {
    wchar_t input_line[PART_CAPACITY];
    wchar_t output_line[2 * PART_CAPACITY];
    unsigned char output_bytes[2 * PART_CAPACITY * MAX_CHAR_BYTES + 1];
    // false: the input's end is only a stop, text follows it (the last
    // line gets no line feed of its own, and nothing closes the output).
    bool close_output = true;
};

// Converts the rest of in to out line by line, each line followed by a line
// feed, and closes with one more line feed. To raw output, only a line that
// ended in a line feed gets one, and nothing closes the output. A line that
// holds a character enc cannot encode is written empty. Input from memory
// given in whole lines stops where they end (in.waiting), writing nothing
// more. Returns false once a write has failed.
bool convert_lines(line_buffers& b, const conversion_tables& t, text_input& in, text_output& out,
                   const encoding& enc);

} // namespace zenfold::detail
