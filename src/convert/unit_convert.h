// Text as code units, as a Python str holds it: each unit (1, 2 or 4
// bytes) one code point. Converted by a set read in UTF-8, whose characters
// are code points, with the line loop's rules (a joined pair first, then
// the character's code), and line ends as they are: the result is that of
// converting the text's UTF-8 bytes with line ends kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables.h"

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
};

// Builds u for the indexed tables t. Returns false when a replacement
// in t is no character (a byte that does not decode): such sets have no
// code-unit form.
bool prepare_unit_tables(const conversion_tables& t, unit_tables& u);

// The converted text's length in code points, and the least of 0x7F,
// 0xFF, 0xFFFF and 0x10FFFF that is at least its greatest code point.
struct unit_measure {
    std::size_t length = 0;
    std::uint32_t most = 0x7f;
};

// width and out_width are 1, 2 or 4.
unit_measure measure_units(const conversion_tables& t, const unit_tables& u, int width, const void* units,
                           std::size_t n);
// Writes the converted text to out, room for out_n units of out_width.
// Returns false, having written no more than that room, when the text is
// not out_n code points or one does not fit out_width.
bool convert_units(const conversion_tables& t, const unit_tables& u, int width, const void* units, std::size_t n,
                   int out_width, void* out, std::size_t out_n);
