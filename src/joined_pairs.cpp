// The index of joined pairs.
#include "joined_pairs.h"

#include <algorithm>

joined_pair joined_pairs[JOINED_PAIRS_MOST];
int joined_count;

// Bit c of the characters below DIRECT_LIMIT that begin a pair.
static std::uint8_t first_bits[DIRECT_LIMIT / 8];

// The pairs by a hash of their characters, for joined_code: open
// addressing, at most half full; a slot of code 0 is empty.
static constexpr std::uint32_t SLOTS = 2 * JOINED_PAIRS_MOST;
static joined_pair slots[SLOTS];
static std::uint32_t slot_taken[JOINED_PAIRS_MOST]; // by each of joined_pairs

static std::uint32_t slot_of(wchar_t first, wchar_t second)
{
    std::uint32_t h = (std::uint32_t)first * 0x9e3779b1u ^ (std::uint32_t)second * 0x85ebca77u;
    return (h ^ h >> 16) % SLOTS;
}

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
    // Only the bits and slots set before are cleared, so that the rest stays untouched.
    for (int i = 0; i < joined_count; ++i) {
        if (is_direct(joined_pairs[i].first))
            first_bits[joined_pairs[i].first / 8] = 0;
        slots[slot_taken[i]].code = 0;
    }
    // Each pair at its last place: sorted by the characters, the later
    // place first, and the first of each kept.
    // Each pair in every byte form of its two characters.
    const line_buffer& line = zenkaku_table[JOINED_LINE];
    int count = 0;
    for (int p = 0; p < line.length / 2; ++p) {
        wchar_t firsts[3] = {line.text[2 * p]};
        wchar_t seconds[3] = {line.text[2 * p + 1]};
        int first_forms = 1 + table_twins(firsts[0], firsts + 1);
        int second_forms = 1 + table_twins(seconds[0], seconds + 1);
        for (int f = 0; f < first_forms; ++f)
            for (int s = 0; s < second_forms; ++s)
                joined_pairs[count++] = {firsts[f], seconds[s], (std::uint16_t)p};
    }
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
    for (int i = 0; i < joined_count; ++i) {
        const joined_pair& e = joined_pairs[i];
        if (is_direct(e.first))
            first_bits[e.first / 8] |= (std::uint8_t)(1u << (e.first % 8));
        std::uint32_t k = slot_of(e.first, e.second);
        while (slots[k].code != 0)
            k = (k + 1) % SLOTS;
        slots[k] = e;
        slot_taken[i] = k;
    }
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
    for (std::uint32_t k = slot_of(first, second); slots[k].code != 0; k = (k + 1) % SLOTS)
        if (slots[k].first == first && slots[k].second == second)
            return slots[k].code;
    return 0;
}

std::uint16_t joined_code_plain(wchar_t first, wchar_t second)
{
    const line_buffer& line = zenkaku_table[JOINED_LINE];
    for (int p = line.length / 2 - 1; p >= 0; --p)
        if (same_char(line.text[2 * p], first) && same_char(line.text[2 * p + 1], second))
            return code_at(p);
    return 0;
}
