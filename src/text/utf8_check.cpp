// The plain UTF-8 check, and the choice of check.
#include "utf8_check.h"

#include <cstring>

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

// Where the character that the block at before leaves unfinished begins:
// one of its last three bytes, or its end when it leaves none. (The bytes
// before were checked with it.)
static const unsigned char* unfinished_start(const unsigned char* before)
{
    const unsigned char* end = before + UTF8_BLOCK;
    for (int k = 1; k <= 3; ++k) {
        unsigned char b = end[-k];
        if (b < 0x80)
            break;
        if (b >= 0xc0) {
            int length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
            return length > k ? end - k : end;
        }
    }
    return end;
}

// Checks the bytes from the start of the character that before leaves
// unfinished to p + n, with them copied together where they are apart.
static bool valid_after(const unsigned char* p, std::size_t n, const unsigned char* before, bool& high, bool cut_ok)
{
    const unsigned char* start = unfinished_start(before);
    std::size_t carried = (std::size_t)(before + UTF8_BLOCK - start);
    if (carried > 0 && start + carried != p) {
        // The unfinished character and the next few bytes, side by side.
        unsigned char joined[3 + 4];
        std::size_t more = n < 4 ? n : 4;
        std::memcpy(joined, start, carried);
        std::memcpy(joined + carried, p, more);
        const unsigned char* end = joined + carried + more;
        int length = joined[0] >= 0xf0 ? 4 : joined[0] >= 0xe0 ? 3 : 2;
        if (carried + more < (std::size_t)length && !cut_ok)
            return true; // still cut: the bytes that follow tell
        if (!valid_from(joined, end < joined + length ? end : joined + length, high))
            return false;
        std::size_t used = (std::size_t)length - carried;
        return used >= n || valid_from(p + used, p + n, high);
    }
    return valid_from(carried > 0 ? start : p, p + n, high);
}

bool utf8_blocks_plain(const unsigned char* p, std::size_t n, const unsigned char* before, bool& high)
{
    // A character cut at p + n is no fault here: the next bytes check it.
    return valid_after(p, n, before, high, false);
}

bool utf8_tail_valid(const unsigned char* p, std::size_t n, const unsigned char* before, bool& high)
{
    return valid_after(p, n, before, high, true);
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
