// One input of zenfold-with read raw and given on in pieces.
#include "with_pieces.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "messages.h"
#include "with_transcode.h"

using namespace zenfold::detail;

// Gives the rest of in, read raw a buffer at a time, to take(bytes, n,
// more), the last piece with more false, while take returns
// piece_end::done; with mark_ends, a 0x1A is the input's end.
template <typename Take>
static piece_end read_pieces(text_input& in, bool mark_ends, Take take)
{
    in.raw = true;
    do {
        const unsigned char* bytes = in.buf + in.pos;
        std::size_t n = in.end - in.pos;
        in.pos = in.end;
        const void* mark = mark_ends && n > 0 ? std::memchr(bytes, END_OF_FILE_MARK, n) : nullptr;
        if (mark)
            return take(bytes, (std::size_t)(static_cast<const unsigned char*>(mark) - bytes), false);
        piece_end e = take(bytes, n, true);
        if (e != piece_end::done)
            return e;
    } while (fill_text_input(in));
    return take(nullptr, 0, false);
}

static piece_end convert_input_only(text_converter& c, piece_conversion& pieces, text_input& in, text_output& out)
{
    if (pieces.action == invalid_action::pass)
        return convert_text(c, in, out) ? piece_end::done : piece_end::write_failed;
    start_pieces(pieces, c);
    return read_pieces(in, !c.keep_line_ends && !in.is_file, [&](const unsigned char* bytes, std::size_t n, bool more) {
        return convert_pieces(c, pieces, out, bytes, n, more);
    });
}

piece_end convert_input_text(text_converter& c, piece_conversion& pieces, text_input& in, text_output& out)
{
    // Nothing found yet in this input, whatever an earlier one stopped at.
    pieces.found = {};
    pieces.stopped = false;
    begin_transcoding(out);
    piece_end end = convert_input_only(c, pieces, in, out);
    transcode_end output = end_transcoding(out);
    if (output == transcode_end::unmappable)
        return piece_end::unmappable;
    if (output == transcode_end::invalid) { // converting on the way, which stops itself
        invalid_place place = invalid_on_the_way();
        pieces.found = {1, place.offset, place.line};
        pieces.stopped = true;
        return piece_end::invalid;
    }
    return end == piece_end::done && output == transcode_end::write_failed ? piece_end::write_failed : end;
}

bool pass_raw_input(piece_conversion& pieces, text_input& in, text_output& out)
{
    // The raw bytes through a text-mode input from memory, as a file reads:
    // a 0x1A that ends a stream is found here first.
    text_input& text = pieces.in;
    open_memory_input(text, in.enc);
    text.raw = out.raw;
    piece_end end = read_pieces(in, !out.raw && !in.is_file, [&](const unsigned char* bytes, std::size_t n, bool more) {
        give_text_input(text, bytes, n, more);
        while (fill_text_input(text)) {
            if (!write_text(out, text.buf + text.pos, text.end - text.pos))
                return piece_end::write_failed;
            text.pos = text.end;
        }
        return piece_end::done;
    });
    return end == piece_end::done;
}

bool pass_input(const char* name, piece_conversion& pieces, text_input& in, text_output& out, bool keep_line_ends)
{
    out.raw = keep_line_ends;
    if (in.raw != keep_line_ends) { // read raw for --invalid: text mode's rules still to apply
        if (!pass_raw_input(pieces, in, out))
            return false;
    } else {
        do {
            if (!write_text(out, in.buf + in.pos, in.end - in.pos))
                return false;
            in.pos = in.end;
        } while (fill_text_input(in));
    }
    if (in.error != 0)
        say({name, ": ", std::strerror(in.error)});
    return true;
}

void report_invalid(const char* name, const piece_conversion& pieces, const char* shown)
{
    char where[64];
    std::snprintf(where, sizeof where, "line %" PRIu64 ", byte %" PRIu64, pieces.found.first_line,
                  pieces.found.first_offset);
    say({name, ": ", where, ": invalid ", shown});
}
