// Text-mode output over a file descriptor: every line feed is written as
// carriage return and line feed. To a terminal each line is written out at
// its line feed; to anything else output is held in a 4096-byte buffer,
// written when it fills and by flush_text_output.
#pragma once

#include <cstddef>
#include <cstring>

inline constexpr std::size_t OUTPUT_BUFFER = 4096;
// Bytes that may be read past the end of what append_bytes copies, and are
// written past the end of the output.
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

// write_bytes, with the common case of bytes that fit the buffer inline.
// Bytes from a buffer with COPY_SLACK readable bytes after them are copied
// sixteen at a time.
inline bool append_bytes(text_output& out, const unsigned char* bytes, std::size_t n)
{
    if (n < OUTPUT_BUFFER - out.length) {
        if (n <= COPY_SLACK)
            std::memcpy(out.buf + out.length, bytes, COPY_SLACK);
        else
            std::memcpy(out.buf + out.length, bytes, n);
        out.length += n;
        return true;
    }
    return write_bytes(out, bytes, n);
}
bool flush_text_output(text_output& out);
