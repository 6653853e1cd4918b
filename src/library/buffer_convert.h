// Conversion into the caller's buffers: input taken a piece at a time, its
// output written into the caller's room, what has no room held for the
// next call.
#pragma once

#include <cstddef>
#include <string_view>

#include "library_state.h"

namespace zenfold::detail {

// The most input taken at once: what a converter holds for the next call
// is the output of one such piece (with the line loop, of the lines it
// ends).
inline constexpr std::size_t BUFFER_PIECE = 64 * 1024;

// Converts from [in, in + in_left) into [out, out + out_left), advancing
// both, as zenfold_convert_buffer: ZENFOLD_OK, ZENFOLD_ERROR_OUTPUT_FULL,
// or an error that ends the input (given again by every call until a
// reset), the output before it first written as far as it fits.
int convert_to_buffer(zenfold_converter& c, const char*& in, std::size_t& in_left, char*& out, std::size_t& out_left,
                      bool last);

// The length of the output of the whole input, as a new input (the
// converter is reset before and after); with an error, that of the output
// before it.
int measure_output(zenfold_converter& c, std::string_view input, std::size_t& n);

// Forgets what the last input left held.
void clear_held(zenfold_converter& c);

} // namespace zenfold::detail
