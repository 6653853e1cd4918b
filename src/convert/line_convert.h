// The line-by-line conversion loop: read a line, convert it, write it.
#pragma once

#include "encoding.h"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"

// Converts the rest of in to out line by line, each line followed by a line
// feed, and closes with one more line feed. To raw output, only a line that
// ended in a line feed gets one, and nothing closes the output. A line that
// holds a character enc cannot encode is written empty. Returns false once
// a write has failed.
bool convert_lines(const conversion_tables& t, text_input& in, text_output& out, const encoding& enc);
