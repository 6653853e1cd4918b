// What a conversion makes of each character of CP932, EUC-JP or UTF-8, as
// code points: with it the transcoder decodes, converts and encodes in one
// pass, where the conversion changes one character at a time into at most
// two, and leaves ASCII (and in CP932 and EUC-JP half-width katakana) as
// they are. Made from a table set by the conversion itself
// (char_map_build.h); read only once made, and shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "code_maps.h"

namespace zenfold::detail {

// A character's result: its first code point in the low 16 bits, a second
// one (or 0) in the high 16; 0 for no character.
inline constexpr char32_t map_first(std::uint32_t result) { return result & 0xffff; }
inline constexpr char32_t map_second(std::uint32_t result) { return result >> 16; }

// Rows of two-byte codes, 256 to a row by the second byte: CP932's lead
// bytes 81..9F and E0..FC, EUC-JP's A1..FE.
inline constexpr std::size_t CP932_MAP_ROWS = 60;
inline constexpr std::size_t EUC_MAP_ROWS = 94;
// UTF-8's results by code point, below U+10000 (the set changes none above).
inline constexpr std::size_t UTF8_MAP_POINTS = 0x10000;

inline std::size_t map_row(bool euc, unsigned char lead)
{
    return euc ? lead - 0xa1u : lead < 0xa0 ? lead - 0x81u : lead - 0xe0u + 0x1fu;
}

enum class map_input { cp932, euc_jp, utf8 };

struct char_map {
    map_input input = map_input::cp932;
    // CP932 and EUC-JP: the results of two-byte codes by row and second
    // byte. UTF-8: the result of each code point below U+10000 (surrogates
    // 0). One more after the last: a gather reads four bytes past each.
    std::vector<std::uint32_t> pairs;
};

// One character of the map's encoding at p (n > 0 bytes) decoded and
// converted by map: as decode_cp932_point, decode_euc_point and
// decode_utf8_point (the bytes taken; 0 to wait for more; a byte that
// begins no character one NOT_A_CHAR + byte), its one or two code points in
// points and their count.
int decode_mapped(const char_map& map, const unsigned char* p, std::size_t n, bool at_end, char32_t (&points)[2],
                  int& count);

// The CP932 bytes of each code point's result below U+10000 (the map's
// encoding UTF-8), for the vector step: one byte, or two (lead low, trail
// high, or two characters of a byte each) in the low 16 bits, 0x10000 where
// the result is two characters; 0 where they are not one or two bytes in
// all. One more after the last. Throws std::bad_alloc.
std::vector<std::uint32_t> cp932_bytes_of(const char_map& map);

} // namespace zenfold::detail
