// The character scan of double-byte text and EUC-JP.
//
// A second byte may look like a first one, so the scan walks from character
// to character: a 64 KiB table indexed by the next two bytes gives the
// character's length when it needs no work, and says when it may need some.
// Runs of ASCII are passed over sixteen bytes at a time.
#include "char_scans.h"

#include <cstdint>

#include "joined_pairs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenfold::detail {

// pair_step[b0 << 8 | b1] is how many bytes (1 or 2) the character
// beginning b0, b1 takes when it needs no work, REPLACE_PAIR when it is a
// character of two bytes with a conversion code, and 0 when it needs a
// closer look. With ascii_runs, ASCII characters stop too, to be passed
// over sixteen at once.
static constexpr std::uint8_t REPLACE_PAIR = 3;

// Whether c needs work: it has a code, or it may begin a joined pair.
static bool has_code(const scan_tables& scan, wchar_t c)
{
    return conversion_code(*scan.tables, c) != 0 || begins_joined(scan.tables->joined, c);
}

static void fill_pair_steps(scan_tables& scan, int b0, std::uint8_t step)
{
    std::memset(scan.pair_step + (b0 << 8), step, 256);
}

// The step of a character of one byte b with value `value`.
static std::uint8_t single_step(const scan_tables& scan, int b, wchar_t value)
{
    return (b == '\n' && scan.crlf) || has_code(scan, value) ? 0 : 1;
}

void prepare_pair_scan(scan_tables& scan, const encoding& enc)
{
    scan.ascii_runs = true;
    for (int b = 0; b < 0x80; ++b)
        scan.ascii_runs = scan.ascii_runs && !has_code(scan, b);
    for (int b0 = 0; b0 < 256; ++b0) {
        std::uint8_t alone = single_step(scan, b0, INVALID_BASE + b0);
        if (b0 < 0x80) {
            fill_pair_steps(scan, b0, scan.ascii_runs ? 0 : single_step(scan, b0, b0));
        } else if (enc.kind == encoding_kind::double_byte) {
            if (!enc.lead[b0]) {
                fill_pair_steps(scan, b0, single_step(scan, b0, b0));
                continue;
            }
            fill_pair_steps(scan, b0, 2);
            scan.pair_step[b0 << 8] = alone; // a lead byte before 0 stands alone
            if (scan.crlf)
                scan.pair_step[b0 << 8 | '\n'] = 0; // and its line feed is written as CR LF
        } else if (b0 == 0x8f) {
            fill_pair_steps(scan, b0, 0); // EUC-JP's three-byte characters
        } else if (b0 == 0x8e || (b0 >= 0xa1 && b0 <= 0xfe)) {
            fill_pair_steps(scan, b0, alone);
            int last = b0 == 0x8e ? 0xdf : 0xfe;
            std::memset(scan.pair_step + (b0 << 8 | 0xa1), 2, (std::size_t)(last - 0xa1 + 1));
        } else {
            fill_pair_steps(scan, b0, alone);
        }
    }
    // Only a pair that reads as one character of two bytes can be one.
    for_each_entry(*scan.tables, [&](wchar_t c) {
        if (c >= 0x100 && c < 0x10000 && scan.pair_step[c] == 2 && has_code(scan, c))
            scan.pair_step[c] = REPLACE_PAIR;
    });
    // One that may begin a joined pair is decoded, with the character after it.
    for_each_joined_first(scan.tables->joined, [&](wchar_t c) {
        if (is_direct(c) && c >= 0x100)
            scan.pair_step[c] = 0;
    });
}

// Bit i is set where p[i] is not ASCII or is a line feed written as CR LF.
static inline unsigned non_ascii_mask(const scan_tables& scan, const unsigned char* p)
{
#if defined(__SSE2__)
    __m128i v = _mm_loadu_si128((const __m128i*)p);
    __m128i line_feeds = scan.crlf ? _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')) : _mm_setzero_si128();
    return (unsigned)(_mm_movemask_epi8(v) | _mm_movemask_epi8(line_feeds));
#else
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= (unsigned)(p[i] >= 0x80 || (p[i] == '\n' && scan.crlf)) << i;
    return bits;
#endif
}

scan_end scan_pairs(const scan_tables& scan, output_cursor& o, const unsigned char*& p, const unsigned char* end, const unsigned char* limit,
                    bool at_end)
{
    const std::uint16_t* const direct_codes = scan.tables->direct_codes;
    const unsigned char* run = p;
    const unsigned char* s = p;
    while (s < limit) {
        std::uint8_t step = 0;
        while (end - s >= 2 && s < limit) {
            step = scan.pair_step[s[0] << 8 | s[1]];
            if (step != 1 && step != 2)
                break;
            s += step;
        }
        if (s >= limit)
            break;
        unsigned char b = *s;
        if (end - s >= 2 && step == REPLACE_PAIR) {
            if (!o.put_entry(run, s, scan.mark_entries[direct_codes[b << 8 | s[1]]]))
                return scan_end::write_failed;
            s += 2;
            continue;
        }
        if (b == '\n' && scan.crlf) {
            if (!o.put_entry(run, s, scan.mark_entries[LINE_FEED_ENTRY]))
                return scan_end::write_failed;
            ++s;
            continue;
        }
        if (scan.ascii_runs && b < 0x80) {
            while (end - s >= 16) {
                unsigned mask = non_ascii_mask(scan, s);
                if (mask != 0) {
                    s += __builtin_ctz(mask);
                    break;
                }
                s += 16;
            }
            while (s < end && *s < 0x80 && !(*s == '\n' && scan.crlf))
                ++s;
            continue;
        }
        int used = take_char(scan, o, run, s, end, at_end);
        if (used <= 0) {
            if (used < 0)
                return scan_end::write_failed;
            break;
        }
        s += used;
    }
    p = s;
    return o.put(run, (std::size_t)(s - run)) ? (s >= limit ? scan_end::done : scan_end::cut)
                                               : scan_end::write_failed;
}

} // namespace zenfold::detail
