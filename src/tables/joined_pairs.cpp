// The index of joined pairs.
#include "joined_pairs.h"

#include <algorithm>

#include "cp932_twins.h"

namespace zenfold::detail {

static std::uint32_t slot_of(wchar_t first, wchar_t second)
{
    std::uint32_t h = (std::uint32_t)first * 0x9e3779b1u ^ (std::uint32_t)second * 0x85ebca77u;
    return (h ^ h >> 16) % joined_index::SLOTS;
}

static bool pair_less(const joined_pair& a, wchar_t first, wchar_t second)
{
    return a.first != first ? a.first < first : a.second < second;
}

// c and its other byte forms, with twins; returns their count.
static int forms_of(wchar_t c, bool twins, wchar_t (&forms)[3])
{
    forms[0] = c;
    return 1 + (twins ? cp932_twins(c, forms + 1) : 0);
}

void index_joined_pairs(joined_index& index, const line_buffer& from, const line_buffer& to, bool twins)
{
    // Only the bits and slots set before are cleared, so that the rest stays untouched.
    for (int i = 0; i < index.count; ++i) {
        if (is_direct(index.pairs[i].first))
            index.first_bits[index.pairs[i].first / 8] = 0;
        index.slots[index.slot_taken[i]].code = 0;
    }
    auto code_at = [&](int p) { return p < to.length ? (std::uint16_t)(JOINED_CODE + p) : (std::uint16_t)0; };
    // Each pair in every byte form of its two characters, at its last
    // place: sorted by the characters, the later place first, and the
    // first of each kept.
    joined_pair* pairs = index.pairs;
    int count = 0;
    for (int p = 0; p < from.length / 2; ++p) {
        wchar_t firsts[3], seconds[3];
        int first_forms = forms_of(from.text[2 * p], twins, firsts);
        int second_forms = forms_of(from.text[2 * p + 1], twins, seconds);
        for (int f = 0; f < first_forms; ++f)
            for (int s = 0; s < second_forms; ++s)
                pairs[count++] = {firsts[f], seconds[s], (std::uint16_t)p};
    }
    std::sort(pairs, pairs + count, [](const joined_pair& a, const joined_pair& b) {
        return pair_less(a, b.first, b.second) || (!pair_less(b, a.first, a.second) && a.code > b.code);
    });
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const joined_pair& e = pairs[i];
        bool last_place = i == 0 || e.first != pairs[i - 1].first || e.second != pairs[i - 1].second;
        // A pair whose last place has no replacement is no pair.
        if (last_place && code_at(e.code) != 0)
            pairs[kept++] = {e.first, e.second, code_at(e.code)};
    }
    index.count = kept;
    for (int i = 0; i < index.count; ++i) {
        const joined_pair& e = pairs[i];
        if (is_direct(e.first))
            index.first_bits[e.first / 8] |= (std::uint8_t)(1u << (e.first % 8));
        std::uint32_t k = slot_of(e.first, e.second);
        while (index.slots[k].code != 0)
            k = (k + 1) % joined_index::SLOTS;
        index.slots[k] = e;
        index.slot_taken[i] = k;
    }
}

bool begins_joined_slow(const joined_index& index, wchar_t c)
{
    if (is_direct(c))
        return index.first_bits[c / 8] >> (c % 8) & 1;
    const joined_pair* begin = index.pairs;
    const joined_pair* end = index.pairs + index.count;
    const joined_pair* found = std::lower_bound(
        begin, end, c, [](const joined_pair& e, wchar_t value) { return e.first < value; });
    return found != end && found->first == c;
}

std::uint16_t joined_code(const joined_index& index, wchar_t first, wchar_t second)
{
    for (std::uint32_t k = slot_of(first, second); index.slots[k].code != 0; k = (k + 1) % joined_index::SLOTS)
        if (index.slots[k].first == first && index.slots[k].second == second)
            return index.slots[k].code;
    return 0;
}

} // namespace zenfold::detail
