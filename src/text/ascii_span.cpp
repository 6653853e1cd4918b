// The plain count of the bytes below 0x80 that begin a text, eight at a
// time, and the choice of count.
#include "ascii_span.h"

#include <cstdint>
#include <cstring>

namespace zenfold::detail {

std::size_t ascii_span_plain(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        if ((word & 0x8080808080808080u) != 0)
            break;
    }
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

ascii_span_count ascii_span_best()
{
    ascii_span_count avx2 = ascii_span_avx2();
    return avx2 ? avx2 : ascii_span_plain;
}

} // namespace zenfold::detail
