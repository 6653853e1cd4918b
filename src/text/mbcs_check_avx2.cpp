// The Shift_JIS and EUC-JP checks of 64 bytes a step with AVX2: sets of
// byte values by two nibble lookups each (see mbcs_blocks.h for how a
// block's masks read).
#include "mbcs_check.h"

#if defined(__x86_64__)
#include <cstdint>
#include <immintrin.h>

#include "mbcs_blocks.h"

namespace zenfold::detail {

#define CHECK_TARGET __attribute__((target("avx2")))

namespace {

// A set of byte values by the low nibble: bit h of low[l] holds the byte
// 0xhl for h < 8, bit h - 8 of high[l] for the others. Made by the
// compiler.
struct byte_set {
    unsigned char low[16] = {}, high[16] = {};
};

template <class Member> constexpr byte_set set_of(Member member)
{
    byte_set s;
    for (unsigned b = 0; b < 256; ++b)
        if (member((unsigned char)b))
            (b < 0x80 ? s.low : s.high)[b & 15] |= (unsigned char)(1u << (b >> 4 & 7));
    return s;
}

constexpr bool has(const byte_set& s, unsigned char b)
{
    return ((b < 0x80 ? s.low : s.high)[b & 15] >> (b >> 4 & 7) & 1) != 0;
}

struct set_tables {
    __m256i low, high;
};

CHECK_TARGET set_tables tables(const byte_set& s)
{
    return {_mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)s.low)),
            _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)s.high))};
}

// 32 bytes as keys of set lookups: low keeps bit 7 and the low nibble, so
// that a lookup by it finds the low table's entry below 0x80 and zero
// above; high, with bit 7 flipped, the other way round; bit is
// 1 << (high nibble & 7), the bit of each byte in its entry.
struct set_keys {
    __m256i low, high, bit;
};

CHECK_TARGET set_keys keys(__m256i bytes)
{
    const __m256i bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                          32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    __m256i low = _mm256_and_si256(bytes, _mm256_set1_epi8((char)0x8f));
    __m256i nibble = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0f));
    return {low, _mm256_xor_si256(low, _mm256_set1_epi8((char)0x80)), _mm256_shuffle_epi8(bits, nibble)};
}

// The entries of each byte: bit holds it in the set. Of a set of bytes
// above 0x7F alone, one lookup.
CHECK_TARGET __m256i entries(const set_keys& k, const set_tables& s)
{
    return _mm256_or_si256(_mm256_shuffle_epi8(s.low, k.low), _mm256_shuffle_epi8(s.high, k.high));
}
CHECK_TARGET __m256i high_entries(const set_keys& k, const set_tables& s) { return _mm256_shuffle_epi8(s.high, k.high); }

// Bit i for each byte i of the 32 whose entries hold it.
CHECK_TARGET std::uint64_t found(const set_keys& k, __m256i entries)
{
    return (std::uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(entries, k.bit), k.bit));
}

// The bytes right before each of the 32 at p + i: the first from before
// the input (the lead carried, or zero) where i is 0.
CHECK_TARGET __m256i bytes_before(const unsigned char* p, std::size_t i, __m256i bytes, unsigned char carried)
{
    if (i > 0)
        return _mm256_loadu_si256((const __m256i*)(p + i - 1));
    __m256i before = _mm256_set1_epi8((char)carried);
    return _mm256_alignr_epi8(bytes, _mm256_permute2x128_si256(before, bytes, 0x21), 15);
}

// The lead carried into the block at p + i (carry 1; 0 for none): the byte
// before it, or first, carried into the bytes at p, where i is 0.
unsigned char carried_before(const unsigned char* p, std::size_t i, std::uint64_t carry, unsigned char first)
{
    return carry == 0 ? 0 : i > 0 ? p[i - 1] : first;
}

CHECK_TARGET bool ascii(__m256i a, __m256i b)
{
    return _mm256_testz_si256(_mm256_or_si256(a, b), _mm256_set1_epi8((char)0x80)) != 0;
}

// The plain EUC-JP check of a block, after the bytes that left state;
// carry and three say what it leaves: a character's next byte due, and
// whether state holds an 8F character.
bool plain_block(const unsigned char* p, mbcs_state& state, std::uint64_t& carry, bool& three)
{
    if (!euc_check_plain(p, MBCS_BLOCK, state))
        return false;
    carry = state.need > 0;
    three = carry && state.lead == 0x8f;
    return true;
}

// Shift_JIS: the faults of each row the lookups know, and whether a
// row's faults below 0x80 are more than any trail's.
struct sjis_sets {
    byte_set may_lead, odd_lead, bad_trail, rows[SJIS_ROW_COUNT];
    bool rows_low[SJIS_ROW_COUNT];
};

constexpr byte_set sjis_row_faults(unsigned char lead)
{
    return set_of([lead](unsigned char b) { return !cp932_pair_valid(lead, b); });
}

constexpr bool sjis_row_low(unsigned char lead)
{
    for (unsigned char b = 0; b < 0x80; ++b)
        if (cp932_pair_valid(lead, b) == sjis_bad_trail(b))
            return true;
    return false;
}

constexpr sjis_sets SJIS_SETS = {
    set_of(sjis_may_lead),
    set_of(sjis_odd_lead),
    set_of(sjis_bad_trail),
    {sjis_row_faults(SJIS_ROWS[0]), sjis_row_faults(SJIS_ROWS[1]), sjis_row_faults(SJIS_ROWS[2]),
     sjis_row_faults(SJIS_ROWS[3])},
    {sjis_row_low(SJIS_ROWS[0]), sjis_row_low(SJIS_ROWS[1]), sjis_row_low(SJIS_ROWS[2]), sjis_row_low(SJIS_ROWS[3])},
};

struct sjis_tables {
    set_tables may_lead, odd_lead, bad_trail, rows[SJIS_ROW_COUNT];
};

CHECK_TARGET bool check_sjis(const unsigned char* p, std::size_t n, mbcs_state& state)
{
    sjis_tables t;
    t.may_lead = tables(SJIS_SETS.may_lead);
    t.odd_lead = tables(SJIS_SETS.odd_lead);
    t.bad_trail = tables(SJIS_SETS.bad_trail);
    for (int r = 0; r < SJIS_ROW_COUNT; ++r)
        t.rows[r] = tables(SJIS_SETS.rows[r]);
    // A lead carried in: the first byte of all trails it, and a rare one
    // is judged with it here; the others, as the blocks' leads.
    unsigned char carried = state.need > 0 ? state.lead : 0;
    if (n > 0 && has(SJIS_SETS.odd_lead, carried) && !cp932_pair_valid(carried, p[0]))
        return false;
    std::uint64_t carry = carried != 0;
    std::size_t i = 0;
    for (; i + MBCS_BLOCK <= n; i += MBCS_BLOCK) {
        __m256i half[2] = {_mm256_loadu_si256((const __m256i*)(p + i)),
                           _mm256_loadu_si256((const __m256i*)(p + i + 32))};
        if (ascii(half[0], half[1]) & (carry == 0))
            continue;
        block_masks m;
        for (int h = 0; h < 2; ++h) {
            set_keys k = keys(half[h]);
            __m256i before = h == 0 ? bytes_before(p, i, half[0], carried)
                                    : _mm256_loadu_si256((const __m256i*)(p + i + 31));
            __m256i bad = entries(k, t.bad_trail);
            for (int r = 0; r < SJIS_ROW_COUNT; ++r) {
                __m256i after_row = _mm256_cmpeq_epi8(before, _mm256_set1_epi8((char)SJIS_ROWS[r]));
                __m256i faults = SJIS_SETS.rows_low[r] ? entries(k, t.rows[r]) : high_entries(k, t.rows[r]);
                bad = _mm256_or_si256(bad, _mm256_and_si256(after_row, faults));
            }
            m.may_lead |= found(k, high_entries(k, t.may_lead)) << 32 * h;
            m.odd_leads |= found(k, high_entries(k, t.odd_lead)) << 32 * h;
            m.trail_faults |= found(k, bad) << 32 * h;
        }
        block_parse b = parse_block(m, carry);
        std::uint64_t odd = m.odd_leads & ~b.trails;
        if ((m.trail_faults & b.trails) != 0 || (odd != 0 && !sjis_odd_valid(p + i, odd, n - i)))
            return false;
        carry = b.leads >> 63;
    }
    if (i > 0)
        state = carrying(carry != 0 ? p[i - 1] : 0);
    return sjis_check_plain(p + i, n - i, state);
}

constexpr byte_set euc_row_faults(unsigned char first)
{
    return set_of([first](unsigned char b) { return euc_row_fault(first, b); });
}

struct euc_sets {
    byte_set odd_lead, bad_trail, rows[EUC_ROW_COUNT];
};

constexpr euc_sets EUC_SETS = {
    set_of(euc_odd_lead),
    set_of(euc_bad_trail),
    {euc_row_faults(EUC_ROWS[0]), euc_row_faults(EUC_ROWS[1])},
};

struct euc_tables {
    set_tables odd_lead, bad_trail, rows[EUC_ROW_COUNT];
};

CHECK_TARGET bool check_euc(const unsigned char* p, std::size_t n, mbcs_state& state)
{
    euc_tables t;
    t.odd_lead = tables(EUC_SETS.odd_lead);
    t.bad_trail = tables(EUC_SETS.bad_trail);
    for (int r = 0; r < EUC_ROW_COUNT; ++r)
        t.rows[r] = tables(EUC_SETS.rows[r]);
    // 8F and its bytes carried in: state holds them. Another lead carried
    // in: the first byte trails it, and an odd one is judged with it here.
    bool three = state.need > 0 && state.lead == 0x8f;
    unsigned char carried = state.need > 0 ? state.lead : 0;
    if (n > 0 && !three && has(EUC_SETS.odd_lead, carried) && !euc_odd_pair(carried, p[0]))
        return false;
    std::uint64_t carry = carried != 0;
    std::size_t i = 0;
    for (; i + MBCS_BLOCK <= n; i += MBCS_BLOCK) {
        __m256i half[2] = {_mm256_loadu_si256((const __m256i*)(p + i)),
                           _mm256_loadu_si256((const __m256i*)(p + i + 32))};
        if (ascii(half[0], half[1]) & (carry == 0))
            continue;
        if (three) {
            if (!plain_block(p + i, state, carry, three))
                return false;
            continue;
        }
        block_masks m;
        for (int h = 0; h < 2; ++h) {
            set_keys k = keys(half[h]);
            __m256i before = h == 0 ? bytes_before(p, i, half[0], carried)
                                    : _mm256_loadu_si256((const __m256i*)(p + i + 31));
            __m256i bad = entries(k, t.bad_trail);
            for (int r = 0; r < EUC_ROW_COUNT; ++r) {
                __m256i after_row = _mm256_cmpeq_epi8(before, _mm256_set1_epi8((char)EUC_ROWS[r]));
                bad = _mm256_or_si256(bad, _mm256_and_si256(after_row, high_entries(k, t.rows[r])));
            }
            m.may_lead |= (std::uint64_t)(std::uint32_t)_mm256_movemask_epi8(half[h]) << 32 * h;
            m.odd_leads |= found(k, high_entries(k, t.odd_lead)) << 32 * h;
            m.trail_faults |= found(k, bad) << 32 * h;
        }
        block_parse b = parse_block(m, carry);
        std::uint64_t odd = m.odd_leads & ~b.trails;
        int verdict = odd != 0 ? euc_odd_verdict(p + i, odd, n - i) : 1;
        if (verdict < 0) { // an 8F: three bytes, which the parse does not know
            state = carrying(carried_before(p, i, carry, carried));
            if (!plain_block(p + i, state, carry, three))
                return false;
            continue;
        }
        if ((m.trail_faults & b.trails) != 0 || verdict == 0)
            return false;
        carry = b.leads >> 63;
    }
    if (i > 0 && !three)
        state = carrying(carried_before(p, i, carry, carried));
    return euc_check_plain(p + i, n - i, state);
}

} // namespace

mbcs_check sjis_check_avx2() { return __builtin_cpu_supports("avx2") ? check_sjis : nullptr; }
mbcs_check euc_check_avx2() { return __builtin_cpu_supports("avx2") ? check_euc : nullptr; }

} // namespace zenfold::detail

#else

namespace zenfold::detail {

mbcs_check sjis_check_avx2() { return nullptr; }
mbcs_check euc_check_avx2() { return nullptr; }

} // namespace zenfold::detail

#endif
