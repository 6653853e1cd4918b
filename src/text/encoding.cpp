// Decoding and encoding of the multibyte encodings in encoding.h.
#include "encoding.h"

#include <cstring>
#include <cwchar>

namespace zenfold::detail {

void set_utf8(encoding& enc) { enc = encoding{}; enc.kind = encoding_kind::utf8; }

void set_single_byte(encoding& enc) { enc = encoding{}; enc.kind = encoding_kind::single_byte; }

void set_euc_jp(encoding& enc) { enc = encoding{}; enc.kind = encoding_kind::euc_jp; }

void set_double_byte(encoding& enc, unsigned char first, unsigned char last)
{
    enc = encoding{};
    enc.kind = encoding_kind::double_byte;
    for (int b = first; b <= last; ++b)
        enc.lead[b] = true;
}

void set_shift_jis(encoding& enc)
{
    set_double_byte(enc, 0x81, 0x9f);
    for (int b = 0xe0; b <= 0xfc; ++b)
        enc.lead[b] = true;
    enc.cp932 = true;
}

void set_system(encoding& enc, locale_t locale)
{
    enc = encoding{};
    enc.kind = encoding_kind::system;
    enc.locale = locale;
}

static bool in_range(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// Checks that the n bytes at p begin a character of `length` bytes whose
// second byte lies in low..high and whose later bytes lie in rest_low..rest_high.
// Returns the length, 0 to wait for more bytes, or -1 when p[0] begins no character.
static int check_sequence(const unsigned char* p, std::size_t n, bool at_end, int length, unsigned char low,
                          unsigned char high, unsigned char rest_low, unsigned char rest_high)
{
    for (int i = 1; i < length; ++i) {
        if ((std::size_t)i >= n)
            return at_end ? -1 : 0;
        bool ok = i == 1 ? in_range(p[i], low, high) : in_range(p[i], rest_low, rest_high);
        if (!ok)
            return -1;
    }
    return length;
}

static int decode_utf8(const unsigned char* p, std::size_t n, bool at_end, wchar_t& out)
{
    unsigned char b = p[0];
    int length;
    if (b < 0x80) {
        out = b;
        return 1;
    }
    if (in_range(b, 0xc2, 0xdf))
        length = check_sequence(p, n, at_end, 2, 0x80, 0xbf, 0x80, 0xbf);
    else if (b == 0xe0)
        length = check_sequence(p, n, at_end, 3, 0xa0, 0xbf, 0x80, 0xbf);
    else if (b == 0xed)
        length = check_sequence(p, n, at_end, 3, 0x80, 0x9f, 0x80, 0xbf);
    else if (in_range(b, 0xe1, 0xef))
        length = check_sequence(p, n, at_end, 3, 0x80, 0xbf, 0x80, 0xbf);
    else if (b == 0xf0)
        length = check_sequence(p, n, at_end, 4, 0x90, 0xbf, 0x80, 0xbf);
    else if (b == 0xf4)
        length = check_sequence(p, n, at_end, 4, 0x80, 0x8f, 0x80, 0xbf);
    else if (in_range(b, 0xf1, 0xf3))
        length = check_sequence(p, n, at_end, 4, 0x80, 0xbf, 0x80, 0xbf);
    else
        length = -1;
    if (length <= 0) {
        if (length < 0)
            out = INVALID_BASE + b;
        return length < 0 ? 1 : 0;
    }
    wchar_t c = length == 2 ? (b & 0x1f) : length == 3 ? (b & 0x0f) : (b & 0x07);
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (p[i] & 0x3f);
    out = c;
    return length;
}

static int decode_double_byte(const encoding& enc, const unsigned char* p, std::size_t n, bool at_end,
                              wchar_t& out)
{
    unsigned char b = p[0];
    if (!enc.lead[b]) {
        out = b;
        return 1;
    }
    if (n < 2 && !at_end)
        return 0;
    if (n < 2 || p[1] == 0) {
        out = INVALID_BASE + b;
        return 1;
    }
    out = (wchar_t)(b << 8 | p[1]);
    return 2;
}

static int decode_euc_jp(const unsigned char* p, std::size_t n, bool at_end, wchar_t& out)
{
    unsigned char b = p[0];
    int length;
    if (b < 0x80) {
        out = b;
        return 1;
    }
    if (b == 0x8e)
        length = check_sequence(p, n, at_end, 2, 0xa1, 0xdf, 0, 0);
    else if (b == 0x8f)
        length = check_sequence(p, n, at_end, 3, 0xa1, 0xfe, 0xa1, 0xfe);
    else if (in_range(b, 0xa1, 0xfe))
        length = check_sequence(p, n, at_end, 2, 0xa1, 0xfe, 0, 0);
    else
        length = -1;
    if (length <= 0) {
        if (length < 0)
            out = INVALID_BASE + b;
        return length < 0 ? 1 : 0;
    }
    wchar_t c = 0;
    for (int i = 0; i < length; ++i)
        c = (c << 8) | p[i];
    out = c;
    return length;
}

// The C library's conversion, accepted only where it writes the character
// back as the same bytes, so that nothing changes on the way through.
static int decode_system(const encoding& enc, const unsigned char* p, std::size_t n, bool at_end, wchar_t& out)
{
    locale_t previous = uselocale(enc.locale);
    std::mbstate_t state{};
    wchar_t c = 0;
    std::size_t length = std::mbrtowc(&c, (const char*)p, n, &state);
    int used = 1;
    if (length == (std::size_t)-2) {
        used = at_end || n >= MAX_CHAR_BYTES ? -1 : 0;
    } else if (length == (std::size_t)-1) {
        used = -1;
    } else {
        if (length == 0)
            length = 1;
        char back[MAX_CHAR_BYTES];
        std::mbstate_t back_state{};
        std::size_t back_length = std::wcrtomb(back, c, &back_state);
        bool same = back_length == length && std::memcmp(back, p, length) == 0;
        used = same ? (int)length : -1;
    }
    uselocale(previous);
    if (used < 0) {
        out = INVALID_BASE + p[0];
        return 1;
    }
    out = c;
    return used;
}

int decode_char(const encoding& enc, const unsigned char* p, std::size_t n, bool at_end, wchar_t& out)
{
    switch (enc.kind) {
    case encoding_kind::utf8:
        return decode_utf8(p, n, at_end, out);
    case encoding_kind::double_byte:
        return decode_double_byte(enc, p, n, at_end, out);
    case encoding_kind::euc_jp:
        return decode_euc_jp(p, n, at_end, out);
    case encoding_kind::single_byte:
        out = p[0];
        return 1;
    case encoding_kind::system:
        return decode_system(enc, p, n, at_end, out);
    }
    return 0;
}

static int encode_utf8(wchar_t c, unsigned char* out) { return encode_utf8_point(char_value(c), out); }

// Packed bytes, highest first: at most `bytes` of them.
static int encode_packed(wchar_t c, int bytes, unsigned char* out)
{
    std::uint32_t v = char_value(c);
    int length = v < 0x100 ? 1 : v < 0x10000 ? 2 : v < 0x1000000 ? 3 : 4;
    if (length > bytes)
        return -1;
    for (int i = 0; i < length; ++i)
        out[i] = (unsigned char)(v >> 8 * (length - 1 - i));
    return length;
}

static int encode_system(const encoding& enc, wchar_t c, unsigned char* out)
{
    locale_t previous = uselocale(enc.locale);
    std::mbstate_t state{};
    std::size_t length = std::wcrtomb((char*)out, c, &state);
    uselocale(previous);
    return length == (std::size_t)-1 ? -1 : (int)length;
}

int encode_char(const encoding& enc, wchar_t c, unsigned char* out)
{
    if (is_invalid_char(c)) {
        out[0] = (unsigned char)(c - INVALID_BASE);
        return 1;
    }
    switch (enc.kind) {
    case encoding_kind::utf8:
        return encode_utf8(c, out);
    case encoding_kind::double_byte:
        return encode_packed(c, 2, out);
    case encoding_kind::euc_jp:
        return encode_packed(c, 3, out);
    case encoding_kind::single_byte:
        return encode_packed(c, 1, out);
    case encoding_kind::system:
        return encode_system(enc, c, out);
    }
    return -1;
}

} // namespace zenfold::detail
