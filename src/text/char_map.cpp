// A character decoded and converted by a char_map: two-byte codes of CP932
// and EUC-JP, and UTF-8's code points below U+10000, from its table, every
// other as the plain decoders read it.
#include "char_map.h"

#include "transcode_codes.h"

namespace zenfold::detail {

namespace {

int decode_utf8_mapped(const char_map& map, const unsigned char* p, std::size_t n, bool at_end,
                       char32_t (&points)[2], int& count)
{
    int used = decode_utf8_point(p, n, at_end, points[0]);
    if (used > 0 && points[0] < UTF8_MAP_POINTS) {
        std::uint32_t result = map.pairs[points[0]];
        points[0] = map_first(result);
        points[1] = map_second(result);
        count = 1 + (points[1] != 0);
    }
    return used;
}

} // namespace

int decode_mapped(const char_map& map, const unsigned char* p, std::size_t n, bool at_end, char32_t (&points)[2],
                  int& count)
{
    count = 1;
    if (map.input == map_input::utf8)
        return decode_utf8_mapped(map, p, n, at_end, points, count);
    bool euc = map.input == map_input::euc_jp;
    unsigned char b = p[0];
    bool pair = euc ? in_range(b, 0xa1, 0xfe) : cp932_lead(b);
    if (!pair)
        return euc ? decode_euc_point(p, n, at_end, points[0]) : decode_cp932_point(p, n, at_end, points[0]);
    if (n < 2)
        return at_end ? not_a_char(b, points[0]) : 0;
    std::uint32_t result = map.pairs[map_row(euc, b) * 256 + p[1]];
    if (result == 0)
        return not_a_char(b, points[0]);
    points[0] = map_first(result);
    points[1] = map_second(result);
    count = 1 + (points[1] != 0);
    return 2;
}

std::vector<std::uint32_t> cp932_bytes_of(const char_map& map)
{
    std::vector<std::uint32_t> bytes(UTF8_MAP_POINTS + 1, 0);
    for (std::size_t c = 0; c < UTF8_MAP_POINTS; ++c) {
        std::uint32_t result = map.pairs[c];
        unsigned char out[4];
        int n = map_first(result) ? encode_cp932_point(map_first(result), out) : -1;
        if (n > 0 && map_second(result)) {
            int more = encode_cp932_point(map_second(result), out + n);
            n = more == 1 && n == 1 ? 2 : -1;
        }
        // A code point 0 is no output here: the vector step takes no NUL.
        if (n > 0 && out[0] != 0)
            bytes[c] = (std::uint32_t)out[0] | (n == 2 ? (std::uint32_t)out[1] << 8 : 0) |
                       (map_second(result) ? 0x10000u : 0);
    }
    return bytes;
}

} // namespace zenfold::detail
