// How many line feeds bytes hold: a plain count a word at a time, and one
// of 32 bytes a step with AVX2, chosen at run time where the processor has
// it. The reading for invalid input counts the lines before the first
// invalid sequence this way.
#pragma once

#include <cstddef>

namespace zenfold::detail {

// The count of 0x0A bytes among the n bytes at p.
using line_feed_count = std::size_t (*)(const unsigned char* p, std::size_t n);

std::size_t line_feeds_plain(const unsigned char* p, std::size_t n);
// The AVX2 count, or null where this build or processor has none.
line_feed_count line_feeds_avx2();
// The best count this processor runs.
line_feed_count line_feeds_best();

} // namespace zenfold::detail
