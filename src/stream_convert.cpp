// Whole-stream conversion at byte level.
//
// A scan passes over characters that need no work and stops at a character
// boundary where one may: a line feed (written as CR LF), a character that
// may have a conversion code, or a character cut by the end of the buffer.
// There the character is decoded, looked up and written, after the run of
// bytes passed over before it.
//
// UTF-8 and single-byte text is scanned a byte at a time: a byte that is not
// a UTF-8 continuation byte always begins a character, so the bytes that
// begin the encoding of a table character, and the line feed, are stops,
// and sixteen bytes are tested at once. (A table entry that is a lone
// continuation byte could stand inside another character: such tables take
// the line-by-line path.) Double-byte text and EUC-JP, whose second
// bytes may look like first ones, are scanned a character at a time from the
// first pair of bytes, with runs of ASCII tested sixteen bytes at once.
#include "stream_convert.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static const encoding* stream_encoding;
static bool by_pairs;
static bool keep_line_ends; // line feeds are ordinary bytes, written as they are

// Byte scan: stop_byte[b] is set for a line feed and for each byte that
// begins the encoding of a table character; may_match[b][x] tells whether
// b, x may begin one. The vector test finds up to four stop bytes exactly,
// more as the range low..high, which the stop then checks in stop_byte.
static bool stop_byte[256];
static std::uint8_t may_match[256][256 / 8];
static unsigned char stop_list[4];
static int stop_count;
static unsigned char stop_low, stop_high;

// Three-byte UTF-8 characters whose first byte is a stop byte of E1-EC or
// EE-EF, for up to THREE_BYTE_TABLES such bytes b: three_byte[slot][x << 8
// | y], with slot three_byte_slot[b], is 0 where x and y are not both
// continuation bytes, PLAIN_THREE for a character without a code, and
// PLAIN_THREE + code for one with.
static constexpr int THREE_BYTE_TABLES = 4;
static constexpr std::uint16_t PLAIN_THREE = 1;
static std::uint16_t three_byte[THREE_BYTE_TABLES][1 << 16];
static std::int8_t three_byte_slot[256];

// Pair scan: pair_step[b0 << 8 | b1] is how many bytes (1 or 2) the
// character beginning b0, b1 takes when it needs no work, REPLACE_PAIR when
// it is a character of two bytes with a conversion code, and 0 when it needs
// a closer look. With ascii_runs, ASCII characters stop too, to be passed
// over sixteen at once.
static std::uint8_t pair_step[1 << 16];
static constexpr std::uint8_t REPLACE_PAIR = 3;
static bool ascii_runs;

// The bytes that replace each code, their line feeds already as CR LF.
struct replacement {
    std::uint8_t length;
    unsigned char bytes[4 * MAX_CHAR_BYTES];
};
static replacement replacements[CODE_LIMIT];

// Padded, as copies may read COPY_SLACK bytes.
static const unsigned char line_end[COPY_SLACK] = {'\r', '\n'};

static bool has_code(wchar_t c) { return conversion_code(c) != 0; }

// Calls f for every character listed in zenkaku_table, whatever its code.
template <typename F> static void for_each_entry(F f)
{
    for (int line : {SINGLE_LINE, PAIR_LINE})
        for (int p = 0; p < zenkaku_table[line].length; ++p)
            f(zenkaku_table[line].text[p]);
}

// Encodes chars into r, line feeds as CR LF unless they are kept. Returns
// false if one has no bytes.
static bool encode_replacement(const encoding& enc, const wchar_t* chars, int count, replacement& r)
{
    r.length = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char bytes[MAX_CHAR_BYTES];
        int n = encode_char(enc, chars[i], bytes);
        if (n < 0)
            return false;
        for (int k = 0; k < n; ++k) {
            if (bytes[k] == '\n' && !keep_line_ends)
                r.bytes[r.length++] = '\r';
            r.bytes[r.length++] = bytes[k];
        }
    }
    return true;
}

static bool prepare_replacements(const encoding& enc)
{
    bool ok = true;
    for_each_entry([&](wchar_t c) {
        std::uint16_t code = conversion_code(c);
        wchar_t chars[2];
        if (code != 0)
            ok = ok && encode_replacement(enc, chars, replacement_of(code, chars), replacements[code]);
    });
    return ok;
}

static bool may_begin(unsigned char b, unsigned char x) { return may_match[b][x / 8] >> (x % 8) & 1; }

static void prepare_three_byte_tables()
{
    int count = 0;
    for (int b = 0xe1; b <= 0xef && count < THREE_BYTE_TABLES; ++b) {
        if (!stop_byte[b] || b == 0xed)
            continue;
        three_byte_slot[b] = (std::int8_t)count;
        for (int x = 0x80; x <= 0xbf; ++x)
            for (int y = 0x80; y <= 0xbf; ++y) {
                wchar_t c = (wchar_t)((b & 0x0f) << 12 | (x & 0x3f) << 6 | (y & 0x3f));
                three_byte[count][x << 8 | y] = (std::uint16_t)(PLAIN_THREE + direct_codes[c]);
            }
        ++count;
    }
}

static bool prepare_byte_scan(const encoding& enc)
{
    std::memset(stop_byte, 0, sizeof stop_byte);
    std::memset(may_match, 0, sizeof may_match);
    bool ok = true;
    if (!keep_line_ends) {
        stop_byte[(unsigned char)'\n'] = true;
        std::memset(may_match[(unsigned char)'\n'], 0xff, sizeof may_match[0]);
    }
    for_each_entry([&](wchar_t c) {
        unsigned char bytes[MAX_CHAR_BYTES];
        int n = encode_char(enc, c, bytes);
        // A lone continuation byte may stand inside another character, which
        // a scan that does not decode what it passes over cannot tell.
        if (n < 0 || (enc.kind == encoding_kind::utf8 && is_invalid_char(c) && (bytes[0] & 0xc0) == 0x80)) {
            ok = false;
            return;
        }
        stop_byte[bytes[0]] = true;
        if (n == 1)
            std::memset(may_match[bytes[0]], 0xff, sizeof may_match[bytes[0]]);
        else
            may_match[bytes[0]][bytes[1] / 8] |= (std::uint8_t)(1 << bytes[1] % 8);
    });
    stop_count = 0;
    stop_low = 0xff;
    stop_high = 0;
    for (int b = 0; b < 256; ++b) {
        if (!stop_byte[b])
            continue;
        if (stop_count < 4)
            stop_list[stop_count] = (unsigned char)b;
        ++stop_count;
        if (b != '\n') {
            stop_low = b < stop_low ? (unsigned char)b : stop_low;
            stop_high = (unsigned char)b;
        }
    }
    for (int i = stop_count; i < 4; ++i)
        stop_list[i] = stop_count > 0 ? stop_list[0] : '\n';
    std::memset(three_byte_slot, -1, sizeof three_byte_slot);
    if (enc.kind == encoding_kind::utf8)
        prepare_three_byte_tables();
    return ok;
}

static void fill_pair_steps(int b0, std::uint8_t step) { std::memset(pair_step + (b0 << 8), step, 256); }

// The step of a character of one byte b with value `value`.
static std::uint8_t single_step(int b, wchar_t value) { return b == '\n' || has_code(value) ? 0 : 1; }

static void prepare_pair_scan(const encoding& enc)
{
    ascii_runs = true;
    for (int b = 0; b < 0x80; ++b)
        ascii_runs = ascii_runs && !has_code(b);
    for (int b0 = 0; b0 < 256; ++b0) {
        std::uint8_t alone = single_step(b0, INVALID_BASE + b0);
        if (b0 < 0x80) {
            fill_pair_steps(b0, ascii_runs ? 0 : single_step(b0, b0));
        } else if (enc.kind == encoding_kind::double_byte) {
            if (!enc.lead[b0]) {
                fill_pair_steps(b0, single_step(b0, b0));
                continue;
            }
            fill_pair_steps(b0, 2);
            pair_step[b0 << 8] = alone;        // a lead byte before 0 stands alone
            pair_step[b0 << 8 | '\n'] = 0;     // and its line feed is written as CR LF
        } else if (b0 == 0x8f) {
            fill_pair_steps(b0, 0);            // EUC-JP's three-byte characters
        } else if (b0 == 0x8e || (b0 >= 0xa1 && b0 <= 0xfe)) {
            fill_pair_steps(b0, alone);
            int last = b0 == 0x8e ? 0xdf : 0xfe;
            std::memset(pair_step + (b0 << 8 | 0xa1), 2, (std::size_t)(last - 0xa1 + 1));
        } else {
            fill_pair_steps(b0, alone);
        }
    }
    // Only a pair that reads as one character of two bytes can be one.
    for_each_entry([](wchar_t c) {
        if (c >= 0x100 && c < 0x10000 && pair_step[c] == 2 && has_code(c))
            pair_step[c] = REPLACE_PAIR;
    });
}

bool prepare_stream_conversion(const encoding& enc, bool keep)
{
    stream_encoding = &enc;
    keep_line_ends = keep;
    switch (enc.kind) {
    case encoding_kind::utf8:
    case encoding_kind::single_byte:
        by_pairs = false;
        return prepare_byte_scan(enc) && prepare_replacements(enc);
    case encoding_kind::double_byte:
    case encoding_kind::euc_jp:
        by_pairs = true;
        prepare_pair_scan(enc);
        return prepare_replacements(enc);
    case encoding_kind::system:
        break;
    }
    return false;
}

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

    void sync() { out.length = (std::size_t)(at - out.buf); }
    void reload() { at = out.buf + out.length; }
};

// Writes the run [run, s) and then a line end for the line feed at s, or
// the replacement for the character of `used` bytes at s with a non-zero
// code; run moves past it. Returns false when a write failed.
static inline bool put_line_end(output_cursor& o, const unsigned char*& run, const unsigned char* s)
{
    bool ok = o.put(run, (std::size_t)(s - run)) && o.put(line_end, 2);
    run = s + 1;
    return ok;
}

static inline bool put_replacement(output_cursor& o, const unsigned char*& run, const unsigned char* s, int used,
                                   std::uint16_t code)
{
    bool ok = o.put(run, (std::size_t)(s - run)) && o.put(replacements[code].bytes, replacements[code].length);
    run = s + used;
    return ok;
}

// The outcome of converting what a buffer holds.
enum class scan_end { done, cut, write_failed };

// Handles the character at stop s by decoding it: a line feed, a character
// with a code, or one whose bytes hold a line feed is written after the run
// [run, s), and run moves past it; any other stays in the run. Returns how
// many bytes it took, 0 when the buffer cuts it, or -1 when a write failed.
static int take_char(text_output& out, const unsigned char*& run, const unsigned char* s, const unsigned char* end,
                     bool at_end)
{
    wchar_t c;
    int used = decode_char(*stream_encoding, s, (std::size_t)(end - s), at_end, c);
    if (used == 0)
        return 0;
    std::uint16_t code = conversion_code(c);
    bool holds_line_feed = std::memchr(s, '\n', (std::size_t)used) != nullptr;
    if (code == 0 && !holds_line_feed)
        return used;
    bool ok = write_bytes(out, run, (std::size_t)(s - run));
    if (code != 0)
        ok = ok && write_bytes(out, replacements[code].bytes, replacements[code].length);
    else
        ok = ok && write_text(out, s, (std::size_t)used);
    run = s + used;
    return ok ? used : -1;
}

// take_char from a scan that holds a cursor.
static int take_char(output_cursor& o, const unsigned char*& run, const unsigned char* s, const unsigned char* end,
                     bool at_end)
{
    o.sync();
    int used = take_char(o.out, run, s, end, at_end);
    o.reload();
    return used;
}

#if defined(__SSE2__)
// The vector test for stop bytes, held in registers through a scan.
struct stop_test {
    __m128i lists[4];
    __m128i low, span;
    bool ranged;

    stop_test()
    {
        for (int i = 0; i < 4; ++i)
            lists[i] = _mm_set1_epi8((char)stop_list[i]);
        low = _mm_set1_epi8((char)stop_low);
        span = _mm_set1_epi8((char)(stop_high - stop_low));
        ranged = stop_count > 4;
    }

    // Bit i is set where p[i] may be a stop byte.
    unsigned mask(const unsigned char* p) const
    {
        __m128i v = _mm_loadu_si128((const __m128i*)p);
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lists[0]), _mm_cmpeq_epi8(v, lists[1])),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, lists[2]), _mm_cmpeq_epi8(v, lists[3])));
        if (ranged) {
            __m128i above = _mm_sub_epi8(v, low);
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_min_epu8(above, span), above));
        }
        return (unsigned)_mm_movemask_epi8(hit);
    }
};

// Bit i is set where p[i] is not ASCII or is a line feed.
static inline unsigned non_ascii_mask(const unsigned char* p)
{
    __m128i v = _mm_loadu_si128((const __m128i*)p);
    return (unsigned)(_mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
}
#else
struct stop_test {
    unsigned mask(const unsigned char* p) const
    {
        unsigned bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= (unsigned)stop_byte[p[i]] << i;
        return bits;
    }
};

static inline unsigned non_ascii_mask(const unsigned char* p)
{
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= (unsigned)(p[i] >= 0x80 || p[i] == '\n') << i;
    return bits;
}
#endif

// The value of the three-byte UTF-8 character at s, or -1. Only first bytes
// E1-EC and EE-EF are taken, whose characters are well-formed whenever the
// two bytes after them are continuation bytes.
static inline wchar_t utf8_three_bytes(const unsigned char* s)
{
    unsigned b = s[0];
    unsigned rest = (unsigned)s[1] << 8 | s[2];
    if (b - 0xe1 > 0xef - 0xe1 || b == 0xed || (rest & 0xc0c0) != 0x8080)
        return -1;
    return (wchar_t)((b & 0x0f) << 12 | (rest >> 8 & 0x3f) << 6 | (rest & 0x3f));
}

// Converts the bytes [p, end) of a UTF-8 or single-byte buffer; p ends
// where a character is cut, or at end.
[[gnu::always_inline]] static inline scan_end scan_bytes_with(output_cursor& o, const unsigned char*& p,
                                                              const unsigned char* end, bool at_end)
{
    const stop_test test;
    const bool utf8 = stream_encoding->kind == encoding_kind::utf8;
    const unsigned char* run = p;
    const unsigned char* s = p;
    for (;;) {
        // The next stop: sixteen bytes at a time, then one at a time.
        if (end - s >= 16) {
            unsigned mask = test.mask(s);
            if (mask == 0) {
                s += 16;
                continue;
            }
            s += __builtin_ctz(mask);
            if (!stop_byte[*s]) {
                ++s; // in the range of stop bytes, but not one
                continue;
            }
        } else {
            while (s < end && !stop_byte[*s])
                ++s;
        }
        // Stops often follow each other (kana, full-width text): take them
        // one after another until a byte that is not one.
        while (s < end && stop_byte[*s]) {
            unsigned char b = *s;
            if (b == '\n') {
                if (!put_line_end(o, run, s))
                    return scan_end::write_failed;
                ++s;
                continue;
            }
            int slot = three_byte_slot[b];
            if (slot >= 0 && end - s >= 3) {
                std::uint16_t v = three_byte[slot][s[1] << 8 | s[2]];
                if (v != 0) {
                    if (v != PLAIN_THREE && !put_replacement(o, run, s, 3, (std::uint16_t)(v - PLAIN_THREE)))
                        return scan_end::write_failed;
                    s += 3;
                    continue;
                }
            }
            wchar_t c = utf8 && end - s >= 3 ? utf8_three_bytes(s) : -1;
            if (c >= 0) {
                std::uint16_t code = direct_codes[c];
                if (code != 0 && !put_replacement(o, run, s, 3, code))
                    return scan_end::write_failed;
                s += 3;
                continue;
            }
            if (end - s >= 2 && !may_begin(b, s[1])) {
                ++s; // the rest of its character cannot be a stop
                continue;
            }
            int used = take_char(o, run, s, end, at_end);
            if (used <= 0) {
                if (used < 0)
                    return scan_end::write_failed;
                p = s;
                return o.put(run, (std::size_t)(s - run)) ? scan_end::cut : scan_end::write_failed;
            }
            s += used;
        }
        if (s == end)
            break;
    }
    p = s;
    return o.put(run, (std::size_t)(s - run)) ? scan_end::done : scan_end::write_failed;
}

// The same for a double-byte or EUC-JP buffer.
[[gnu::always_inline]] static inline scan_end scan_pairs_with(output_cursor& o, const unsigned char*& p,
                                                              const unsigned char* end, bool at_end)
{
    const unsigned char* run = p;
    const unsigned char* s = p;
    while (s < end) {
        std::uint8_t step = 0;
        while (end - s >= 2) {
            step = pair_step[s[0] << 8 | s[1]];
            if (step != 1 && step != 2)
                break;
            s += step;
        }
        if (s == end)
            break;
        unsigned char b = *s;
        if (end - s >= 2 && step == REPLACE_PAIR) {
            if (!put_replacement(o, run, s, 2, direct_codes[b << 8 | s[1]]))
                return scan_end::write_failed;
            s += 2;
            continue;
        }
        if (b == '\n') {
            if (!keep_line_ends && !put_line_end(o, run, s))
                return scan_end::write_failed;
            ++s;
            continue;
        }
        if (ascii_runs && b < 0x80) {
            while (end - s >= 16) {
                unsigned mask = non_ascii_mask(s);
                if (mask != 0) {
                    s += __builtin_ctz(mask);
                    break;
                }
                s += 16;
            }
            while (s < end && *s < 0x80 && *s != '\n')
                ++s;
            continue;
        }
        int used = take_char(o, run, s, end, at_end);
        if (used <= 0) {
            if (used < 0)
                return scan_end::write_failed;
            break;
        }
        s += used;
    }
    p = s;
    return o.put(run, (std::size_t)(s - run)) ? (s == end ? scan_end::done : scan_end::cut)
                                                           : scan_end::write_failed;
}

// The scans, each with a cursor of its own that stays in registers.
static scan_end scan_bytes(text_output& out, const unsigned char*& p, const unsigned char* end, bool at_end)
{
    output_cursor o(out);
    scan_end result = scan_bytes_with(o, p, end, at_end);
    o.sync();
    return result;
}

static scan_end scan_pairs(text_output& out, const unsigned char*& p, const unsigned char* end, bool at_end)
{
    output_cursor o(out);
    scan_end result = scan_pairs_with(o, p, end, at_end);
    o.sync();
    return result;
}

bool convert_stream(text_input& in, text_output& out)
{
    bool at_end = false;
    for (;;) {
        const unsigned char* p = in.buf + in.pos;
        const unsigned char* end = in.buf + in.end;
        scan_end result = by_pairs ? scan_pairs(out, p, end, at_end) : scan_bytes(out, p, end, at_end);
        if (result == scan_end::write_failed)
            return false;
        in.pos = (std::size_t)(p - in.buf);
        if (at_end && result == scan_end::done)
            break;
        if (!fill_text_input(in))
            at_end = true;
    }
    return keep_line_ends || (write_bytes(out, line_end, 2) && write_bytes(out, line_end, 2));
}
