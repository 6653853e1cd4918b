// The index of joined pairs.
#include "joined_pairs.h"

#include <algorithm>

joined_pair joined_pairs[LINE_CAPACITY / 2];
int joined_count;

// Bit c of the characters below DIRECT_LIMIT that begin a pair.
static std::uint8_t first_bits[DIRECT_LIMIT / 8];

static std::uint16_t code_at(int p)
{
    return p < hankaku_table[JOINED_LINE].length ? (std::uint16_t)(JOINED_CODE + p) : 0;
}

static bool pair_less(const joined_pair& a, wchar_t first, wchar_t second)
{
    return a.first != first ? a.first < first : a.second < second;
}

void index_joined_pairs()
{
    // Only the bits set before are cleared, so that the rest stays untouched.
    for (int i = 0; i < joined_count; ++i)
        if (is_direct(joined_pairs[i].first))
            first_bits[joined_pairs[i].first / 8] = 0;
    // Each pair at its last place: sorted by the characters, the later
    // place first, and the first of each kept.
    const line_buffer& line = zenkaku_table[JOINED_LINE];
    int count = line.length / 2;
    for (int p = 0; p < count; ++p)
        joined_pairs[p] = {line.text[2 * p], line.text[2 * p + 1], (std::uint16_t)p};
    std::sort(joined_pairs, joined_pairs + count, [](const joined_pair& a, const joined_pair& b) {
        return pair_less(a, b.first, b.second) || (!pair_less(b, a.first, a.second) && a.code > b.code);
    });
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const joined_pair& e = joined_pairs[i];
        bool last_place = i == 0 || e.first != joined_pairs[i - 1].first || e.second != joined_pairs[i - 1].second;
        // A pair whose last place has no replacement is no pair.
        if (last_place && code_at(e.code) != 0)
            joined_pairs[kept++] = {e.first, e.second, code_at(e.code)};
    }
    joined_count = kept;
    for (int i = 0; i < joined_count; ++i)
        if (is_direct(joined_pairs[i].first))
            first_bits[joined_pairs[i].first / 8] |= (std::uint8_t)(1u << (joined_pairs[i].first % 8));
}

bool begins_joined_slow(wchar_t c)
{
    if (is_direct(c))
        return first_bits[c / 8] >> (c % 8) & 1;
    const joined_pair* begin = joined_pairs;
    const joined_pair* end = joined_pairs + joined_count;
    const joined_pair* found = std::lower_bound(
        begin, end, c, [](const joined_pair& e, wchar_t value) { return e.first < value; });
    return found != end && found->first == c;
}

std::uint16_t joined_code(wchar_t first, wchar_t second)
{
    const joined_pair* begin = joined_pairs;
    const joined_pair* end = joined_pairs + joined_count;
    const joined_pair* found = std::lower_bound(begin, end, joined_pair{first, second, 0},
                                                [](const joined_pair& e, const joined_pair& value) {
                                                    return pair_less(e, value.first, value.second);
                                                });
    return found != end && found->first == first && found->second == second ? found->code : 0;
}

std::uint16_t joined_code_plain(wchar_t first, wchar_t second)
{
    const line_buffer& line = zenkaku_table[JOINED_LINE];
    for (int p = line.length / 2 - 1; p >= 0; --p)
        if (line.text[2 * p] == first && line.text[2 * p + 1] == second)
            return code_at(p);
    return 0;
}
