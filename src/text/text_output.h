// Text-mode output over a file descriptor: every line feed is written as
// carriage return and line feed, unless the output is raw. To a terminal
// each line is written out at its line feed; to a regular file output is
// held in a buffer of 64 KiB, to anything else (pipes, sockets, devices) in
// one of 4096 bytes, written when it fills and by flush_text_output. A
// descriptor in non-blocking mode is waited for, not given up on.
//
// Each block is written out through the output's sink, by default
// write_to_fd; a caller may set one of its own, which is given every block
// in turn (and may keep what it needs in sink_context).
#pragma once

#include <cstddef>

namespace zenfold::detail {

inline constexpr std::size_t OUTPUT_BUFFER = 4096;
inline constexpr std::size_t FILE_OUTPUT_BUFFER = 64 * 1024;
// Slack after the output buffer: a copy of a few bytes into it may move
// sixteen at once, writing past what it keeps.
inline constexpr std::size_t COPY_SLACK = 16;

struct text_output;

// Takes the block [block, block + n) of out's output. Returns 0, or the
// errno of a failure, after which nothing more is written.
using output_sink = int (*)(const text_output& out, const unsigned char* block, std::size_t n);

// The sink an output starts with: writes the block to out.fd; an output
// whose fd is -1 writes nothing.
int write_to_fd(const text_output& out, const unsigned char* block, std::size_t n);

struct text_output {
    int fd = -1;
    bool is_terminal = false;
    bool raw = false;  // line feeds are written as they are
    int error = 0; // errno of the failed write, 0 if none; once set, nothing more is written
    std::size_t capacity = OUTPUT_BUFFER; // bytes held before they are written
    std::size_t length = 0;
    output_sink sink = write_to_fd; // takes each block written out
    void* sink_context = nullptr;   // the sink's own, when it is not write_to_fd
    unsigned char buf[FILE_OUTPUT_BUFFER + COPY_SLACK];
};

// Writes to fd, which stays open, through write_to_fd; text mode, not raw.
void open_text_output(text_output& out, int fd);

// Each returns false once a write has failed.
bool write_text(text_output& out, const unsigned char* bytes, std::size_t n);
// Writes bytes as they are, line feeds included, writing the buffer out
// each time it fills (also to a terminal).
bool write_bytes(text_output& out, const unsigned char* bytes, std::size_t n);
bool flush_text_output(text_output& out);

} // namespace zenfold::detail
