// Mark classes from the windows to mark: exact merges first, then the
// cheapest lossy ones until eight classes remain.
#include "mark_classes.h"

#include <algorithm>
#include <iterator>

#include "common_text.h"

namespace zenfold::detail {

namespace {

using namespace common_texts;
static_assert(TEXT_WINDOW == WINDOW_BYTES);

// A product of nibble sets: set[2k] the high nibbles of byte k, set[2k + 1] its low ones.
inline constexpr int SETS = 2 * WINDOW_BYTES;
struct product {
    std::uint16_t set[SETS];
};

constexpr int MAX_PRODUCTS = 4096;
constexpr int CLASSES = 8;
// Above this many products after the exact merges, windows are cut shorter
// before the costed merges, which look at every pair.
constexpr int COSTED_PRODUCTS = 40;


std::uint16_t nibble_range(int first, int last) { return (std::uint16_t)((2u << last) - (1u << first)); }

// The smallest product of nibble sets holding the bytes first..last.
void hull(product& p, int k, int first, int last)
{
    if (first >> 4 == last >> 4) {
        p.set[2 * k] = (std::uint16_t)(1u << (first >> 4));
        p.set[2 * k + 1] = nibble_range(first & 15, last & 15);
    } else {
        p.set[2 * k] = nibble_range(first >> 4, last >> 4);
        p.set[2 * k + 1] = 0xffff;
    }
}

struct weighted {
    product p;
    float share;
    float part_of[SETS]; // 1 / the size of each set
};
// The windows collected so far, as products, and the common text that
// costs their merges.
struct merge_state {
    product products[MAX_PRODUCTS];
    int count = 0;
    int width = 0;
    weighted common[16];
    int common_count = 0;
    float own[COSTED_PRODUCTS];
    float added[COSTED_PRODUCTS][COSTED_PRODUCTS];
};

constexpr struct byte_bits {
    unsigned char of[256];
    constexpr byte_bits() : of()
    {
        for (int b = 1; b < 256; ++b)
            of[b] = (unsigned char)(of[b >> 1] + (b & 1));
    }
} byte_bits_table;

int bits_of(std::uint16_t set) { return byte_bits_table.of[set & 0xff] + byte_bits_table.of[set >> 8]; }

void set_common(merge_state& m, const common_text* text, int n)
{
    m.common_count = n;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < WINDOW_BYTES; ++k) {
            const unsigned char* r = k < m.width && text[i].range[k][1] ? text[i].range[k] : ANY;
            hull(m.common[i].p, k, r[0], r[1]);
        }
        m.common[i].share = text[i].share;
        for (int s = 0; s < SETS; ++s)
            m.common[i].part_of[s] = 1.0f / (float)bits_of(m.common[i].p.set[s]);
    }
}

// How often ordinary text would be marked by p.
float cost(const merge_state& m, const product& p)
{
    float total = 0;
    for (int i = 0; i < m.common_count; ++i) {
        float part = m.common[i].share;
        for (int s = 0; s < 2 * m.width && part != 0; ++s)
            part *= (float)bits_of(p.set[s] & m.common[i].p.set[s]) * m.common[i].part_of[s];
        total += part;
    }
    // Anything else, a little.
    float size = 1;
    for (int s = 0; s < 2 * m.width; ++s)
        size *= (float)bits_of(p.set[s]) / 16;
    return total + 0.01f * size;
}

product merged(const product& a, const product& b)
{
    product m;
    for (int s = 0; s < SETS; ++s)
        m.set[s] = a.set[s] | b.set[s];
    return m;
}

// Merges the products that agree in the sets before `kept` and, if
// `except` >= kept, after it: with except the one set they may differ in,
// the merge is exact.
void merge_alike(merge_state& m, int kept, int except)
{
    auto key_less = [&](const product& a, const product& b) {
        for (int s = 0; s < SETS; ++s)
            if ((s < kept || s > except) && s != except && a.set[s] != b.set[s])
                return a.set[s] < b.set[s];
        return false;
    };
    std::sort(m.products, m.products + m.count, key_less);
    int n = 0;
    for (int i = 0; i < m.count; ++i) {
        if (n > 0 && !key_less(m.products[n - 1], m.products[i]))
            m.products[n - 1] = merged(m.products[n - 1], m.products[i]);
        else
            m.products[n++] = m.products[i];
    }
    m.count = n;
}

// Exact merges: products that differ in one set only.
void merge_exactly(merge_state& m)
{
    for (int s = 2 * m.width - 1; s >= 0; --s)
        merge_alike(m, s, s);
}

// Cuts windows short until few enough products remain: products that agree
// in the first `kept` sets become one.
void merge_short(merge_state& m, int limit)
{
    for (int kept = 2 * m.width - 1; kept > 0 && m.count > limit; --kept) {
        merge_alike(m, kept, SETS);
        merge_exactly(m);
    }
}

// What merging products i and j adds to the cost.
float added_cost(const merge_state& m, int i, int j)
{
    return cost(m, merged(m.products[i], m.products[j])) - m.own[i] - m.own[j];
}

void merge_cheapest(merge_state& m)
{
    float* own = m.own;
    auto& added = m.added;
    for (int i = 0; i < m.count; ++i)
        own[i] = cost(m, m.products[i]);
    for (int i = 0; i < m.count; ++i)
        for (int j = i + 1; j < m.count; ++j)
            added[i][j] = added[j][i] = added_cost(m, i, j);
    while (m.count > CLASSES) {
        int best_i = 0, best_j = 1;
        for (int i = 0; i < m.count; ++i)
            for (int j = i + 1; j < m.count; ++j)
                if (added[i][j] < added[best_i][best_j]) {
                    best_i = i;
                    best_j = j;
                }
        m.products[best_i] = merged(m.products[best_i], m.products[best_j]);
        own[best_i] = cost(m, m.products[best_i]);
        // The last product takes j's place.
        int last = m.count - 1;
        m.products[best_j] = m.products[last];
        own[best_j] = own[last];
        for (int k = 0; k < last; ++k) {
            added[best_j][k] = added[k][best_j] = added[last][k];
        }
        --m.count;
        for (int k = 0; k < m.count; ++k)
            if (k != best_i)
                added[best_i][k] = added[k][best_i] = added_cost(m, best_i, k);
    }
}

} // namespace

struct mark_class_work {
    merge_state m;
};

void mark_class_work_free::operator()(mark_class_work* w) const { delete w; }

mark_class_work_ptr start_mark_classes(int window_width, text_kind text)
{
    mark_class_work_ptr w(new mark_class_work);
    merge_state& m = w->m;
    m.count = 0;
    m.width = window_width;
    struct text_of_kind {
        const common_text* text;
        int count;
    };
    static const text_of_kind texts[] = {{utf8_text, (int)std::size(utf8_text)},
                                         {shift_jis_text, (int)std::size(shift_jis_text)},
                                         {euc_jp_text, (int)std::size(euc_jp_text)},
                                         {other_text, (int)std::size(other_text)}};
    set_common(m, texts[(int)text].text, texts[(int)text].count);
    return w;
}

void mark_window(mark_class_work& w, const unsigned char* bytes, int n)
{
    merge_state& m = w.m;
    if (m.count == MAX_PRODUCTS) {
        merge_exactly(m);
        merge_short(m, MAX_PRODUCTS / 2);
    }
    product& p = m.products[m.count++];
    for (int k = 0; k < WINDOW_BYTES; ++k) {
        if (k < n && k < m.width) {
            p.set[2 * k] = (std::uint16_t)(1u << (bytes[k] >> 4));
            p.set[2 * k + 1] = (std::uint16_t)(1u << (bytes[k] & 15));
        } else {
            p.set[2 * k] = p.set[2 * k + 1] = 0xffff;
        }
    }
}

void finish_mark_classes(mark_class_work& w, mark_classes& out)
{
    merge_state& m = w.m;
    merge_exactly(m);
    merge_short(m, COSTED_PRODUCTS);
    merge_cheapest(m);
    out = mark_classes{};
    out.width = m.width;
    for (int k = 0; k < WINDOW_BYTES; ++k)
        for (int n = 0; n < 16; ++n) {
            std::uint8_t hi = 0, lo = 0;
            for (int c = 0; c < m.count; ++c) {
                bool unused = k >= m.width;
                hi |= (std::uint8_t)((unused || m.products[c].set[2 * k] >> n & 1) << c);
                lo |= (std::uint8_t)((unused || m.products[c].set[2 * k + 1] >> n & 1) << c);
            }
            out.hi[k][n] = hi;
            out.lo[k][n] = lo;
        }
}

} // namespace zenfold::detail
