// The line feed counts against a plain reading byte by byte: every length
// and start around the word and the vector step, bytes one bit off a line
// feed beside it, and runs long enough that a vector count's byte sums
// would overflow were they not added up in time.
#include "line_count.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace zenfold::detail;

namespace {

std::vector<line_feed_count> counts()
{
    std::vector<line_feed_count> all = {line_feeds_plain, line_feeds_best()};
    if (line_feed_count avx2 = line_feeds_avx2())
        all.push_back(avx2);
    return all;
}

std::size_t counted(const std::vector<unsigned char>& text, std::size_t start, std::size_t n)
{
    return (std::size_t)std::count(text.begin() + (long)start, text.begin() + (long)(start + n), '\n');
}

TEST(line_count, every_length_and_start)
{
    // Line feeds among their neighbours: 0x0B, 0x09, 0x8A, 0x0A with bits
    // above, 0x00 and 0xFF.
    const unsigned char bytes[] = {'\n', '\n', 0x0b, 0x09, 0x8a, 0x4a, 0x00, 0xff, 'a'};
    std::mt19937 random(7);
    std::vector<unsigned char> text(400);
    for (unsigned char& b : text)
        b = bytes[random() % sizeof bytes];
    for (line_feed_count count : counts())
        for (std::size_t start = 0; start < 40; ++start)
            for (std::size_t n = 0; start + n <= text.size(); ++n)
                ASSERT_EQ(count(text.data() + start, n), counted(text, start, n)) << start << " " << n;
}

TEST(line_count, long_runs)
{
    for (unsigned char fill : {(unsigned char)'\n', (unsigned char)'a'}) {
        std::vector<unsigned char> text(100000, fill);
        for (std::size_t i = 0; i < text.size(); i += 997)
            text[i] = fill == '\n' ? 'a' : '\n';
        for (line_feed_count count : counts())
            for (std::size_t n : {8159u, 8160u, 8161u, 16320u, 100000u})
                EXPECT_EQ(count(text.data(), n), counted(text, 0, n)) << (int)fill << " " << n;
    }
}

} // namespace
