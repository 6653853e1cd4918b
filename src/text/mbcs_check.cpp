// The plain Shift_JIS and EUC-JP checks, byte by byte as the guess's
// readings step, and the choice of check.
#include "mbcs_check.h"

#include "ascii_span.h"
#include "valid_codes.h"

namespace zenfold::detail {

static bool in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// The first byte at or after i, before n, that is above 0x7F; n if none.
static std::size_t skip_ascii(const unsigned char* p, std::size_t i, std::size_t n)
{
    return i + ascii_span_plain(p + i, n - i);
}

static bool sjis_lead(unsigned char b) { return in(b, 0x81, 0x9f) || in(b, 0xe0, 0xfc); }

static bool sjis_pair(unsigned char lead, unsigned char trail)
{
    return (in(trail, 0x40, 0x7e) || in(trail, 0x80, 0xfc)) && cp932_pair_valid(lead, trail);
}

bool sjis_check_plain(const unsigned char* p, std::size_t n, mbcs_state& state)
{
    std::size_t i = 0;
    if (state.need > 0 && n > 0) {
        if (!sjis_pair(state.lead, p[0]))
            return false;
        state.need = 0;
        i = 1;
    }
    while ((i = skip_ascii(p, i, n)) < n) {
        unsigned char b = p[i];
        if (in(b, 0xa1, 0xdf)) { // half-width katakana
            ++i;
            continue;
        }
        if (!sjis_lead(b))
            return false;
        if (i + 1 == n) {
            state.lead = b;
            state.need = 1;
            break;
        }
        if (!sjis_pair(b, p[i + 1]))
            return false;
        i += 2;
    }
    return true;
}

// Takes b as the next byte of the character that state has begun.
static bool euc_next(mbcs_state& state, unsigned char b)
{
    if (!(state.lead == 0x8e ? in(b, 0xa1, 0xdf) : in(b, 0xa1, 0xfe)))
        return false;
    if (state.lead == 0x8f && state.need == 2) {
        state.second = b;
        state.need = 1;
        return true;
    }
    state.need = 0;
    if (state.lead == 0x8f)
        return euc_0212_valid(state.second, b);
    return state.lead == 0x8e || euc_pair_valid(state.lead, b);
}

bool euc_check_plain(const unsigned char* p, std::size_t n, mbcs_state& state)
{
    std::size_t i = 0;
    while (i < n) {
        if (state.need > 0) {
            if (!euc_next(state, p[i++]))
                return false;
            continue;
        }
        if ((i = skip_ascii(p, i, n)) == n)
            break;
        unsigned char b = p[i++];
        if (!in(b, 0xa1, 0xfe) && b != 0x8e && b != 0x8f)
            return false;
        state.lead = b;
        state.need = b == 0x8f ? 2 : 1;
    }
    return true;
}

mbcs_check sjis_check_best()
{
    mbcs_check avx2 = sjis_check_avx2();
    return avx2 ? avx2 : sjis_check_plain;
}

mbcs_check euc_check_best()
{
    mbcs_check avx2 = euc_check_avx2();
    return avx2 ? avx2 : euc_check_plain;
}

} // namespace zenfold::detail
