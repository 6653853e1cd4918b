// The bitmaps of CP932's and EUC-JP's characters, generated from iconv.
#include "valid_codes.h"

#include <cstdint>

#include "valid_codes.inc"

static bool bit(const std::uint32_t* words, unsigned n) { return (words[n / 32] >> (n % 32) & 1u) != 0; }

bool cp932_pair_valid(unsigned char lead, unsigned char trail)
{
    return bit(CP932_TRAILS[lead < 0xa0 ? lead - 0x81 : lead - 0xe0 + 0x1f], trail);
}

bool euc_pair_valid(unsigned char first, unsigned char second) { return bit(EUC_0208[first - 0xa1], second - 0xa1u); }

bool euc_0212_valid(unsigned char second, unsigned char third) { return bit(EUC_0212[second - 0xa1], third - 0xa1u); }
