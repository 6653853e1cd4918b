// Conversion into the caller's buffers.
//
// Input is given to the conversion BUFFER_PIECE bytes at most at a time;
// the sink writes its output into the caller's room, and what has no room
// into the converter's held bytes, which the next call writes first. No
// more input is taken while any is held, so what is held is the output of
// one piece at most, and a conversion's error comes out only once the
// output before it has: until then the call says the room is full.
#include "buffer_convert.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "converter.h"

namespace zenfold::detail {

// The sink: into the room as far as it goes, the rest held.
static int into_room(void* context, const unsigned char* bytes, std::size_t n)
{
    auto& h = *static_cast<held_output*>(context);
    std::size_t now = std::min(n, h.room_left);
    if (now != 0) {
        std::memcpy(h.room, bytes, now);
        h.room += now;
        h.room_left -= now;
    }
    if (now == n)
        return 0;
    try {
        h.bytes.append(reinterpret_cast<const char*>(bytes) + now, n - now);
        return 0;
    } catch (const std::bad_alloc&) {
        h.out_of_memory = true;
        return ENOMEM;
    }
}

// Writes what is held into the room; whether all of it is written.
static bool write_held(held_output& h)
{
    std::size_t now = std::min(h.bytes.size() - h.written, h.room_left);
    if (now != 0) {
        std::memcpy(h.room, h.bytes.data() + h.written, now);
        h.room += now;
        h.room_left -= now;
        h.written += now;
    }
    if (h.written < h.bytes.size())
        return false;
    h.bytes.clear();
    h.written = 0;
    return true;
}

// The next piece of [in, in + in_left), taken whole; its output into the room.
static int take_piece(zenfold_converter& c, const char*& in, std::size_t& in_left, bool last)
{
    std::size_t n = std::min(in_left, BUFFER_PIECE);
    bool more = !last || n < in_left;
    int e = convert_input(c, {in, n}, more, into_room, &c.held);
    in += n;
    in_left -= n;
    if (c.held.out_of_memory)
        e = ZENFOLD_ERROR_MEMORY;
    return e;
}

// With the room in c.held: what is held first, then input while there is
// some and nothing is held.
static int convert_held(zenfold_converter& c, const char*& in, std::size_t& in_left, bool last)
{
    held_output& h = c.held;
    if (!write_held(h))
        return ZENFOLD_ERROR_OUTPUT_FULL;
    if (h.error != ZENFOLD_OK)
        return h.error;
    while (in_left != 0 || (last && !c.finished)) {
        if (c.finished)
            return ZENFOLD_ERROR_FINISHED; // input after the last, none of it taken
        int e = take_piece(c, in, in_left, last);
        if (e != ZENFOLD_OK)
            h.error = e;
        if (!write_held(h))
            return ZENFOLD_ERROR_OUTPUT_FULL;
        if (e != ZENFOLD_OK)
            return e;
    }
    return ZENFOLD_OK;
}

int convert_to_buffer(zenfold_converter& c, const char*& in, std::size_t& in_left, char*& out, std::size_t& out_left,
                      bool last)
{
    held_output& h = c.held;
    h.room = out;
    h.room_left = out_left;
    int e = convert_held(c, in, in_left, last);
    out = h.room;
    out_left = h.room_left;
    h.room = nullptr;
    h.room_left = 0;
    return e;
}

// The sink of a measure: counts.
static int count(void* context, const unsigned char*, std::size_t n)
{
    *static_cast<std::size_t*>(context) += n;
    return 0;
}

int measure_output(zenfold_converter& c, std::string_view input, std::size_t& n)
{
    n = 0;
    reset_converter(c);
    clear_held(c);
    int e = ZENFOLD_OK;
    std::size_t at = 0;
    do {
        std::size_t piece = std::min(input.size() - at, BUFFER_PIECE);
        e = convert_input(c, input.substr(at, piece), at + piece < input.size(), count, &n);
        at += piece;
    } while (e == ZENFOLD_OK && at < input.size());
    reset_converter(c);
    return e;
}

void clear_held(zenfold_converter& c)
{
    held_output& h = c.held;
    h.bytes.clear();
    h.written = 0;
    h.error = ZENFOLD_OK;
    h.out_of_memory = false;
}

} // namespace zenfold::detail
