// One character at a time, for the transcoder: UTF-8, CP932 and EUC-JP
// decoded to code points and code points encoded, by code_maps.h; and the
// seven characters that Shift_JIS and EUC-JP give different code points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "code_maps.h"
#include "encoding.h"

namespace zenfold::detail {

// A byte that begins no character, as a decoder gives it: NOT_A_CHAR + byte.
inline constexpr char32_t NOT_A_CHAR = 0x80000000;

inline bool is_not_a_char(char32_t c) { return c >= NOT_A_CHAR; }

// Each decoder takes the n > 0 bytes at p and returns the bytes of the
// character they begin, setting c; or 0 when the next bytes may finish it
// (never with at_end: no more bytes come). A byte that begins none is one
// NOT_A_CHAR + byte.
inline int not_a_char(unsigned char b, char32_t& c)
{
    c = NOT_A_CHAR + b;
    return 1;
}

inline bool in_range(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

inline int decode_utf8_point(const unsigned char* p, std::size_t n, bool at_end, char32_t& c)
{
    unsigned char b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    int length = in_range(b, 0xc2, 0xdf) ? 2 : in_range(b, 0xe0, 0xef) ? 3 : in_range(b, 0xf0, 0xf4) ? 4 : 0;
    if (length == 0)
        return not_a_char(b, c);
    // The second byte's range rules out overlong forms, surrogates and
    // code points above U+10FFFF.
    unsigned char low = b == 0xe0 ? 0xa0 : b == 0xf0 ? 0x90 : 0x80;
    unsigned char high = b == 0xed ? 0x9f : b == 0xf4 ? 0x8f : 0xbf;
    char32_t value = b & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
        if ((std::size_t)k == n)
            return at_end ? not_a_char(b, c) : 0;
        if (!in_range(p[k], k == 1 ? low : 0x80, k == 1 ? high : 0xbf))
            return not_a_char(b, c);
        value = value << 6 | (p[k] & 0x3f);
    }
    c = value;
    return length;
}

inline int decode_cp932_point(const unsigned char* p, std::size_t n, bool at_end, char32_t& c)
{
    unsigned char b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if (!cp932_lead(b)) {
        c = cp932_byte_point(b);
        return c ? 1 : not_a_char(b, c);
    }
    if (n < 2)
        return at_end ? not_a_char(b, c) : 0;
    c = cp932_pair_point(b, p[1]);
    return c ? 2 : not_a_char(b, c);
}

inline int decode_euc_point(const unsigned char* p, std::size_t n, bool at_end, char32_t& c)
{
    unsigned char b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    std::size_t length = b == 0x8f ? 3 : b == 0x8e || in_range(b, 0xa1, 0xfe) ? 2 : 1;
    if (length == 1) {
        c = euc_byte_point(b);
        return c ? 1 : not_a_char(b, c);
    }
    if (n < length) {
        bool may_finish = !at_end && (n < 2 || in_range(p[1], 0xa1, 0xfe));
        return may_finish ? 0 : not_a_char(b, c);
    }
    c = b == 0x8e ? euc_kana_point(p[1]) : b == 0x8f ? euc_0212_point(p[1], p[2]) : euc_0208_point(b, p[1]);
    return c ? (int)length : not_a_char(b, c);
}

// Each encoder writes the bytes of c (at most 4) to out and returns their
// count, or -1 where the encoding has none (UTF-8's: encode_utf8_point in
// encoding.h).
inline int encode_cp932_point(char32_t c, unsigned char* out)
{
    if (c < 0x80) {
        out[0] = (unsigned char)c;
        return 1;
    }
    std::uint16_t code = cp932_code(c);
    if (code == 0)
        return -1;
    if (code < 0x100) {
        out[0] = (unsigned char)code;
        return 1;
    }
    out[0] = (unsigned char)(code >> 8);
    out[1] = (unsigned char)code;
    return 2;
}

inline int encode_euc_point(char32_t c, unsigned char* out)
{
    if (c < 0x80) {
        out[0] = (unsigned char)c;
        return 1;
    }
    std::uint16_t code = euc_code(c);
    if (code == 0)
        return -1;
    if (code < 0x100) {
        out[0] = (unsigned char)code;
        return 1;
    }
    if ((code & 0x80) == 0 && code >> 8 != 0x8e) {
        out[0] = 0x8f;
        out[1] = (unsigned char)(code >> 8);
        out[2] = (unsigned char)(code | 0x80);
        return 3;
    }
    out[0] = (unsigned char)(code >> 8);
    out[1] = (unsigned char)code;
    return 2;
}

// The code point EUC-JP (euc_jp) or else CP932 gives one of the seven
// that the other reads as c; 0 for any other c.
char32_t own_form(char32_t c, bool euc_jp);
// The other code point of one of the seven characters that Shift_JIS and
// EUC-JP give different code points (U+301C and U+FF5E, ...), or 0.
char32_t other_form(char32_t c);

} // namespace zenfold::detail
