// Text as code units, as a Python str holds it: each unit (1, 2 or 4
// bytes) one code point. Converted by a set read in UTF-8, whose characters
// are code points, with the line loop's rules (a joined pair first, then
// the character's code), and line ends as they are: the result is that of
// converting the text's UTF-8 bytes with line ends kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables.h"
#include "unit_tables.h"

namespace zenfold::detail {

// The converted text's length in code points, and the least of 0x7F,
// 0xFF, 0xFFFF and 0x10FFFF that is at least its greatest code point.
struct unit_measure {
    std::size_t length = 0;
    std::uint32_t most = 0x7f;
};

// width and out_width are 1, 2 or 4.
unit_measure measure_units(const conversion_tables& t, const unit_tables& u, int width, const void* units,
                           std::size_t n);
// Writes the converted text to out, room for `room` units of out_width,
// and what it wrote to written. Returns false, having written no more than
// that room, when the text does not fit it or has a code point out_width
// cannot hold.
bool convert_units(const conversion_tables& t, const unit_tables& u, int width, const void* units, std::size_t n,
                   int out_width, void* out, std::size_t room, unit_measure& written);

// Room that holds the converted text, without measuring it: n, and one
// more for each unit that may become two (unit_room.cpp).
std::size_t unit_room(const unit_tables& u, int width, const void* units, std::size_t n);

} // namespace zenfold::detail
