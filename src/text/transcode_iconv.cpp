// The transcoder's codesets by way of the C library's iconv(3), between
// the codeset and UTF-32LE, a character at a time.
#include "transcode_iconv.h"

#include <cerrno>
#include <cstring>

#include "encoding.h"
#include "transcode_codes.h"

namespace zenfold::detail {

iconv_t open_iconv(const char* codeset, bool to_points)
{
    return to_points ? iconv_open("UTF-32LE", codeset) : iconv_open(codeset, "UTF-32LE");
}

void close_iconv(iconv_t& cd)
{
    if (cd != NO_ICONV)
        iconv_close(cd);
    cd = NO_ICONV;
}

static char32_t point_at(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (char32_t)p[3] << 24; }

// Converts one character: with room for one code point first, so that
// iconv takes no more than one, then for more while it finds too little.
int iconv_decode(iconv_t cd, const unsigned char* p, std::size_t n, bool at_end, char32_t (&points)[ICONV_POINTS],
                 int& count)
{
    std::size_t take = n < (std::size_t)MAX_CHAR_BYTES ? n : (std::size_t)MAX_CHAR_BYTES;
    for (std::size_t room = 4; room <= 4 * ICONV_POINTS; room += 4) {
        unsigned char out[4 * ICONV_POINTS];
        char* in_at = (char*)p;
        std::size_t in_left = take;
        char* out_at = (char*)out;
        std::size_t out_left = room;
        std::size_t result = iconv(cd, &in_at, &in_left, &out_at, &out_left);
        int error = result == (std::size_t)-1 ? errno : 0;
        if (in_left < take) {
            count = (int)(room - out_left) / 4;
            for (int k = 0; k < count; ++k)
                points[k] = point_at(out + 4 * k);
            return (int)(take - in_left);
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (error == E2BIG)
            continue;
        if (error == EINVAL && !at_end && n < (std::size_t)MAX_CHAR_BYTES)
            return 0;
        break;
    }
    count = 1;
    return not_a_char(p[0], points[0]);
}

int iconv_encode(iconv_t cd, char32_t c, unsigned char* out, bool& mapped)
{
    unsigned char in[4] = {(unsigned char)c, (unsigned char)(c >> 8), (unsigned char)(c >> 16),
                           (unsigned char)(c >> 24)};
    char* in_at = (char*)in;
    std::size_t in_left = sizeof in;
    char* out_at = (char*)out;
    std::size_t out_left = MAX_CHAR_BYTES;
    // Where c has no bytes, what the converter held back before it may
    // still come out.
    mapped = iconv(cd, &in_at, &in_left, &out_at, &out_left) != (std::size_t)-1 && in_left == 0;
    return MAX_CHAR_BYTES - (int)out_left;
}

int iconv_finish(iconv_t cd, unsigned char* out)
{
    char* out_at = (char*)out;
    std::size_t out_left = MAX_CHAR_BYTES;
    iconv(cd, nullptr, nullptr, &out_at, &out_left);
    return MAX_CHAR_BYTES - (int)out_left;
}

} // namespace zenfold::detail
