// The seven characters of Shift_JIS and EUC-JP that the two give different
// code points.
#include "transcode_codes.h"

namespace zenfold::detail {

namespace {

// Each character's two code points: the one the C library's iconv reads
// CP932's code as first, then EUC-JP's (both read the dash as U+2015, and
// write U+2014 only in CP932).
constexpr char32_t SEVEN[7][2] = {
    {0xff5e, 0x301c}, // WAVE DASH
    {0x2225, 0x2016}, // DOUBLE VERTICAL LINE
    {0xff0d, 0x2212}, // MINUS SIGN
    {0xffe0, 0x00a2}, // CENT SIGN
    {0xffe1, 0x00a3}, // POUND SIGN
    {0xffe2, 0x00ac}, // NOT SIGN
    {0x2015, 0x2014}, // EM DASH, HORIZONTAL BAR
};

} // namespace

char32_t own_form(char32_t c, bool euc_jp)
{
    for (const auto& pair : SEVEN)
        if (pair[euc_jp ? 0 : 1] == c && pair[0] != pair[1])
            return pair[euc_jp ? 1 : 0];
    return 0;
}

char32_t other_form(char32_t c)
{
    for (const auto& pair : SEVEN) {
        if (pair[0] == c)
            return pair[1];
        if (pair[1] == c)
            return pair[0];
    }
    return 0;
}

} // namespace zenfold::detail
