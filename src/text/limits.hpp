// Sizes and read statuses shared by the line reader, the tables and the driver.
#pragma once

namespace zenfold::detail {

// A line buffer holds at most LINE_CAPACITY - 1 characters and a terminating 0.
inline constexpr int LINE_CAPACITY = 1024;

// A converted line: every character may become two.
inline constexpr int OUTPUT_CAPACITY = 2 * (LINE_CAPACITY - 1) + 1;

// Statuses of read_line.
inline constexpr int READ_OK = 32;    // a line feed ended the line
inline constexpr int READ_FULL = 64;  // the buffer filled before a line feed; the line goes on
inline constexpr int READ_EOF = -1;   // the stream gave no further character

} // namespace zenfold::detail
