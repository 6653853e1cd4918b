// A converter over the core: made from a set, given its input in pieces,
// its output handed to a C sink.
#pragma once

#include <string_view>

#include "library_state.h"

namespace zenfold::detail {

// A new converter by tables with o's line ends and kernel, into *out.
// Returns ZENFOLD_OK, ZENFOLD_ERROR_ARGUMENT (no tables, a line-end
// setting or kernel not known or not run here) or ZENFOLD_ERROR_MEMORY.
int make_converter(const zenfold_tables* tables, const set_options& o, zenfold_converter** out);

// Converts the next piece of the input, or with more false the last,
// writing what is ready to sink. Returns ZENFOLD_OK,
// ZENFOLD_ERROR_FINISHED (input after the last piece, before a reset),
// ZENFOLD_ERROR_WRITE (errno the sink's value: from then on until a
// reset) or ZENFOLD_ERROR_MEMORY; throws nothing but a thread's
// cancellation.
int convert_input(zenfold_converter& c, std::string_view piece, bool more, zenfold_sink sink, void* context);

// Starts a new input, whatever the last one left.
void reset_converter(zenfold_converter& c);

} // namespace zenfold::detail
