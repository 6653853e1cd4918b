// Text-mode output over a file descriptor: every line feed is written as
// carriage return and line feed. To a terminal each line is written out at
// its line feed; to anything else output is held in a 4096-byte buffer,
// written when it fills and by flush_text_output.
#pragma once

#include <cstddef>

inline constexpr std::size_t OUTPUT_BUFFER = 4096;
// Slack after the output buffer: a copy of a few bytes into it may move
// sixteen at once, writing past what it keeps.
inline constexpr std::size_t COPY_SLACK = 16;

struct text_output {
    int fd = -1;
    bool is_terminal = false;
    int error = 0; // errno of the failed write, 0 if none; once set, nothing more is written
    std::size_t length = 0;
    unsigned char buf[OUTPUT_BUFFER + COPY_SLACK];
};

void open_text_output(text_output& out, int fd);

// Each returns false once a write has failed.
bool write_text(text_output& out, const unsigned char* bytes, std::size_t n);
// Writes bytes as they are, line feeds included, writing the buffer out
// each time it fills (also to a terminal).
bool write_bytes(text_output& out, const unsigned char* bytes, std::size_t n);
bool flush_text_output(text_output& out);
