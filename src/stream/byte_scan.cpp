// The character scan of UTF-8 and single-byte text.
//
// A byte that is not a UTF-8 continuation byte always begins a character,
// so the bytes that begin the encoding of a table character, and the line
// feed, are stops, and sixteen bytes are tested at once. (A table entry
// that is a lone continuation byte could stand inside another character:
// such tables take the line-by-line path.)
#include "char_scans.h"

#include <cstdint>

#include "joined_pairs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenfold::detail {

// The stops are described with byte_stops (scan_tables.h).
static bool may_begin(const byte_stops& stops, unsigned char b, unsigned char x)
{
    return stops.may_match[b][x / 8] >> (x % 8) & 1;
}

bool prepare_byte_scan(scan_tables& scan, const encoding& enc)
{
    byte_stops& stops = scan.stops;
    std::memset(stops.stop_byte, 0, sizeof stops.stop_byte);
    std::memset(stops.may_match, 0, sizeof stops.may_match);
    bool ok = true;
    if (scan.crlf) {
        stops.stop_byte[(unsigned char)'\n'] = true;
        std::memset(stops.may_match[(unsigned char)'\n'], 0xff, sizeof stops.may_match[0]);
    }
    auto stop_at = [&](wchar_t c) {
        unsigned char bytes[MAX_CHAR_BYTES];
        int n = encode_char(enc, c, bytes);
        // A lone continuation byte may stand inside another character, which
        // a scan that does not decode what it passes over cannot tell.
        if (n < 0 || (enc.kind == encoding_kind::utf8 && is_invalid_char(c) && (bytes[0] & 0xc0) == 0x80)) {
            ok = false;
            return;
        }
        stops.stop_byte[bytes[0]] = true;
        if (n == 1)
            std::memset(stops.may_match[bytes[0]], 0xff, sizeof stops.may_match[bytes[0]]);
        else
            stops.may_match[bytes[0]][bytes[1] / 8] |= (std::uint8_t)(1 << bytes[1] % 8);
    };
    for_each_entry(*scan.tables, stop_at);
    // A character that begins a joined pair is decoded, with the one after it.
    for_each_joined_first(scan.tables->joined, stop_at);
    stops.three_byte_codes = enc.kind == encoding_kind::utf8 && scan.tables->joined.count == 0;
    stops.stop_count = 0;
    stops.stop_low = 0xff;
    stops.stop_high = 0;
    auto list_stop = [&](int b) {
        if (stops.stop_count < 4)
            stops.stop_list[stops.stop_count] = (unsigned char)b;
        ++stops.stop_count;
    };
    // The range leaves the line feed out (it would reach from 0x0A over most
    // text), so it is listed first, whatever stop bytes lie below it.
    if (stops.stop_byte[(unsigned char)'\n'])
        list_stop('\n');
    for (int b = 0; b < 256; ++b) {
        if (!stops.stop_byte[b] || b == '\n')
            continue;
        list_stop(b);
        stops.stop_low = b < stops.stop_low ? (unsigned char)b : stops.stop_low;
        stops.stop_high = (unsigned char)b;
    }
    for (int i = stops.stop_count; i < 4; ++i)
        stops.stop_list[i] = stops.stop_list[0];
    return ok;
}

#if defined(__SSE2__)
// The vector test for stop bytes, held in registers through a scan.
struct stop_test {
    __m128i lists[4];
    __m128i low, span;
    bool ranged;
    bool none;

    explicit stop_test(const byte_stops& stops)
    {
        for (int i = 0; i < 4; ++i)
            lists[i] = _mm_set1_epi8((char)stops.stop_list[i]);
        low = _mm_set1_epi8((char)stops.stop_low);
        span = _mm_set1_epi8((char)(stops.stop_high - stops.stop_low));
        ranged = stops.stop_count > 4;
        none = stops.stop_count == 0;
    }

    // Bit i is set where p[i] may be a stop byte.
    unsigned mask(const unsigned char* p) const
    {
        if (none)
            return 0;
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
#else
struct stop_test {
    const byte_stops& stops;

    unsigned mask(const unsigned char* p) const
    {
        unsigned bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= (unsigned)stops.stop_byte[p[i]] << i;
        return bits;
    }
};
#endif

// The value of the three-byte UTF-8 character at s, or 0 when s begins no
// such character (every three-byte character is 0x800 or more). Only first
// bytes E1-EC and EE-EF are taken, whose characters are well-formed whenever
// the two bytes after them are continuation bytes.
static inline std::uint32_t utf8_three_bytes(const unsigned char* s)
{
    unsigned b = s[0];
    unsigned rest = (unsigned)s[1] << 8 | s[2];
    if (b - 0xe1 > 0xef - 0xe1 || b == 0xed || (rest & 0xc0c0) != 0x8080)
        return 0;
    return (b & 0x0f) << 12 | (rest >> 8 & 0x3f) << 6 | (rest & 0x3f);
}

scan_end scan_bytes(const scan_tables& scan, output_cursor& o, const unsigned char*& p, const unsigned char* end, const unsigned char* limit,
                    bool at_end)
{
    const byte_stops& stops = scan.stops;
    const stop_test test{stops};
    const bool codes_at_once = stops.three_byte_codes;
    const std::uint16_t* const direct_codes = scan.tables->direct_codes;
    const unsigned char* run = p;
    const unsigned char* s = p;
    while (s < limit) {
        // The next stop: sixteen bytes at a time, then one at a time.
        if (end - s >= 16) {
            unsigned mask = test.mask(s);
            if (mask == 0) {
                s += 16;
                continue;
            }
            s += __builtin_ctz(mask);
            if (!stops.stop_byte[*s]) {
                ++s; // in the range of stop bytes, but not one
                continue;
            }
        } else {
            while (s < limit && !stops.stop_byte[*s])
                ++s;
        }
        // Stops often follow each other (kana, full-width text): take them
        // one after another until a byte that is not one.
        while (s < limit && stops.stop_byte[*s]) {
            unsigned char b = *s;
            if (b == '\n') {
                if (!o.put_entry(run, s, scan.mark_entries[LINE_FEED_ENTRY]))
                    return scan_end::write_failed;
                ++s;
                continue;
            }
            // A first byte of three-byte characters with a table of marks
            // (scan_tables.h): a well-formed character has a value there.
            if (scan.byte_mark_key[b] != 0 && end - s >= 3) {
                std::uint32_t v = byte_mark_value(scan, s);
                if (v != 0) {
                    if (!mark_value_no_work(v) && !o.put_entry(run, s, mark_value_entry(scan, v)))
                        return scan_end::write_failed;
                    s += 3;
                    continue;
                }
            }
            std::uint32_t c = codes_at_once && end - s >= 3 ? utf8_three_bytes(s) : 0;
            if (c != 0) {
                std::uint16_t code = direct_codes[c];
                if (code != 0 && !o.put_entry(run, s, scan.mark_entries[code]))
                    return scan_end::write_failed;
                s += 3;
                continue;
            }
            if (end - s >= 2 && !may_begin(stops, b, s[1])) {
                ++s; // the rest of its character cannot be a stop
                continue;
            }
            int used = take_char(scan, o, run, s, end, at_end);
            if (used <= 0) {
                if (used < 0)
                    return scan_end::write_failed;
                p = s;
                return o.put(run, (std::size_t)(s - run)) ? scan_end::cut : scan_end::write_failed;
            }
            s += used;
        }
    }
    p = s;
    return o.put(run, (std::size_t)(s - run)) ? scan_end::done : scan_end::write_failed;
}

} // namespace zenfold::detail
