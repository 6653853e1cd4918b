// Building the tables the stream scans share from a set's indexed tables:
// the entries, the mark classes, the marks of the byte and pair scans, and
// the joined pairs' part in them.
#include "scan_prepare.h"

#include <cstring>

#include "joined_pairs.h"
#include "same_entries.h"
#include "scan_joined.h"

namespace zenfold::detail {

// The entries of every code, and how much a marked character may grow.
static bool prepare_entries(scan_tables& scan, const encoding& enc, bool crlf)
{
    // Only the entries of codes that characters have are ever read.
    scan.mark_entries[NO_WORK_ENTRY] = mark_entry{};
    mark_entry& line_feed = scan.mark_entries[LINE_FEED_ENTRY];
    line_feed.in_length = 1;
    line_feed.growth = 1;
    line_feed.bytes[0] = '\r';
    line_feed.bytes[1] = '\n';
    scan.most_out_per_in = 2;
    bool ok = true;
    for_each_entry(*scan.tables, [&](wchar_t c) {
        std::uint16_t code = conversion_code(*scan.tables, c);
        unsigned char bytes[MAX_CHAR_BYTES];
        int length = encode_char(enc, c, bytes);
        if (code == 0 || !ok)
            return;
        wchar_t chars[2];
        mark_entry& e = scan.mark_entries[code];
        int out_length = length <= 0 ? -1 : encode_entry(enc, crlf, chars, replacement_of(*scan.tables, code, chars), e);
        if (out_length < 0) {
            ok = false;
            return;
        }
        e.in_length = length;
        e.growth = out_length - length;
        int per_in = (out_length + length - 1) / length;
        if (per_in > scan.most_out_per_in)
            scan.most_out_per_in = per_in;
    });
    return ok;
}

// Whether a byte alone is certainly a character of its own.
static bool stands_alone(const encoding& enc, int b)
{
    switch (enc.kind) {
    case encoding_kind::utf8:
    case encoding_kind::euc_jp:
        return b < 0x80;
    case encoding_kind::double_byte:
        return !enc.lead[b];
    case encoding_kind::single_byte:
        return true;
    case encoding_kind::system:
        break;
    }
    return false;
}

// Whether the lead bytes of a double-byte encoding are (b ^ x) - low <= span.
static void find_lead_range(scan_tables& scan, const encoding& enc)
{
    scan.lead_by_range = false;
    for (int x : {0x00, 0x20}) {
        int low = 256, high = -1, n = 0;
        for (int b = 0; b < 256; ++b)
            if (enc.lead[b]) {
                int v = b ^ x;
                low = v < low ? v : low;
                high = v > high ? v : high;
                ++n;
            }
        if (n > 0 && n == high - low + 1) {
            scan.lead_by_range = true;
            scan.lead_xor = (unsigned char)x;
            scan.lead_low = (unsigned char)low;
            scan.lead_span = (unsigned char)(high - low);
            return;
        }
    }
}

// The mark classes: line feeds (where written as CR LF) and every table
// character that has a replacement, as far as the window reaches (one
// without stays as it is, as if unlisted); EUC-JP's three-byte characters
// are always marked, since the pair scan cannot tell where they end.
static void prepare_classes(scan_tables& scan, const encoding& enc, bool crlf)
{
    text_kind kind = enc.kind == encoding_kind::utf8 ? text_kind::utf8
                     : enc.kind == encoding_kind::euc_jp ? text_kind::euc_jp
                     : enc.kind == encoding_kind::double_byte && enc.lead[0xe0] && !enc.lead[0xa0] ? text_kind::shift_jis
                                                                                              : text_kind::other;
    mark_class_work_ptr work = start_mark_classes(enc.kind == encoding_kind::utf8 ? 3 : 2, kind);
    if (crlf) {
        static const unsigned char line_feed = '\n';
        mark_window(*work, &line_feed, 1);
    }
    if (enc.kind == encoding_kind::euc_jp) {
        static const unsigned char three_byte = 0x8f;
        mark_window(*work, &three_byte, 1);
    }
    for_each_entry(*scan.tables, [&](wchar_t c) {
        unsigned char bytes[MAX_CHAR_BYTES];
        int n = encode_char(enc, c, bytes);
        if (n > 0 && conversion_code(*scan.tables, c) != 0)
            mark_window(*work, bytes, n);
    });
    for_each_joined_first(scan.tables->joined, [&](wchar_t c) {
        unsigned char bytes[MAX_CHAR_BYTES];
        int n = encode_char(enc, c, bytes);
        if (n > 0)
            mark_window(*work, bytes, n);
    });
    finish_mark_classes(*work, scan.classes);
}

static void prepare_first_bytes(scan_tables& scan)
{
    scan.first_count = 0;
    scan.first_low = 0xff;
    scan.first_high = 0;
    for (int b = 0; b < 256; ++b) {
        scan.first_byte[b] = (scan.classes.hi[0][b >> 4] & scan.classes.lo[0][b & 15]) != 0;
        if (!scan.first_byte[b])
            continue;
        if (scan.first_count < scan.FIRST_LISTED)
            scan.first_list[scan.first_count] = (unsigned char)b;
        ++scan.first_count;
        scan.first_low = b < scan.first_low ? (unsigned char)b : scan.first_low;
        scan.first_high = (unsigned char)b;
    }
    for (int i = scan.first_count; i < scan.FIRST_LISTED; ++i)
        scan.first_list[i] = scan.first_list[0];
}

// The byte scan's lookup of marks. Cells of a three-byte table whose key
// is not two continuation bytes are never written: they stay 0, the value
// of SLOW_ENTRY.
static void prepare_byte_marks(scan_tables& scan, const encoding& enc)
{
    // The first bytes of three-byte table characters get tables.
    bool begins_entry[256] = {};
    if (enc.kind == encoding_kind::utf8)
        for_each_entry(*scan.tables, [&](wchar_t c) {
            unsigned char bytes[MAX_CHAR_BYTES];
            if (encode_char(enc, c, bytes) == 3)
                begins_entry[bytes[0]] = true;
        });
    const std::uint32_t no_work = mark_value(0);
    int leads = 0;
    for (int b = 0; b < 256; ++b) {
        scan.byte_mark_length[b] = enc.kind != encoding_kind::utf8 || b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        scan.byte_marks[b] = mark_value(scan.byte_entry[b]);
        scan.byte_mark_base[b] = (std::uint32_t)b;
        scan.byte_mark_key[b] = 0;
        if (!begins_entry[b] || leads == THREE_BYTE_LEADS)
            continue;
        std::uint32_t base = 256 + (std::uint32_t)leads++ * 65536;
        scan.byte_mark_base[b] = base;
        scan.byte_mark_key[b] = 0xffff;
        // E0 and ED take fewer second bytes than the others.
        int x_low = b == 0xe0 ? 0xa0 : 0x80, x_high = b == 0xed ? 0x9f : 0xbf;
        for (int x = 0x80; x <= 0xbf; ++x) {
            const std::uint16_t* codes = scan.tables->direct_codes + ((b & 0x0f) << 12 | (x & 0x3f) << 6);
            std::uint32_t* cells = scan.byte_marks + base + x + (0x80 << 8);
            bool well_formed = x >= x_low && x <= x_high;
            for (int y = 0; y < 0x40; ++y)
                cells[y << 8] = !well_formed ? 0 : codes[y] == 0 ? no_work : mark_value(codes[y]);
        }
    }
}

// The pair scan's lookup of marks: by the two bytes at the mark, whether
// they make a character of two bytes or the first stands alone. Only the
// columns of bytes that begin marked windows are read, but for the lead
// bytes before a line feed (0, as are all others).
static void prepare_pair_marks(scan_tables& scan, const encoding& enc)
{
    const std::uint32_t no_work = mark_value(0);
    // (New tables start cleared.)
    if (scan.pair_marks_written)
        std::memset(scan.pair_marks, 0, sizeof scan.pair_marks);
    scan.pair_marks_written = true;
    for (int b0 = 0; b0 < 256; ++b0) {
        if (!scan.first_byte[b0])
            continue;
        std::uint32_t* column = scan.pair_marks + b0;
        std::uint32_t alone = mark_value(scan.byte_entry[b0]);
        int first = 1, last = 0xff; // the second bytes that make a pair
        if (scan.euc_jp) {
            bool leads = b0 == 0x8e || (b0 >= 0xa1 && b0 <= 0xfe);
            first = leads ? 0xa1 : 0x100;
            last = b0 == 0x8e ? 0xdf : 0xfe;
        } else if (!enc.lead[b0]) {
            first = 0x100;
        }
        for (int b1 = 0; b1 < 256; ++b1) {
            std::uint16_t code = scan.tables->direct_codes[b0 << 8 | b1];
            column[b1 << 8] = b1 < first || b1 > last ? alone : code == 0 ? no_work : mark_value(code);
        }
        if (scan.crlf && first <= '\n')
            column['\n' << 8] = 0; // a pair that ends in a line feed: written with CR LF
    }
}

bool prepare_scan_tables(scan_tables& scan, const conversion_tables& t, const encoding& enc, bool keep_line_ends)
{
    bool crlf = !keep_line_ends;
    scan.tables = &t;
    scan.enc = enc;
    scan.crlf = crlf;
    scan.lengths_from_entries = false;
    scan.marks_all_taken = false; // the cells it rests on are built anew below
    scan.joins = scan.tables->joined.count != 0;
    scan.by_pairs = enc.kind == encoding_kind::double_byte || enc.kind == encoding_kind::euc_jp;
    scan.euc_jp = enc.kind == encoding_kind::euc_jp;
    if (enc.kind == encoding_kind::double_byte)
        find_lead_range(scan, enc);
    if (!prepare_entries(scan, enc, crlf) || !prepare_joined_entries(scan, enc, crlf))
        return false;
    for (int b = 0; b < 256; ++b)
        scan.byte_entry[b] = !stands_alone(enc, b) ? SLOW_ENTRY
                             : b == '\n' && crlf  ? LINE_FEED_ENTRY
                                                  : scan.tables->direct_codes[b];
    if (!scan.by_pairs)
        prepare_byte_marks(scan, enc);
    leave_joined_firsts(scan, enc);
    return true;
}

void prepare_block_tables(scan_tables& scan)
{
    prepare_classes(scan, scan.enc, scan.crlf);
    prepare_first_bytes(scan);
    if (scan.by_pairs) {
        prepare_pair_marks(scan, scan.enc);
        leave_joined_firsts(scan, scan.enc);
    } else
        scan.marks_all_taken = take_every_marked_window(scan);
    if (scan.joins)
        prepare_joined_marks(scan, scan.enc);
}

} // namespace zenfold::detail
