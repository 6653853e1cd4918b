// Multibyte encodings: bytes to wide characters and back, exactly.
//
// Character values: UTF-8 gives code points; the double-byte encodings and
// EUC-JP give a multi-byte character as its bytes packed into one integer
// (lead byte highest); single-byte encodings give the byte. A byte that
// begins no well-formed character becomes INVALID_BASE + byte, a value no
// real character takes, and is written back as that same byte.
#pragma once

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <locale.h>

namespace zenfold::detail {

// A character's value as an unsigned number. wchar_t is signed on some
// systems (x86, s390x) and unsigned on others (ARM), so values are compared
// as this, never as wchar_t: no test may depend on c < 0 meaning anything.
inline std::uint32_t char_value(wchar_t c) { return static_cast<std::uint32_t>(c); }

inline constexpr wchar_t INVALID_BASE = 0x7fffff00;

inline bool is_invalid_char(wchar_t c) { return char_value(c) - char_value(INVALID_BASE) < 0x100; }

// Longest byte sequence of one character in any encoding handled here,
// including those of the system's own multibyte conversion.
inline constexpr int MAX_CHAR_BYTES = 16;

enum class encoding_kind { utf8, double_byte, euc_jp, single_byte, system };

struct encoding {
    encoding_kind kind = encoding_kind::utf8;
    bool lead[256] = {};          // double_byte: bytes that begin two-byte characters
    bool cp932 = false;           // Shift_JIS as CP932: some characters have several byte forms
    locale_t locale = nullptr;    // system: the locale whose conversion is used
};

void set_utf8(encoding& enc);
void set_single_byte(encoding& enc);
void set_euc_jp(encoding& enc);
// Double-byte with lead bytes first..last.
void set_double_byte(encoding& enc, unsigned char first, unsigned char last);
void set_shift_jis(encoding& enc);
// The C library's conversion for a locale whose characters may take several bytes.
void set_system(encoding& enc, locale_t locale);

// Decodes one character from the n > 0 bytes at p. Returns the bytes it
// used, or 0 when those bytes begin a character that the next bytes may
// complete; with at_end (no more bytes will come) it never returns 0.
int decode_char(const encoding& enc, const unsigned char* p, std::size_t n, bool at_end, wchar_t& out);

// Writes the UTF-8 bytes of the code point c (at most 4) to out and
// returns their count, or -1 for a surrogate or a value past U+10FFFF.
inline int encode_utf8_point(char32_t c, unsigned char* out)
{
    if (c < 0x80) {
        out[0] = (unsigned char)c;
        return 1;
    }
    if (c < 0x800) {
        out[0] = (unsigned char)(0xc0 | c >> 6);
        out[1] = (unsigned char)(0x80 | (c & 0x3f));
        return 2;
    }
    if (c < 0x10000) {
        if (c >= 0xd800 && c <= 0xdfff)
            return -1;
        out[0] = (unsigned char)(0xe0 | c >> 12);
        out[1] = (unsigned char)(0x80 | (c >> 6 & 0x3f));
        out[2] = (unsigned char)(0x80 | (c & 0x3f));
        return 3;
    }
    if (c >= 0x110000)
        return -1;
    out[0] = (unsigned char)(0xf0 | c >> 18);
    out[1] = (unsigned char)(0x80 | (c >> 12 & 0x3f));
    out[2] = (unsigned char)(0x80 | (c >> 6 & 0x3f));
    out[3] = (unsigned char)(0x80 | (c & 0x3f));
    return 4;
}

// Writes the bytes of c to out. Returns their count, or -1 when c has none.
int encode_char(const encoding& enc, wchar_t c, unsigned char* out);

// True when every byte below 0x80 is a character of its own, its value the byte.
inline bool ascii_is_plain(const encoding& enc) { return enc.kind != encoding_kind::system; }

} // namespace zenfold::detail
