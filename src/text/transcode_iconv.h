// The codesets the transcoder has no tables of, one character at a time
// through the C library's iconv(3), to and from code points.
#pragma once

#include <cstddef>
#include <iconv.h>

namespace zenfold::detail {

inline const iconv_t NO_ICONV = (iconv_t)-1;

// Opens iconv from codeset to code points (to_points) or back; NO_ICONV
// where the C library does not know it.
iconv_t open_iconv(const char* codeset, bool to_points);
void close_iconv(iconv_t& cd);

// Up to this many code points from one character (BIG5-HKSCS gives two
// for some).
inline constexpr int ICONV_POINTS = 4;

// Decodes one character from the n > 0 bytes at p, as the decoders of
// transcode_codes.h: returns the bytes it used, or 0 to wait for more
// (never with at_end). Sets count to how many code points it gave (a byte
// that begins no character gives one, NOT_A_CHAR + byte).
int iconv_decode(iconv_t cd, const unsigned char* p, std::size_t n, bool at_end, char32_t (&points)[ICONV_POINTS],
                 int& count);

// Writes c's bytes to out (room for 16) and returns their count, with
// those of a character held back before it; c's own may be held back for
// the character after. mapped: false where the codeset has none for c.
int iconv_encode(iconv_t cd, char32_t c, unsigned char* out, bool& mapped);

// Writes what the converter holds back, and returns its count: before
// bytes written as they are, and at the end of a text.
int iconv_finish(iconv_t cd, unsigned char* out);

} // namespace zenfold::detail
