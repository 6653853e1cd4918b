// The transcoder's results and what it is given besides the text: the
// types of transcode.h, apart so that the transcoder's own parts
// (transcode_state.h) take them without the calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zenfold::detail {

// What becomes of a character the output encoding cannot hold: the
// transcoding stops before it (nothing of it written), or the replacement
// is written in its place, or "&#N;" with N its code point in decimal.
enum class unmappable_action { stop, replace, html };

// The first character the output could not hold, and how many there were
// (under replace and html all; under stop the one it stopped at): its code
// point, its line (1 for the first; a line ends with a line feed) and
// column (1 for a line's first character) in the text given.
struct unmappable_found {
    std::uint64_t count = 0;
    char32_t code_point = 0;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

// Takes each block of output: 0, or an errno value that stops the
// transcoding (transcode_end::write_failed).
using transcode_sink = int (*)(void* context, const unsigned char* bytes, std::size_t n);

enum class transcode_end { done, write_failed, unmappable, invalid };

// Where a byte that is no character in the input stopped the text: its
// offset from the text's start, and its line (1 for the first).
struct invalid_place {
    std::uint64_t offset = 0;
    std::uint64_t line = 0;
};

} // namespace zenfold::detail
