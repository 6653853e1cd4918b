// What each character becomes, for code-unit text (unit_convert.h): the
// tables built from a set read in UTF-8, whose characters are code points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables.h"

namespace zenfold::detail {

// A code's replacement as code points: count 1 (second 0) or 2; for code
// 0, count 1: the character itself.
struct unit_entry {
    std::uint32_t first, second, count;
};

// What a character below DIRECT_LIMIT becomes, in 32 bits: the first
// code point it becomes (itself where it stays) in the low 21, and in the
// top byte UNIT_GROWS where it becomes two code points, the unit classes
// of what it becomes, UNIT_JOINS where it begins a joined pair and
// UNIT_SECOND where it ends one (what a character that begins one becomes
// depends on the next). A character above DIRECT_LIMIT is UNIT_SLOW (it
// is looked up by the set's own index) and may end a pair.
inline constexpr std::uint32_t UNIT_FIRST = 0x1fffff;
inline constexpr std::uint32_t UNIT_GROWS = 1u << 24;
inline constexpr std::uint32_t UNIT_ABOVE_7F = 2u << 24, UNIT_ABOVE_FF = 4u << 24, UNIT_ABOVE_FFFF = 8u << 24;
inline constexpr std::uint32_t UNIT_SLOW = 1u << 29;
inline constexpr std::uint32_t UNIT_SECOND = 1u << 30;
inline constexpr std::uint32_t UNIT_JOINS = 1u << 31;

// Each code's entry (24 KiB) and each character's outcome (256 KiB, of
// which a text's characters use little), beside the set's own index.
struct unit_tables {
    unit_entry entries[CODE_LIMIT];
    std::uint32_t outcome[DIRECT_LIMIT];
    bool grows;         // some character becomes two code points
    std::uint32_t most; // unit_measure::most of every replacement together
};

// Builds u for the indexed tables t. Returns false when a replacement
// in t is no character (a byte that does not decode): such sets have no
// code-unit form.
bool prepare_unit_tables(const conversion_tables& t, unit_tables& u);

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
