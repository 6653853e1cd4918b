// What each character becomes, for code-unit text (unit_convert.h): the
// tables built from a set read in UTF-8, whose characters are code points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables.h"
#include "unit_outcome.h"
#include "unit_runs.h"

namespace zenfold::detail {

// A code's replacement as code points: count 1 (second 0) or 2; for code
// 0, count 1: the character itself.
struct unit_entry {
    std::uint32_t first, second, count;
};

// Each code's entry (24 KiB) and each character's outcome (256 KiB, of
// which a text's characters use little), beside the set's own index.
struct unit_tables {
    unit_entry entries[CODE_LIMIT];
    std::uint32_t outcome[DIRECT_LIMIT];
    bool grows;         // some character becomes two code points
    std::uint32_t most; // unit_measure::most of every replacement together
    // The least and the greatest character that becomes two code points
    // (none: grow_low above grow_high), for a bound of the result's length.
    std::uint32_t grow_low, grow_high;
    // 2-byte units taken many at a step where they stay or shift (null:
    // each by the table walk).
    unit_ranges ranges;
    unit_runs runs;
};

// Builds u for the indexed tables t. Returns false when a replacement
// in t is no character (a byte that does not decode): such sets have no
// code-unit form.
bool prepare_unit_tables(const conversion_tables& t, unit_tables& u);

} // namespace zenfold::detail
