// CP932 and EUC-JP to code points and back, by the tables that
// tools/make_code_maps.py makes from the C library's iconv: what that iconv
// reads, each code to its code point, and what it writes. Codes below 0x80
// are ASCII in both, each its own code point, and are not in the tables.
#pragma once

#include <cstdint>

namespace zenfold::detail {

#include "code_maps.inc"

// CP932's lead bytes: 81..9F and E0..FC; trail bytes: 40..FC.
constexpr bool cp932_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }

// The code point of a CP932 byte above 0x7F alone, or 0 for none.
inline char32_t cp932_byte_point(unsigned char b) { return CP932_BYTE_POINTS[b - 0x80]; }

// The code point of a CP932 lead and trail, or 0 for none.
inline char32_t cp932_pair_point(unsigned char lead, unsigned char trail)
{
    if (trail < 0x40 || trail > 0xfc)
        return 0;
    return CP932_PAIR_POINTS[lead < 0xa0 ? lead - 0x81 : lead - 0xe0 + 0x1f][trail - 0x40];
}

// The code of a code point above 0x7F in a table of pages: 0 for none.
inline std::uint16_t paged_code(const std::uint8_t (&page)[256], const std::uint16_t (*codes)[256], char32_t c)
{
    return c < 0x10000 ? codes[page[c >> 8]][c & 0xff] : 0;
}

// CP932's code of a code point above 0x7F, lead byte highest (below 0x100:
// one byte), or 0 for none.
inline std::uint16_t cp932_code(char32_t c) { return paged_code(CP932_PAGE, CP932_CODES, c); }

// EUC-JP: the code point of a byte above 0x7F alone; of 8E and a byte; of
// two bytes A1..FE; of 8F and two bytes A1..FE. 0 for none.
inline char32_t euc_byte_point(unsigned char b) { return EUC_BYTE_POINTS[b - 0x80]; }
inline char32_t euc_kana_point(unsigned char b) { return b >= 0xa1 && b <= 0xfe ? EUC_KANA_POINTS[b - 0xa1] : 0; }
inline char32_t euc_0208_point(unsigned char a, unsigned char b)
{
    return b >= 0xa1 && b <= 0xfe ? EUC_0208_POINTS[a - 0xa1][b - 0xa1] : 0;
}
inline char32_t euc_0212_point(unsigned char a, unsigned char b)
{
    return a >= 0xa1 && a <= 0xfe && b >= 0xa1 && b <= 0xfe ? EUC_0212_POINTS[a - 0xa1][b - 0xa1] : 0;
}

// EUC-JP's code of a code point above 0x7F as stored (0 for none): below
// 0x100 one byte; a low byte below 0x80 stands for 8F, the high byte and
// the low byte + 0x80; else two bytes, the high one first.
inline std::uint16_t euc_code(char32_t c) { return paged_code(EUC_PAGE, EUC_CODES, c); }

} // namespace zenfold::detail
