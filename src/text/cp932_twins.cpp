// The table of CP932's characters of several byte forms.
#include "cp932_twins.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "encoding.h"

namespace zenfold::detail {

#include "cp932_twins.inc"

int cp932_twins(wchar_t c, wchar_t out[2])
{
    std::uint32_t value = char_value(c);
    if (value < 0x8100 || value > 0xffff)
        return 0;
    const auto* row = std::lower_bound(std::begin(TWINS), std::end(TWINS), value,
                                       [](const std::uint16_t (&r)[3], std::uint32_t v) { return r[0] < v; });
    if (row == std::end(TWINS) || (*row)[0] != value)
        return 0;
    int n = 0;
    for (int k = 1; k < 3 && (*row)[k] != 0; ++k)
        out[n++] = (wchar_t)(*row)[k];
    return n;
}

} // namespace zenfold::detail
