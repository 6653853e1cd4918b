// The first invalid sequence: long valid stretches by the vector checks a
// block at a time, the block where a check fails and the last bytes one
// character at a time.
#include "invalid_scan.h"

#include <algorithm>

#include "mbcs_check.h"
#include "utf8_check.h"
#include "valid_codes.h"

namespace zenfold::detail {

// Bytes checked at a time before the characters are read one by one.
static constexpr std::size_t STRETCH = 4096;

static bool in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// A character's reading: used bytes of a whole one (length 0), or length
// bytes of an invalid sequence, or neither (cut: bytes to come decide).
struct char_reading {
    std::size_t used = 0;
    std::size_t length = 0;
};

// The bytes that follow b, each in its range (ranges[k] for byte k + 1),
// of a character of `total` bytes at p: whole, invalid after the bytes that
// fit, or cut at end.
static char_reading read_sequence(const unsigned char* p, std::size_t n, bool at_end, std::size_t total,
                                  const unsigned char (*ranges)[2])
{
    for (std::size_t k = 1; k < total; ++k) {
        if (k == n)
            return at_end ? char_reading{0, k} : char_reading{};
        if (!in(p[k], ranges[k - 1][0], ranges[k - 1][1]))
            return {0, k};
    }
    return {total, 0};
}

static char_reading read_utf8(const unsigned char* p, std::size_t n, bool at_end)
{
    unsigned char b = p[0];
    if (b < 0x80)
        return {1, 0};
    std::size_t total = in(b, 0xc2, 0xdf) ? 2 : in(b, 0xe0, 0xef) ? 3 : in(b, 0xf0, 0xf4) ? 4 : 0;
    if (total == 0)
        return {0, 1};
    // The second byte's range rules out overlong forms, surrogates and
    // code points above U+10FFFF.
    unsigned char low = b == 0xe0 ? 0xa0 : b == 0xf0 ? 0x90 : 0x80;
    unsigned char top = b == 0xed ? 0x9f : b == 0xf4 ? 0x8f : 0xbf;
    const unsigned char ranges[3][2] = {{low, top}, {0x80, 0xbf}, {0x80, 0xbf}};
    return read_sequence(p, n, at_end, total, ranges);
}

static char_reading read_cp932(const unsigned char* p, std::size_t n, bool at_end)
{
    unsigned char b = p[0];
    if (b < 0x80 || in(b, 0xa1, 0xdf))
        return {1, 0};
    if (!in(b, 0x81, 0x9f) && !in(b, 0xe0, 0xfc))
        return {0, 1};
    if (n < 2)
        return at_end ? char_reading{0, 1} : char_reading{};
    unsigned char trail = p[1];
    if (!in(trail, 0x40, 0x7e) && !in(trail, 0x80, 0xfc))
        return {0, 1}; // the byte after is read afresh
    return cp932_pair_valid(b, trail) ? char_reading{2, 0} : char_reading{0, 2};
}

static char_reading read_euc_jp(const unsigned char* p, std::size_t n, bool at_end)
{
    unsigned char b = p[0];
    if (b < 0x80)
        return {1, 0};
    static const unsigned char kana[1][2] = {{0xa1, 0xdf}};
    static const unsigned char rows[2][2] = {{0xa1, 0xfe}, {0xa1, 0xfe}};
    char_reading r = b == 0x8e ? read_sequence(p, n, at_end, 2, kana)
                     : b == 0x8f ? read_sequence(p, n, at_end, 3, rows)
                     : in(b, 0xa1, 0xfe) ? read_sequence(p, n, at_end, 2, rows)
                                         : char_reading{0, 1};
    bool coded = r.used == 2 ? b == 0x8e || euc_pair_valid(b, p[1]) : r.used != 3 || euc_0212_valid(p[1], p[2]);
    return r.used != 0 && !coded ? char_reading{0, r.used} : r;
}

// The conversion's own reading, for the other double-byte encodings and
// the C library's: a byte it reads as no character is one invalid sequence.
static char_reading read_decoded(const encoding& enc, const unsigned char* p, std::size_t n, bool at_end)
{
    wchar_t c;
    int used = decode_char(enc, p, n, at_end, c);
    if (used == 0)
        return {};
    return is_invalid_char(c) ? char_reading{0, 1} : char_reading{(std::size_t)used, 0};
}

static char_reading read_char_at(const encoding& enc, const unsigned char* p, std::size_t n, bool at_end)
{
    switch (enc.kind) {
    case encoding_kind::utf8:
        return read_utf8(p, n, at_end);
    case encoding_kind::euc_jp:
        return read_euc_jp(p, n, at_end);
    case encoding_kind::double_byte:
        return enc.cp932 ? read_cp932(p, n, at_end) : read_decoded(enc, p, n, at_end);
    case encoding_kind::single_byte:
        return {1, 0};
    case encoding_kind::system:
        break;
    }
    return read_decoded(enc, p, n, at_end);
}

// How many bytes of a character the check left cut: Shift_JIS's lead byte,
// or EUC-JP's first one or two (8F and its second).
static std::size_t bytes_begun(const mbcs_state& state, bool cp932)
{
    if (state.need == 0)
        return 0;
    return cp932 || state.lead != 0x8f ? 1 : 3 - (std::size_t)state.need;
}

// How many bytes from p the checks find valid, a stretch at a time, the
// last one shorter (of whole blocks in UTF-8, of one block at least in
// the others): up to the start of the character that the last valid
// stretch cuts, or of the stretch where the check fails. The bytes after
// are read one character at a time.
static std::size_t valid_stretches(const encoding& enc, const unsigned char* p, std::size_t n)
{
    static const unsigned char zeros[UTF8_BLOCK] = {};
    std::size_t at = 0;
    if (enc.kind == encoding_kind::utf8) {
        utf8_blocks_check check = utf8_blocks_best();
        bool high = false;
        for (std::size_t length; (length = std::min(STRETCH, (n - at) / UTF8_BLOCK * UTF8_BLOCK)) > 0;) {
            if (!check(p + at, length, at == 0 ? zeros : p + at - UTF8_BLOCK, high))
                break;
            at += length - utf8_unfinished(p + at + length);
        }
    } else if (enc.kind == encoding_kind::euc_jp || enc.cp932) {
        mbcs_check check = enc.cp932 ? sjis_check_best() : euc_check_best();
        for (std::size_t length; (length = std::min(STRETCH, n - at)) >= MBCS_BLOCK;) {
            mbcs_state state;
            if (!check(p + at, length, state))
                break;
            at += length - bytes_begun(state, enc.cp932);
        }
    }
    return at;
}

invalid_span find_invalid(const encoding& enc, const unsigned char* p, std::size_t n, bool at_end)
{
    if (enc.kind == encoding_kind::single_byte)
        return {n, 0};
    std::size_t at = valid_stretches(enc, p, n);
    while (at < n) {
        char_reading r = read_char_at(enc, p + at, n - at, at_end);
        if (r.used == 0)
            return {at, r.length};
        at += r.used;
    }
    return {at, 0};
}

} // namespace zenfold::detail
