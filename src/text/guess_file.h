// The encoding guess of an input: reading what it looks at.
#pragma once

#include <cstddef>

#include "encoding_guess.h"
#include "text_input.h"

namespace zenfold::detail {

// The bytes a guess looks at in a stream: its first 64 KiB. A regular file
// is read whole.
inline constexpr std::size_t GUESS_BYTES = INPUT_BUFFER;

// Reads in's first bytes, up to GUESS_BYTES, into its buffer, where they
// stay to be converted: buf[pos..end). Decodes nothing.
void read_guess_window(text_input& in);

// Counts the rest of the regular file fd from its offset, to its end
// (end_guess_input), leaving the offset as it is. A file that is valid
// UTF-8 throughout with a character of three or four bytes has only that
// reading, `high` and utf8_long counted: no other is needed. One of more
// than 256 KiB that is not UTF-8 and is valid Shift_JIS or valid EUC-JP,
// not both, where the counts before it leave that reading valid, has
// `high`, its first bytes and one invalid byte in each other reading
// counted: the guess takes it in that encoding in any locale (unless more
// files, counted after it, leave no reading valid). Returns false with
// errno set when a read fails.
bool count_guess_file(int fd, guess_counts& counts);

} // namespace zenfold::detail
