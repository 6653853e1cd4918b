// Pieces of one input to the conversion. Under stop and replace each piece
// is read for invalid sequences first: the valid stretches between them go
// to the conversion, which is ended at each invalid sequence (nothing of
// the table's matches can reach across one) as the input would end there,
// but with nothing closing the output; then the replacement is written, or
// the conversion stops.
#include "piece_convert.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "invalid_scan.h"

namespace zenfold::detail {

std::string default_replacement(const encoding& enc)
{
    return enc.kind == encoding_kind::utf8 ? "\xEF\xBF\xBD" : "?";
}

void start_pieces(piece_conversion& p, text_converter& c)
{
    open_memory_input(p.in, &c.enc);
    p.line_rest.clear();
    p.held_n = 0;
    p.taken = 0;
    p.lines = 0;
    p.count_lines = line_feeds_best();
    p.end_mark_last = false;
    p.found = {};
    p.stopped = false;
    if (c.stream)
        restart_stream(*c.stream);
}

// Gives s to the conversion: on the line loop, whole lines only, the rest
// waiting for its line feed or the end. more: whether more follows.
static bool give(text_converter& c, piece_conversion& p, text_output& out, std::string_view s, bool more)
{
    if (c.by_stream && !out.is_terminal) {
        give_text_input(p.in, reinterpret_cast<const unsigned char*>(s.data()), s.size(), more);
        return convert_text(c, p.in, out);
    }
    std::size_t last = more ? s.rfind('\n') : s.size() - 1;
    if (more && last == std::string_view::npos) {
        p.line_rest.append(s);
        return true;
    }
    p.line_rest.append(s.substr(0, last + 1));
    give_text_input(p.in, reinterpret_cast<const unsigned char*>(p.line_rest.data()), p.line_rest.size(), more);
    bool ok = convert_text(c, p.in, out);
    p.line_rest.assign(s.substr(last + 1));
    return ok;
}

// Gives n valid bytes, counted.
static bool give_valid(text_converter& c, piece_conversion& p, text_output& out, const unsigned char* s,
                       std::size_t n)
{
    p.taken += n;
    p.lines += p.count_lines(s, n);
    p.end_mark_last = !c.keep_line_ends && s[n - 1] == END_OF_FILE_MARK;
    return give(c, p, out, {reinterpret_cast<const char*>(s), n}, true);
}

// Ends the conversion where an invalid sequence stops it, as the input
// would end there, with nothing closing the output, and starts it again.
// A text-mode 0x1A right before is no last byte: it is written, not dropped.
static bool end_stretch(text_converter& c, piece_conversion& p, text_output& out)
{
    static const unsigned char end_mark = END_OF_FILE_MARK;
    c.close_output = false;
    bool ok = give(c, p, out, {}, false);
    c.close_output = true;
    if (ok && p.end_mark_last)
        ok = write_bytes(out, &end_mark, 1);
    p.end_mark_last = false;
    p.line_rest.clear();
    open_memory_input(p.in, &c.enc);
    return ok;
}

// An invalid sequence of n bytes: counted, then stopped at or replaced.
static piece_end take_invalid(text_converter& c, piece_conversion& p, text_output& out, std::size_t n)
{
    if (p.found.count++ == 0) {
        p.found.first_offset = p.taken;
        p.found.first_line = p.lines + 1;
    }
    if (!end_stretch(c, p, out))
        return piece_end::write_failed;
    if (p.action == invalid_action::stop) {
        p.stopped = true;
        return piece_end::invalid;
    }
    p.taken += n;
    auto* r = reinterpret_cast<const unsigned char*>(p.replacement.data());
    return write_bytes(out, r, p.replacement.size()) ? piece_end::done : piece_end::write_failed;
}

// Converts the whole characters and invalid sequences of [s, s + n), into
// taken the bytes they hold: all of them, or up to a character cut at the
// end (not at_end).
static piece_end take(text_converter& c, piece_conversion& p, text_output& out, const unsigned char* s,
                      std::size_t n, bool at_end, std::size_t& taken)
{
    taken = 0;
    while (taken < n) {
        invalid_span found = find_invalid(c.enc, s + taken, n - taken, at_end);
        if (found.valid > 0 && !give_valid(c, p, out, s + taken, found.valid))
            return piece_end::write_failed;
        taken += found.valid;
        if (found.length == 0)
            break;
        piece_end e = take_invalid(c, p, out, found.length);
        if (e != piece_end::done)
            return e;
        taken += found.length;
    }
    return piece_end::done;
}

// The character cut at the last piece's end, read with the first bytes of
// this one (enough to finish any character). Moves bytes and n past what
// of this piece it took; what is still cut waits in held.
static piece_end take_held(text_converter& c, piece_conversion& p, text_output& out, const unsigned char*& bytes,
                           std::size_t& n, bool more)
{
    std::size_t extra = std::min(n, (std::size_t)MAX_CHAR_BYTES);
    unsigned char joined[3 * MAX_CHAR_BYTES];
    std::memcpy(joined, p.held, p.held_n);
    if (extra > 0)
        std::memcpy(joined + p.held_n, bytes, extra);
    std::size_t before = p.held_n, length = before + extra, taken;
    p.held_n = 0;
    piece_end e = take(c, p, out, joined, length, !more && extra == n, taken);
    if (e != piece_end::done)
        return e;
    if (taken < before) { // still cut: this piece was too short to finish it
        p.held_n = length - taken;
        std::memcpy(p.held, joined + taken, p.held_n);
        taken = length;
    }
    bytes += taken - before;
    n -= taken - before;
    return piece_end::done;
}

static piece_end convert_checked(text_converter& c, piece_conversion& p, text_output& out, const unsigned char* bytes,
                                 std::size_t n, bool more)
{
    if (p.stopped)
        return piece_end::invalid;
    piece_end e = p.held_n > 0 ? take_held(c, p, out, bytes, n, more) : piece_end::done;
    std::size_t taken = 0;
    if (e == piece_end::done && (p.held_n == 0 || n > 0))
        e = take(c, p, out, bytes, n, !more, taken);
    if (e != piece_end::done)
        return e;
    if (taken < n) {
        p.held_n = n - taken;
        std::memcpy(p.held, bytes + taken, p.held_n);
    }
    return more || give(c, p, out, {}, false) ? piece_end::done : piece_end::write_failed;
}

piece_end convert_pieces(text_converter& c, piece_conversion& p, text_output& out, const unsigned char* bytes,
                         std::size_t n, bool more)
{
    if (p.action != invalid_action::pass)
        return convert_checked(c, p, out, bytes, n, more);
    std::string_view s(reinterpret_cast<const char*>(bytes), n);
    return give(c, p, out, s, more) ? piece_end::done : piece_end::write_failed;
}

} // namespace zenfold::detail
