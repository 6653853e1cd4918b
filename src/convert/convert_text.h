// What every driver does with the core: load a table set, choose the way
// through (byte-level stream or line by line) and convert one input to one
// output.
#pragma once

#include "encoding.h"
#include "text_input.h"
#include "text_output.h"

// Loads the first table_lines lines (2 or 3) of zenkaku.def and
// hankaku.def from folder (the working directory for an empty one),
// decoded by enc, builds their index, and prepares the conversion for enc
// with the line-end setting. Missing files give empty tables. Returns false
// when folder's name is too long to use.
bool load_table_set(const char* folder, const encoding& enc, bool keep_line_ends, int table_lines);

// Converts the rest of in to out (whose raw flags this sets) by the loaded
// set: line by line to a terminal, else by the byte-level path where the
// encoding and tables allow it. In text mode the output closes with its
// line ends. Returns false once a write has failed; out's buffer is left
// for the caller to flush.
bool convert_text(text_input& in, text_output& out);
