// The plain UTF-8 check, and the choice of check.
#include "utf8_check.h"

namespace zenfold::detail {


static bool in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// Checks [p, end) from a character's start; a character cut at end is no fault.
static bool valid_from(const unsigned char* p, const unsigned char* end, bool& high)
{
    while (p < end) {
        unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        high = true;
        int length = in(b, 0xc2, 0xdf) ? 2 : in(b, 0xe0, 0xef) ? 3 : in(b, 0xf0, 0xf4) ? 4 : 0;
        if (length == 0)
            return false;
        // The second byte's range rules out overlong forms, surrogates and
        // code points above U+10FFFF.
        unsigned char low = b == 0xe0 ? 0xa0 : b == 0xf0 ? 0x90 : 0x80;
        unsigned char top = b == 0xed ? 0x9f : b == 0xf4 ? 0x8f : 0xbf;
        for (int k = 1; k < length; ++k) {
            if (p + k == end)
                return true;
            if (!in(p[k], k == 1 ? low : 0x80, k == 1 ? top : 0xbf))
                return false;
        }
        p += length;
    }
    return true;
}

std::size_t utf8_unfinished(const unsigned char* end)
{
    for (int k = 1; k <= 3; ++k) {
        unsigned char b = end[-k];
        if (b < 0x80)
            break;
        if (b >= 0xc0) {
            int length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
            return length > k ? (std::size_t)k : 0;
        }
    }
    return 0;
}

// Checks the bytes from the start of the character that before leaves
// unfinished (before being the bytes right before p, or zeros) to p + n.
static bool valid_after(const unsigned char* p, std::size_t n, const unsigned char* before, bool& high)
{
    // (The bytes before it were checked with before.)
    return valid_from(p - utf8_unfinished(before + UTF8_BLOCK), p + n, high);
}

bool utf8_blocks_plain(const unsigned char* p, std::size_t n, const unsigned char* before, bool& high)
{
    // A character cut at p + n is no fault here: the next bytes check it.
    return valid_after(p, n, before, high);
}

bool utf8_tail_valid(const unsigned char* p, std::size_t n, const unsigned char* before, bool& high)
{
    return valid_after(p, n, before, high);
}

utf8_blocks_check utf8_blocks_best()
{
    utf8_blocks_check avx2 = utf8_blocks_avx2();
    return avx2 ? avx2 : utf8_blocks_plain;
}

bool utf8_valid(const unsigned char* p, std::size_t n, utf8_blocks_check check, bool& high)
{
    static const unsigned char zeros[UTF8_BLOCK] = {};
    std::size_t whole = n / UTF8_BLOCK * UTF8_BLOCK;
    if (whole == 0)
        return utf8_tail_valid(p, n, zeros, high);
    return check(p, whole, zeros, high) && utf8_tail_valid(p + whole, n - whole, p + whole - UTF8_BLOCK, high);
}

} // namespace zenfold::detail
