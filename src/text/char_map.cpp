// A character decoded and converted by a char_map: two-byte codes from its
// table, every other as the plain decoders read it.
#include "char_map.h"

#include "transcode_codes.h"

namespace zenfold::detail {

int decode_mapped(const char_map& map, const unsigned char* p, std::size_t n, bool at_end, char32_t (&points)[2],
                  int& count)
{
    count = 1;
    unsigned char b = p[0];
    bool pair = map.euc ? in_range(b, 0xa1, 0xfe) : cp932_lead(b);
    if (!pair)
        return map.euc ? decode_euc_point(p, n, at_end, points[0]) : decode_cp932_point(p, n, at_end, points[0]);
    if (n < 2)
        return at_end ? not_a_char(b, points[0]) : 0;
    std::uint32_t result = map.pairs[map_row(map.euc, b) * 256 + p[1]];
    if (result == 0)
        return not_a_char(b, points[0]);
    points[0] = map_first(result);
    points[1] = map_second(result);
    count = 1 + (points[1] != 0);
    return 2;
}

} // namespace zenfold::detail
