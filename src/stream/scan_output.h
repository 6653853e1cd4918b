// How the stream scans write: through a cursor into the output buffer.
#pragma once

#include <cstddef>
#include <cstring>

#include "scan_tables.h"
#include "text_output.h"

namespace zenfold::detail {

// The outcome of converting what a buffer holds.
enum class scan_end { done, cut, write_failed };

// Appends to out's buffer through a pointer that a scan keeps in a
// register: a cursor is never passed on, and out.length is brought up to
// date whenever the buffer is written out, and by sync().
struct output_cursor {
    text_output& out;
    unsigned char* at;

    explicit output_cursor(text_output& o) : out(o), at(o.buf + o.length) {}

    // Bytes from a buffer with COPY_SLACK readable bytes after them.
    bool put(const unsigned char* bytes, std::size_t n)
    {
        if (n < (std::size_t)(out.buf + out.capacity - at)) {
            if (n <= COPY_SLACK)
                std::memcpy(at, bytes, COPY_SLACK);
            else
                std::memcpy(at, bytes, n);
            at += n;
            return true;
        }
        sync();
        bool ok = write_bytes(out, bytes, n);
        reload();
        return ok;
    }

    // Writes the run [run, s), then the entry for the character at s; run
    // moves past that character.
    bool put_entry(const unsigned char*& run, const unsigned char* s, const mark_entry& e)
    {
        bool ok = put(run, (std::size_t)(s - run)) && put(e.bytes, out_length(e));
        run = s + e.in_length;
        return ok;
    }

    void sync() { out.length = (std::size_t)(at - out.buf); }
    void reload() { at = out.buf + out.length; }
};

// Handles the character at s by decoding it: a joined pair that it begins
// with the character after it, a line feed, a character with a code, or one
// whose bytes hold a line feed to be written as CR LF is written after the
// run [run, s), and run moves past it; any other stays in the run. Returns
// how many bytes it took, 0 when the buffer [s, end) cuts it (or the
// character after one that begins a joined pair), or -1 when a write failed.
int take_char(const scan_tables& scan, output_cursor& o, const unsigned char*& run, const unsigned char* s, const unsigned char* end,
              bool at_end);

} // namespace zenfold::detail
