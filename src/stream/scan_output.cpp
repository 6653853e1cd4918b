// The character the stream scans decode.
#include "scan_output.h"

#include "joined_pairs.h"

namespace zenfold::detail {

// Writes the run [run, s) and then the entry of code; run moves to next.
static bool put_code(const scan_tables& scan, output_cursor& o, const unsigned char*& run, const unsigned char* s, const unsigned char* next,
                     std::uint16_t code)
{
    o.sync();
    text_output& out = o.out;
    bool ok = write_bytes(out, run, (std::size_t)(s - run)) &&
              write_bytes(out, scan.mark_entries[code].bytes, out_length(scan.mark_entries[code]));
    o.reload();
    run = next;
    return ok;
}

// For c, of `used` bytes at s, that begins a joined pair: writes the pair
// that it makes with the character after it, as take_char does. Returns the
// bytes the pair took, 0 when the buffer [s, end) cuts the character after
// it, -1 when a write failed, or -2 when c makes no pair there.
static int take_joined(const scan_tables& scan, output_cursor& o, const unsigned char*& run, const unsigned char* s, int used,
                       const unsigned char* end, bool at_end, wchar_t c)
{
    const unsigned char* next = s + used;
    if (next == end)
        return at_end ? -2 : 0;
    wchar_t second;
    int next_used = decode_char(scan.enc, next, (std::size_t)(end - next), at_end, second);
    if (next_used == 0)
        return 0;
    std::uint16_t code = joined_code(scan.tables->joined, c, second);
    if (code == 0)
        return -2;
    // (The entry takes the bytes of both characters.)
    if (!o.put_entry(run, s, scan.mark_entries[code]))
        return -1;
    return used + next_used;
}

int take_char(const scan_tables& scan, output_cursor& o, const unsigned char*& run, const unsigned char* s, const unsigned char* end,
              bool at_end)
{
    wchar_t c;
    int used = decode_char(scan.enc, s, (std::size_t)(end - s), at_end, c);
    if (used == 0)
        return 0;
    if (begins_joined(scan.tables->joined, c)) {
        int joined = take_joined(scan, o, run, s, used, end, at_end, c);
        if (joined != -2)
            return joined;
    }
    std::uint16_t code = conversion_code(*scan.tables, c);
    if (code != 0) {
        const mark_entry& e = scan.mark_entries[code];
        bool ok = e.in_length == used ? o.put_entry(run, s, e) : put_code(scan, o, run, s, s + used, code);
        return ok ? used : -1;
    }
    if (!scan.crlf || std::memchr(s, '\n', (std::size_t)used) == nullptr)
        return used;
    o.sync();
    text_output& out = o.out;
    bool ok = write_bytes(out, run, (std::size_t)(s - run)) && write_text(out, s, (std::size_t)used);
    o.reload();
    run = s + used;
    return ok ? used : -1;
}

} // namespace zenfold::detail
