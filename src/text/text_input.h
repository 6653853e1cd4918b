// Text-mode input over a file descriptor, or from memory: carriage return and line feed
// become one line feed, the end-of-file mark 0x1A ends the input, and the
// bytes are decoded into wide characters by an encoding. Raw input skips
// the first two rules: its bytes are decoded as they were read. A
// descriptor in non-blocking mode is waited for, not given up on.
#pragma once

#include <cstddef>

#include "encoding.h"

namespace zenfold::detail {

inline constexpr std::size_t INPUT_BUFFER = 64 * 1024;
inline constexpr int TEXT_END = -1;
inline constexpr unsigned char END_OF_FILE_MARK = 0x1a;

struct text_input {
    int fd = -1;
    const encoding* enc = nullptr;
    bool is_file = false;  // a regular file: only a 0x1A that is its last byte is dropped
    bool raw = false;      // no line-end or end-of-file-mark rules
    bool stopped = false;  // an end-of-file mark on a non-file, or a failed read: nothing more is read
    bool held = false;     // buf[end] is a CR or a file's 0x1A whose meaning waits for the next byte
    int error = 0;         // errno of the failed read, 0 if none
    std::size_t chunk = INPUT_BUFFER; // the most bytes one read() asks for
    // Input from memory (fd -1): the bytes [memory, memory + memory_left)
    // come next; with more_to_come their end is not the input's, and a
    // fill that finds none left sets waiting instead of ending the input.
    const unsigned char* memory = nullptr;
    std::size_t memory_left = 0;
    bool more_to_come = false;
    bool waiting = false;
    std::size_t pos = 0;   // buf[pos..end) are text-mode bytes not yet decoded
    std::size_t end = 0;
    unsigned char buf[INPUT_BUFFER + 16]; // 16 bytes more, which a copy may read past the text
};

// Reads fd, which stays open, decoding by enc; text mode, not raw.
void open_text_input(text_input& in, int fd, const encoding* enc);

// Reads from memory, as a regular file is read (only a 0x1A that is the
// last byte of the input is dropped): text mode, not raw. The bytes are
// given by give_text_input.
void open_memory_input(text_input& in, const encoding* enc);

// Gives a memory input its next n bytes at p, which must stay until they
// are read (memory_left is 0 again); more_to_come says whether more follow.
void give_text_input(text_input& in, const unsigned char* p, std::size_t n, bool more_to_come);

// Opens the named file read-only. Returns false when it cannot be opened.
bool open_text_file(text_input& in, const char* name, const encoding* enc);

void close_text_input(text_input& in);

// Reads more bytes after buf[pos..end), moving those to the front. Returns
// false when none came: at the end of the input, after an end-of-file mark
// or a failed read, or, with waiting set, when a memory input needs its
// next bytes first. A plain end is not remembered: the next call reads again.
bool fill_text_input(text_input& in);

int read_char_slow(text_input& in);

// The next wide character, or TEXT_END, left to be read again.
int peek_char(text_input& in);

// The next wide character, or TEXT_END at the end of the input or on failure.
inline int read_char(text_input& in)
{
    if (in.pos < in.end && in.buf[in.pos] < 0x80 && ascii_is_plain(*in.enc))
        return in.buf[in.pos++];
    return read_char_slow(in);
}

} // namespace zenfold::detail
