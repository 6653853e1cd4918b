// The character the stream scans decode.
#include "scan_output.h"

int take_char(output_cursor& o, const unsigned char*& run, const unsigned char* s, const unsigned char* end,
              bool at_end)
{
    wchar_t c;
    int used = decode_char(*scan.enc, s, (std::size_t)(end - s), at_end, c);
    if (used == 0)
        return 0;
    std::uint16_t code = conversion_code(c);
    bool holds_line_feed = scan.crlf && std::memchr(s, '\n', (std::size_t)used) != nullptr;
    if (code == 0 && !holds_line_feed)
        return used;
    o.sync();
    text_output& out = o.out;
    bool ok = write_bytes(out, run, (std::size_t)(s - run));
    if (code != 0)
        ok = ok && write_bytes(out, mark_entries[code].bytes, out_length(mark_entries[code]));
    else
        ok = ok && write_text(out, s, (std::size_t)used);
    o.reload();
    run = s + used;
    return ok ? used : -1;
}
