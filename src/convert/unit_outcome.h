// What a character of code-unit text becomes, in 32 bits: the outcomes of
// unit_tables.h, which the table walk and the vector runs both read.
#pragma once

#include <cstdint>

namespace zenfold::detail {

// What a character below DIRECT_LIMIT becomes, in 32 bits: the first
// code point it becomes (itself where it stays) in the low 21, and in the
// top byte UNIT_GROWS where it becomes two code points, the unit classes
// of what it becomes, UNIT_JOINS where it begins a joined pair and
// UNIT_SECOND where it ends one (what a character that begins one becomes
// depends on the next). A character above DIRECT_LIMIT is UNIT_SLOW (it
// is looked up by the set's own index) and may end a pair.
inline constexpr std::uint32_t UNIT_FIRST = 0x1fffff;
// Where a character becomes two, the place of the second in the set's
// short list of them (unit_ranges::seconds), 0 where it is not there.
inline constexpr int UNIT_SECOND_PLACE_SHIFT = 21;
inline constexpr std::uint32_t UNIT_SECOND_PLACES = 8;
inline constexpr std::uint32_t UNIT_GROWS = 1u << 24;
inline constexpr std::uint32_t UNIT_ABOVE_7F = 2u << 24, UNIT_ABOVE_FF = 4u << 24, UNIT_ABOVE_FFFF = 8u << 24;
inline constexpr std::uint32_t UNIT_SLOW = 1u << 29;
inline constexpr std::uint32_t UNIT_SECOND = 1u << 30;
inline constexpr std::uint32_t UNIT_JOINS = 1u << 31;

// The least of 0x7F, 0xFF, 0xFFFF and 0x10FFFF that holds code points of
// these unit classes.
inline std::uint32_t most_of(std::uint32_t classes)
{
    return classes & UNIT_ABOVE_FFFF ? 0x10ffff : classes & UNIT_ABOVE_FF ? 0xffff : classes & UNIT_ABOVE_7F ? 0xff : 0x7f;
}

// The unit classes of code point c.
inline std::uint32_t unit_classes(std::uint32_t c)
{
    return (c > 0x7f ? UNIT_ABOVE_7F : 0) | (c > 0xff ? UNIT_ABOVE_FF : 0) | (c > 0xffff ? UNIT_ABOVE_FFFF : 0);
}

} // namespace zenfold::detail
