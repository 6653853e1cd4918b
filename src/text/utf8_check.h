// Whether bytes are valid UTF-8: a plain check byte by byte, and one of 32
// bytes a step with AVX2, chosen at run time where the processor has it.
#pragma once

#include <cstddef>

namespace zenfold::detail {

inline constexpr std::size_t UTF8_BLOCK = 32;

// Checks the n bytes at p, n a multiple of UTF8_BLOCK, that follow the
// UTF8_BLOCK bytes at before: the bytes right before p in memory, or zeros
// at the start of the input. Returns false at an
// invalid sequence; a character cut at p + n is left for the bytes that
// follow. Sets high when a byte is above 0x7F.
using utf8_blocks_check = bool (*)(const unsigned char* p, std::size_t n, const unsigned char* before, bool& high);
bool utf8_blocks_plain(const unsigned char* p, std::size_t n, const unsigned char* before, bool& high);
// The AVX2 check, or null where this build or processor has none.
utf8_blocks_check utf8_blocks_avx2();
// The best check this processor runs.
utf8_blocks_check utf8_blocks_best();

// Checks the last n bytes of an input (n < UTF8_BLOCK, possibly 0), after
// the UTF8_BLOCK bytes at before, as above: a character cut at the very end
// is no fault here either. Sets high as above.
bool utf8_tail_valid(const unsigned char* p, std::size_t n, const unsigned char* before, bool& high);

// How many of the last bytes before end (three readable) begin a character
// that they do not finish: 0 to 3.
std::size_t utf8_unfinished(const unsigned char* end);

// Checks the n bytes at p whole, by check's blocks and then the tail.
bool utf8_valid(const unsigned char* p, std::size_t n, utf8_blocks_check check, bool& high);

} // namespace zenfold::detail
