// How many bytes below 0x80 a text begins with: a plain count a word at a
// time, and one of 32 bytes a step with AVX2, chosen at run time where the
// processor has it. The transcoder copies such runs as they are.
#pragma once

#include <cstddef>

namespace zenfold::detail {

// The count of bytes below 0x80 at the start of the n bytes at p.
using ascii_span_count = std::size_t (*)(const unsigned char* p, std::size_t n);

std::size_t ascii_span_plain(const unsigned char* p, std::size_t n);
// The AVX2 count, or null where this build or processor has none.
ascii_span_count ascii_span_avx2();
// The best count this processor runs.
ascii_span_count ascii_span_best();

} // namespace zenfold::detail
