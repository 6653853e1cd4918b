// The transcoder's loop, one for each pair of codecs: runs of ASCII copied
// as they are, every other character decoded and encoded straight into the
// staging buffer.
#include <bit>
#include <cstdint>
#include <cstring>

#include "transcode_codes.h"
#include "transcode_fast.h"
#include "transcode_state.h"

namespace zenfold::detail {

namespace {

using enum codec_kind;

// Decodes one character (from has tables) or up to ICONV_POINTS code points
// (from iconv) into points, setting count.
template <codec_kind From>
inline int decode(transcoder& t, const unsigned char* p, std::size_t n, bool at_end,
                  char32_t (&points)[ICONV_POINTS], int& count)
{
    count = 1;
    if constexpr (From == cp932 || From == euc_jp || From == utf8) {
        if (t.map) {
            char32_t mapped[2] = {0, 0};
            int used = decode_mapped(*t.map, p, n, at_end, mapped, count);
            points[0] = mapped[0];
            points[1] = mapped[1];
            return used;
        }
    }
    if constexpr (From == utf8)
        return decode_utf8_point(p, n, at_end, points[0]);
    else if constexpr (From == cp932)
        return decode_cp932_point(p, n, at_end, points[0]);
    else if constexpr (From == euc_jp)
        return decode_euc_point(p, n, at_end, points[0]);
    else
        return iconv_decode(t.decoder, p, n, at_end, points, count);
}

// Writes c's bytes to out and returns their count, or -1 where the output
// has none (mapped false, for iconv, which may write what it held back).
template <codec_kind To>
inline int encode(transcoder& t, char32_t c, unsigned char* out, bool& mapped)
{
    int n;
    if constexpr (To == utf8)
        n = encode_utf8_point(c, out);
    else if constexpr (To == cp932)
        n = encode_cp932_point(c, out);
    else if constexpr (To == euc_jp)
        n = encode_euc_point(c, out);
    else
        return iconv_encode(t.encoder, c, out, mapped);
    mapped = n >= 0;
    return mapped ? n : 0;
}

// Writes c, or the other form of one of the seven, to out; returns the
// bytes written, mapped false where neither has any. Between Shift_JIS and
// EUC-JP, one of the seven is written in the output's own form of it even
// where the output has a code for the input's code point too (EUC-JP's JIS
// X 0212 has U+FF5E, but Shift_JIS's 〜 is EUC-JP's A1C1).
template <codec_kind From, codec_kind To>
inline int put_point(transcoder& t, char32_t c, unsigned char* out, bool& mapped)
{
    if constexpr ((From == cp932 && To == euc_jp) || (From == euc_jp && To == cp932)) {
        if (char32_t own = own_form(c, To == euc_jp)) {
            int n = encode<To>(t, own, out, mapped);
            if (mapped)
                return n;
        }
    }
    int n = encode<To>(t, c, out, mapped);
    if (mapped)
        return n;
    char32_t other = other_form(c);
    if (other == 0)
        return n;
    return n + encode<To>(t, other, out + n, mapped);
}

// The fast steps of a pair: its vector step first, where there is one,
// then the plain step for about a block, which takes what the vector step
// leaves before the loop takes the rest.
template <codec_kind From>
inline std::size_t fast_to_utf8_at(const transcoder& t, const unsigned char* in, std::size_t i, std::size_t n,
                                   unsigned char*& out, const unsigned char* vector_limit, const unsigned char* limit)
{
    std::size_t stop = n;
    if (t.to_utf8_vector) {
        if (out <= vector_limit)
            i = t.to_utf8_vector(in, i, n, out, vector_limit, t.map.get());
        stop = i + 64;
    }
    // The plain step's tables know nothing of a map, nor of EUC-JP's bytes
    // that are no text to the reading for invalid input: the loop takes the
    // rest.
    return t.map || (From == euc_jp && t.stop_invalid) ? i : fast_to_utf8<From == cp932>(in, i, stop, n, out, limit);
}

inline std::size_t fast_utf8_to_cp932_at(transcoder& t, const unsigned char* in, std::size_t i, std::size_t n,
                                         unsigned char*& out, const unsigned char* vector_limit,
                                         const unsigned char* limit, bool counting)
{
    line_place place{t.line, t.column};
    std::size_t stop = n;
    if (t.to_cp932_vector) {
        if (out <= vector_limit)
            i = t.to_cp932_vector(in, i, n, out, vector_limit, counting ? &place : nullptr,
                                  t.map ? t.cp932_mapped.data() : nullptr);
        stop = i + 64;
    }
    // The plain step's tables know nothing of a map: the loop takes the rest.
    if (t.map)
        stop = i;
    i = counting ? fast_utf8_to_cp932<true>(in, i, stop, n, out, limit, place)
                 : fast_utf8_to_cp932<false>(in, i, stop, n, out, limit, place);
    t.line = place.line;
    t.column = place.column;
    return i;
}

template <codec_kind From, codec_kind To>
std::size_t run(transcoder& t, const unsigned char* in, std::size_t n, bool at_end)
{
    unsigned char* const base = t.staging.get();
    unsigned char* const end = base + STAGING_SIZE;
    unsigned char* const limit = end - CHAR_ROOM;
    unsigned char* const vector_limit = end - VECTOR_ROOM;
    unsigned char* out = base + t.used;
    // Lines and columns matter only until the first character the output
    // cannot hold, and UTF-8 holds all.
    bool counting = To != utf8 && t.found.count == 0;
    std::size_t i = 0;
    while (i < n) {
        if constexpr (FAST_STEPS && To == utf8 && (From == cp932 || From == euc_jp))
            i = fast_to_utf8_at<From>(t, in, i, n, out, vector_limit, limit);
        else if constexpr (FAST_STEPS && From == utf8 && To == cp932)
            i = fast_utf8_to_cp932_at(t, in, i, n, out, vector_limit, limit, counting);
        if (i == n)
            break;
        if (in[i] < 0x80) {
            // Most runs are short: one word finds them, and is copied whole.
            std::uint64_t word;
            if (To != iconv && std::endian::native == std::endian::little && n - i >= 8 && out <= limit &&
                (std::memcpy(&word, in + i, 8), (word & HIGH_BITS) != 0)) {
                std::size_t ascii = (std::size_t)std::countr_zero(word & HIGH_BITS) / 8;
                std::memcpy(out, in + i, 8);
                out += ascii;
                if (counting)
                    count_ascii(t, in + i, ascii);
                i += ascii;
                continue;
            }
            std::size_t ascii = t.span(in + i, n - i);
            if (counting)
                count_ascii(t, in + i, ascii);
            if (To != iconv && ascii <= (std::size_t)(end - out)) {
                std::memcpy(out, in + i, ascii);
                out += ascii;
            } else {
                t.used = (std::size_t)(out - base);
                if (!put_bytes(t, in + i, ascii))
                    return i;
                out = base + t.used;
            }
            i += ascii;
            continue;
        }
        char32_t points[ICONV_POINTS] = {};
        int count;
        int used = decode<From>(t, in + i, n - i, at_end, points, count);
        if (used == 0)
            break;
        // EUC-JP's bytes 80..A0 alone are C1 controls to the C library's
        // iconv, but no text to the reading for invalid input.
        if constexpr (From == euc_jp)
            if (t.stop_invalid && used == 1 && in[i] >= 0x80)
                points[0] = NOT_A_CHAR + in[i];
        t.column += counting;
        for (int k = 0; k < count; ++k) {
            // A UTF-8 character a map makes two is two in the converted text.
            if constexpr (From == utf8)
                t.column += counting && k > 0;
            if (out > limit) {
                t.used = (std::size_t)(out - base);
                if (!flush_staging(t))
                    return i;
                out = base;
            }
            if (is_not_a_char(points[k])) {
                if (t.stop_invalid) {
                    t.invalid_stopped = true;
                    t.used = (std::size_t)(out - base);
                    return i;
                }
                t.used = (std::size_t)(out - base);
                unsigned char byte = (unsigned char)(points[k] - NOT_A_CHAR);
                if (!put_bytes(t, &byte, 1))
                    return i;
                out = base + t.used;
                continue;
            }
            bool mapped;
            out += put_point<From, To>(t, points[k], out, mapped);
            if (!mapped) {
                t.used = (std::size_t)(out - base);
                if (!put_unmappable(t, points[k]))
                    return i;
                out = base + t.used;
                counting = false;
            }
        }
        i += (std::size_t)used;
    }
    t.used = (std::size_t)(out - base);
    return i;
}

template <codec_kind From>
transcode_loop loop_to(codec_kind to)
{
    switch (to) {
    case utf8:
        return run<From, utf8>;
    case cp932:
        return run<From, cp932>;
    case euc_jp:
        return run<From, euc_jp>;
    case iconv:
        break;
    }
    return run<From, iconv>;
}

} // namespace

transcode_loop loop_for(codec_kind from, codec_kind to)
{
    switch (from) {
    case utf8:
        return loop_to<utf8>(to);
    case cp932:
        return loop_to<cp932>(to);
    case euc_jp:
        return loop_to<euc_jp>(to);
    case iconv:
        break;
    }
    return loop_to<iconv>(to);
}

} // namespace zenfold::detail
