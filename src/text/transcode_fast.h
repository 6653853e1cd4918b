// The transcoder's fast steps for the common pairs, CP932 or EUC-JP into
// UTF-8 and UTF-8 into CP932: each character's output found in one table
// and written as a whole word, runs of ASCII copied a word at a time. Each
// step takes what it can and leaves the rest (a byte that is no character,
// a character the output cannot hold, the last bytes of the input, a full
// staging buffer) to the transcoder's loop, which handles every case.
// Little-endian processors only: the words are written low byte first.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "code_maps.h"

namespace zenfold::detail {

inline constexpr bool FAST_STEPS = std::endian::native == std::endian::little;

// A code point's UTF-8 bytes in a word, the first lowest, and their count
// in the top byte; 0 for no code point (0).
constexpr std::uint32_t utf8_word(char32_t c)
{
    if (c == 0)
        return 0;
    if (c < 0x80)
        return c | 1u << 24;
    if (c < 0x800)
        return (0xc0 | c >> 6) | (0x80 | (c & 0x3f)) << 8 | 2u << 24;
    return (0xe0 | c >> 12) | (0x80 | (c >> 6 & 0x3f)) << 8 | (0x80 | (c & 0x3f)) << 16 | 3u << 24;
}

// Each byte alone, below 0x80 too, as UTF-8 words.
constexpr std::array<std::uint32_t, 256> byte_words(const std::uint16_t (&points)[128])
{
    std::array<std::uint32_t, 256> words{};
    for (unsigned b = 1; b < 256; ++b)
        words[b] = utf8_word(b < 0x80 ? b : points[b - 0x80]);
    return words;
}

template <std::size_t rows, std::size_t columns>
constexpr std::array<std::array<std::uint32_t, columns>, rows> row_words(const std::uint16_t (&points)[rows][columns])
{
    std::array<std::array<std::uint32_t, columns>, rows> words{};
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            words[r][c] = utf8_word(points[r][c]);
    return words;
}

inline constexpr auto CP932_BYTE_WORDS = byte_words(CP932_BYTE_POINTS);
inline constexpr auto CP932_PAIR_WORDS = row_words(CP932_PAIR_POINTS);
inline constexpr auto EUC_BYTE_WORDS = byte_words(EUC_BYTE_POINTS);
inline constexpr auto EUC_0208_WORDS = row_words(EUC_0208_POINTS);

// CP932's row of each lead byte in CP932_PAIR_POINTS, + 1; 0 for the others.
inline constexpr auto CP932_LEAD_ROWS = [] {
    std::array<std::uint8_t, 256> rows{};
    for (unsigned b = 0x81; b <= 0xfc; ++b)
        if (cp932_lead((unsigned char)b))
            rows[b] = (std::uint8_t)(b < 0xa0 ? b - 0x81 + 1 : b - 0xe0 + 0x1f + 1);
    return rows;
}();

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;

// Copies the bytes below 0x80 at in + i, eight at a time (eight readable at
// in + i, room for eight at out): returns how many.
inline std::size_t copy_ascii_word(const unsigned char* in, unsigned char* out)
{
    std::uint64_t word;
    std::memcpy(&word, in, 8);
    std::memcpy(out, in, 8);
    std::uint64_t high = word & HIGH_BITS;
    return high ? (std::size_t)std::countr_zero(high) / 8 : 8;
}

// The UTF-8 word of the CP932 character at in (two bytes readable), and its
// length in bytes; 0 where it is none.
inline std::uint32_t cp932_word(const unsigned char* in, std::size_t& length)
{
    unsigned row = CP932_LEAD_ROWS[in[0]];
    length = 1 + (row != 0);
    if (row == 0)
        return CP932_BYTE_WORDS[in[0]];
    unsigned trail = in[1] - 0x40u;
    return trail <= 0xfc - 0x40 ? CP932_PAIR_WORDS[row - 1][trail] : 0;
}

// The same for EUC-JP, but for 8E and 8F, left to the loop (0).
inline std::uint32_t euc_word(const unsigned char* in, std::size_t& length)
{
    unsigned char b = in[0];
    length = 1 + (b >= 0xa1);
    if (b < 0xa1)
        return b == 0x8e || b == 0x8f ? 0 : EUC_BYTE_WORDS[b];
    unsigned second = in[1] - 0xa1u;
    return b != 0xff && second < 94 ? EUC_0208_WORDS[b - 0xa1][second] : 0;
}

// CP932 (cp932) or EUC-JP into UTF-8, from in + i up to about stop while
// out stays at or below limit (32 bytes of room past it): returns where it
// stopped.
template <bool cp932>
std::size_t fast_to_utf8(const unsigned char* in, std::size_t i, std::size_t stop, std::size_t n,
                         unsigned char*& out, const unsigned char* limit)
{
    while (i < stop && i + 8 <= n && out <= limit) {
        if (in[i] < 0x80) {
            std::size_t ascii = copy_ascii_word(in + i, out);
            out += ascii;
            i += ascii;
            continue;
        }
        std::size_t length;
        std::uint32_t word = cp932 ? cp932_word(in + i, length) : euc_word(in + i, length);
        if (word == 0)
            break;
        std::memcpy(out, &word, 4);
        out += word >> 24;
        i += length;
    }
    return i;
}

// Where a text stands in its lines: the line, and the characters so far
// on it.
struct line_place {
    std::uint64_t line;
    std::uint64_t column;
};

// Counts the line feeds among the first `ascii` bytes of word (all below
// 0x80), and the bytes after the last.
inline void count_word_lines(std::uint64_t word, std::size_t ascii, line_place& place)
{
    constexpr std::uint64_t LOW7 = 0x7f7f7f7f7f7f7f7fu;
    std::uint64_t x = word ^ 0x0a0a0a0a0a0a0a0au;
    // The high bit of each byte of x that is 0, exactly.
    std::uint64_t feeds = ~(((x & LOW7) + LOW7) | x | LOW7);
    if (ascii < 8)
        feeds &= (std::uint64_t(1) << 8 * ascii) - 1;
    if (feeds == 0) {
        place.column += ascii;
        return;
    }
    place.line += (std::uint64_t)std::popcount(feeds);
    place.column = ascii - 1 - (std::size_t)(63 - std::countl_zero(feeds)) / 8;
}

// UTF-8 into CP932 the same way, three-byte characters and ASCII only,
// counting lines and columns in place where counting.
template <bool counting>
std::size_t fast_utf8_to_cp932(const unsigned char* in, std::size_t i, std::size_t stop, std::size_t n,
                               unsigned char*& out, const unsigned char* limit, line_place& place)
{
    while (i < stop && i + 8 <= n && out <= limit) {
        unsigned char b = in[i];
        if (b < 0x80) {
            std::size_t ascii = copy_ascii_word(in + i, out);
            if constexpr (counting) {
                std::uint64_t word;
                std::memcpy(&word, in + i, 8);
                count_word_lines(word, ascii, place);
            }
            out += ascii;
            i += ascii;
            continue;
        }
        if ((b & 0xf0) != 0xe0 || (in[i + 1] & 0xc0) != 0x80 || (in[i + 2] & 0xc0) != 0x80)
            break;
        char32_t c = (b & 0x0fu) << 12 | (in[i + 1] & 0x3fu) << 6 | (in[i + 2] & 0x3fu);
        // Overlong forms and surrogates are no characters: the loop's.
        std::uint16_t code = c >= 0x800 && (c < 0xd800 || c > 0xdfff) ? cp932_code(c) : 0;
        if (code == 0)
            break;
        bool two = code >= 0x100;
        std::uint16_t bytes = two ? (std::uint16_t)(code >> 8 | code << 8) : code;
        std::memcpy(out, &bytes, 2);
        out += 1 + two;
        i += 3;
        place.column += counting;
    }
    return i;
}

} // namespace zenfold::detail
