// What every driver does with the core: a table set, the way through
// (byte-level stream or line by line), and one input to one output.
#pragma once

#include <memory>

#include "encoding.h"
#include "line_convert.h"
#include "stream_convert.h"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"

namespace zenfold::detail {

// One conversion by one table set: the set (shared, only read), its
// encoding and line-end setting, and the state of the way through. Owned
// by its caller; any number may exist at once, each used by one thread at
// a time.
struct text_converter {
    std::shared_ptr<const conversion_tables> tables; // none: the text is copied as it is
    encoding enc;
    bool keep_line_ends = false;
    bool by_stream = false;                // the byte-level path takes the set
    std::unique_ptr<stream_conversion> stream;
    std::unique_ptr<line_buffers> lines;   // made when the line loop first runs
    // false: the end of the input given is only a stop, more text follows
    // it: in text mode no line ends close it.
    bool close_output = true;
};

// Loads the first table_lines lines (2 or 3) of zenkaku.def and
// hankaku.def from folder (the working directory for an empty one),
// decoded by enc, and builds their index into out. Missing files give empty
// tables. Returns 0, ENAMETOOLONG when folder's name is too long to use
// (out is left alone), or the errno of a file that cannot be opened or
// read (its lines then as far as read, as the commands use them). Throws
// std::bad_alloc.
int load_table_set(const char* folder, const encoding& enc, int table_lines,
                   std::shared_ptr<const conversion_tables>& out);

// Prepares c to convert by the indexed tables t, read in enc, with the
// line-end setting, by the named stream kernel (null or empty: the widest
// the processor runs). Throws std::bad_alloc.
void prepare_converter(text_converter& c, std::shared_ptr<const conversion_tables> t, const encoding& enc,
                       bool keep_line_ends, const char* kernel);

// Converts the rest of in to out (whose raw flags this sets) by c: line by
// line to a terminal, else by the byte-level path where the encoding and
// tables allow it; a converter with no tables writes the text as it is
// (where the conversion is done further on, by a transcoder's map). In text mode the output closes with its line ends.
// Input from memory that waits for more (in.waiting) is taken up by the
// next call; by the line loop it must come in whole lines. Returns false
// once a write has failed; out's buffer is left for the caller to flush.
bool convert_text(text_converter& c, text_input& in, text_output& out);

} // namespace zenfold::detail
