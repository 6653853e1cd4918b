// The conversion of a line done by searching the table lines, as plain as
// it can be: the reference that the index and convert_line are tested against.
#pragma once

#include <cstdint>

#include "tables.h"

// Whether a and b are one character: equal, or twins (table_twins).
bool same_char(const zenfold::detail::conversion_tables& t, wchar_t a, wchar_t b);

// The code of the joined pair first, second found by searching the joined line.
std::uint16_t joined_code_plain(const zenfold::detail::conversion_tables& t, wchar_t first, wchar_t second);

// convert_line by searching the lines.
int convert_line_plain(const zenfold::detail::conversion_tables& t, const wchar_t* input, int length, wchar_t* output);

// The tables the tests load and convert by, one set at a time.
zenfold::detail::conversion_tables& test_tables();
