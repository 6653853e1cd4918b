// The plain count of line feeds, eight bytes at a time, and the choice of
// count.
#include "line_count.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace zenfold::detail {

static constexpr std::uint64_t LOW7 = 0x7f7f7f7f7f7f7f7fu;
static constexpr std::uint64_t LINE_FEEDS = 0x0a0a0a0a0a0a0a0au;

// The line feeds of one word: a byte is zero after the xor exactly when it
// was one, and adding 0x7F to its low seven bits, or'd with the byte,
// leaves its top bit clear only then (no carry crosses into the next byte).
static unsigned word_line_feeds(std::uint64_t word)
{
    std::uint64_t x = word ^ LINE_FEEDS;
    std::uint64_t nonzero = ((x & LOW7) + LOW7) | x;
    return (unsigned)std::popcount(~nonzero & ~LOW7);
}

std::size_t line_feeds_plain(const unsigned char* p, std::size_t n)
{
    std::size_t count = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        count += word_line_feeds(word);
    }
    for (; i < n; ++i)
        count += p[i] == '\n';
    return count;
}

line_feed_count line_feeds_best()
{
    line_feed_count avx2 = line_feeds_avx2();
    return avx2 ? avx2 : line_feeds_plain;
}

} // namespace zenfold::detail
