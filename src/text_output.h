// Text-mode output over a file descriptor: every line feed is written as
// carriage return and line feed, unless the output is raw. To a terminal
// each line is written out at its line feed; to a regular file output is
// held in a buffer of 64 KiB, to anything else (pipes, sockets, devices) in
// one of 4096 bytes, written when it fills and by flush_text_output. A
// descriptor in non-blocking mode is waited for, not given up on.
//
// Output may also be compared, as it is written, with the bytes of a file
// (compare_fd): differs tells whether it has been found to differ so far.
// An output whose fd is -1 is only compared, never written.
#pragma once

#include <cstddef>

inline constexpr std::size_t OUTPUT_BUFFER = 4096;
inline constexpr std::size_t FILE_OUTPUT_BUFFER = 64 * 1024;
// Slack after the output buffer: a copy of a few bytes into it may move
// sixteen at once, writing past what it keeps.
inline constexpr std::size_t COPY_SLACK = 16;

struct text_output {
    int fd = -1;
    bool is_terminal = false;
    bool raw = false;  // line feeds are written as they are
    int error = 0; // errno of the failed write, 0 if none; once set, nothing more is written
    std::size_t capacity = OUTPUT_BUFFER; // bytes held before they are written
    std::size_t length = 0;
    int compare_fd = -1;       // the file compared with, read by position; -1 for none
    long long compared = 0;    // bytes compared so far
    bool differs = false;      // a compared byte differed, or the file could not be read
    unsigned char buf[FILE_OUTPUT_BUFFER + COPY_SLACK];
};

// Writes to fd, which stays open; text mode, not raw, compared with nothing.
void open_text_output(text_output& out, int fd);

// Each returns false once a write has failed.
bool write_text(text_output& out, const unsigned char* bytes, std::size_t n);
// Writes bytes as they are, line feeds included, writing the buffer out
// each time it fills (also to a terminal).
bool write_bytes(text_output& out, const unsigned char* bytes, std::size_t n);
bool flush_text_output(text_output& out);

// After the last flush: true when the output written differs from the
// whole of the compared file (a byte differs, or either is longer).
bool output_differs(text_output& out);
