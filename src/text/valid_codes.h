// Which multibyte codes of CP932 and EUC-JP are characters, as the C
// library's iconv reads them: the bytes of a well-formed code that no
// character takes are no text in that encoding. Constant expressions, so
// that tables made from them are made by the compiler.
#pragma once

#include <cstdint>

namespace zenfold::detail {

#include "valid_codes.inc"

constexpr bool valid_bit(const std::uint32_t* words, unsigned n) { return (words[n / 32] >> (n % 32) & 1u) != 0; }

// Whether every bit from..to (inclusive) is set.
constexpr bool valid_bits(const std::uint32_t* words, unsigned from, unsigned to)
{
    for (unsigned n = from; n <= to; ++n)
        if (!valid_bit(words, n))
            return false;
    return true;
}

constexpr const std::uint32_t* cp932_row(unsigned char lead)
{
    return CP932_TRAILS[lead < 0xa0 ? lead - 0x81 : lead - 0xe0 + 0x1f];
}

// lead: 81..9F or E0..FC; any trail byte.
constexpr bool cp932_pair_valid(unsigned char lead, unsigned char trail) { return valid_bit(cp932_row(lead), trail); }
// JIS X 0208 in EUC-JP: both bytes A1..FE.
constexpr bool euc_pair_valid(unsigned char first, unsigned char second)
{
    return valid_bit(EUC_0208[first - 0xa1], second - 0xa1u);
}
// JIS X 0212 in EUC-JP, the two bytes after 8F: both A1..FE.
constexpr bool euc_0212_valid(unsigned char second, unsigned char third)
{
    return valid_bit(EUC_0212[second - 0xa1], third - 0xa1u);
}

// Whether every trail of a CP932 lead (40..7E, 80..FC) makes a character.
constexpr bool cp932_whole_row(unsigned char lead)
{
    return valid_bits(cp932_row(lead), 0x40, 0x7e) && valid_bits(cp932_row(lead), 0x80, 0xfc);
}
// Whether every second byte (A1..FE) after an EUC-JP first byte A1..FE does.
constexpr bool euc_whole_row(unsigned char first) { return valid_bits(EUC_0208[first - 0xa1], 0, 0xfe - 0xa1); }

} // namespace zenfold::detail
