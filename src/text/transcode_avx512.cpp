// CP932 and EUC-JP into UTF-8 with AVX-512, 64 input bytes a block. Which
// bytes begin a two-byte character follows from the bytes that may: in a
// run of them that begins a character, every other one does, so one
// addition over the block's 64-bit mask finds them all. Each byte's code
// point is then worked out in a 16-bit lane: ASCII as it is, half-width
// katakana computed, a two-byte character's gathered from a table of
// 16-bit code points, its places packed first so that one gather serves
// 32 bytes; with a char_map, from its table of what the conversion makes
// of each, the second code point of two going to the second byte's lane.
// Then the UTF-8 of the 64 lanes is written (utf8_write_avx512.h). The
// maskz forms throughout, as gcc 12 warns of the others' undefined vectors.
#include "transcode_vectors.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstdint>

#define STEP_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi2,popcnt")))

#include "utf8_write_avx512.h"

namespace zenfold::detail {

namespace {

constexpr std::uint64_t EVEN = 0x5555555555555555u;

// Of the bytes in `may` (those that may begin a two-byte character), the
// ones that do, where the block begins at a character's first byte: in
// each run of them, those at an even distance from its start.
inline std::uint64_t pair_firsts(std::uint64_t may)
{
    std::uint64_t starts = may & ~(may << 1);
    std::uint64_t even_runs = ((may + (starts & EVEN)) ^ may) & may;
    return (even_runs & EVEN) | (may & ~even_runs & ~EVEN);
}

// The code points of two-byte characters by lead row and second byte, 256
// to a row (0 for a second byte that makes none), with one more after the
// last: a gather reads four bytes for each.
template <std::size_t rows, std::size_t columns>
constexpr std::array<std::uint16_t, rows * 256 + 1> flat_points(const std::uint16_t (&points)[rows][columns],
                                                                 unsigned first_column)
{
    std::array<std::uint16_t, rows * 256 + 1> flat{};
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            flat[r * 256 + first_column + c] = points[r][c];
    return flat;
}

constexpr auto CP932_PAIRS = flat_points(CP932_PAIR_POINTS, 0x40);
constexpr auto EUC_PAIRS = flat_points(EUC_0208_POINTS, 0xa1);

// 32 bytes of a block in 16-bit lanes: their code points (ASCII and
// two-byte characters; half-width katakana: CP932's single bytes, EUC-JP's
// after 8E), and with a map, the second code point a two-byte character
// becomes, in its first byte's lane (else 0). False where a two-byte
// character maps to none.
template <bool cp932, bool mapped>
STEP_TARGET inline bool points_of(const unsigned char* p, std::uint32_t firsts, const void* table, __m512i& points,
                                  __m512i& seconds)
{
    __m512i b = _mm512_maskz_cvtepu8_epi16(~0u, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    __m512i t = _mm512_maskz_cvtepu8_epi16(~0u, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)));
    __mmask32 ascii = _mm512_cmplt_epu16_mask(b, _mm512_set1_epi16(0x80));
    points = _mm512_mask_mov_epi16(_mm512_add_epi16(cp932 ? b : t, _mm512_set1_epi16((short)(0xff61 - 0xa1))),
                                   ascii, b);
    seconds = _mm512_setzero_si512();
    __mmask32 pairs = firsts;
    if (!cp932)
        pairs &= _mm512_cmpneq_epu16_mask(b, _mm512_set1_epi16(0x8e));
    if (pairs == 0)
        return true;
    // The lead's row (CP932: 81..9F, then E0..FC), 256 to a row.
    __m512i index = _mm512_sub_epi16(_mm512_or_si512(_mm512_maskz_slli_epi16(~0u, b, 8), t),
                                     _mm512_set1_epi16((short)(cp932 ? 0x8100 : 0xa100)));
    if (cp932)
        index = _mm512_mask_sub_epi16(index, _mm512_cmpge_epu16_mask(b, _mm512_set1_epi16(0xe0)), index,
                                      _mm512_set1_epi16(0x4000));
    // At most 16 characters begin in 32 bytes.
    __m512i places = _mm512_maskz_cvtepu16_epi32(
        0xffff, _mm512_maskz_extracti64x4_epi64(0xf, _mm512_maskz_compress_epi16(pairs, index), 0));
    __mmask16 all = (__mmask16)((1u << __builtin_popcount(pairs)) - 1);
    __m512i found = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), all, places, table, mapped ? 4 : 2);
    if (_mm512_mask_test_epi32_mask(all, found, _mm512_set1_epi32(0xffff)) != all)
        return false;
    points = _mm512_mask_expand_epi16(points, pairs, _mm512_castsi256_si512(_mm512_maskz_cvtepi32_epi16(0xffff, found)));
    if (mapped) {
        __m256i second = _mm512_maskz_cvtepi32_epi16(0xffff, _mm512_maskz_srli_epi32(0xffff, found, 16));
        seconds = _mm512_maskz_expand_epi16(pairs, _mm512_castsi256_si512(second));
    }
    return true;
}

// Lane k of each of 16-bit lanes 0..63 (low, high) moved to lane k + 1.
constexpr std::array<std::uint16_t, 32> LANE_BEFORE = [] {
    std::array<std::uint16_t, 32> lanes{};
    for (unsigned k = 1; k < 32; ++k)
        lanes[k] = (std::uint16_t)(k - 1);
    return lanes;
}();
constexpr std::array<std::uint16_t, 32> LANE_BEFORE_ACROSS = [] {
    std::array<std::uint16_t, 32> lanes{31};
    for (unsigned k = 1; k < 32; ++k)
        lanes[k] = (std::uint16_t)(32 + k - 1);
    return lanes;
}();

// Puts each two-byte character's second code point in its second byte's
// lane: returns the lanes it went to.
STEP_TARGET inline std::uint64_t put_seconds(__m512i (&points)[2], const __m512i (&seconds)[2])
{
    __m512i low = _mm512_maskz_permutexvar_epi16(~1u, _mm512_loadu_si512(LANE_BEFORE.data()), seconds[0]);
    __m512i high = _mm512_permutex2var_epi16(seconds[0], _mm512_loadu_si512(LANE_BEFORE_ACROSS.data()), seconds[1]);
    __mmask32 in_low = _mm512_test_epi16_mask(low, low), in_high = _mm512_test_epi16_mask(high, high);
    points[0] = _mm512_mask_mov_epi16(points[0], in_low, low);
    points[1] = _mm512_mask_mov_epi16(points[1], in_high, high);
    return in_low | (std::uint64_t)in_high << 32;
}

// Whether the block's bytes are all ones the step knows: firsts and their
// seconds aside, ASCII, and in CP932 half-width katakana.
template <bool cp932>
STEP_TARGET inline bool known(__m512i v, __m512i next, std::uint64_t firsts, std::uint64_t seconds,
                              std::uint64_t high)
{
    std::uint64_t singles = high & ~firsts & ~seconds;
    if (cp932) {
        std::uint64_t kana = _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8((char)0xa1)),
                                                    _mm512_set1_epi8(0xdf - 0xa1));
        return (singles & ~kana) == 0;
    }
    // After 8E, half-width katakana only: A1..DF.
    std::uint64_t kana_lead = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8((char)0x8e));
    std::uint64_t kana_ok = _mm512_cmple_epu8_mask(_mm512_sub_epi8(next, _mm512_set1_epi8((char)0xa1)),
                                                   _mm512_set1_epi8(0xdf - 0xa1));
    return singles == 0 && (firsts & kana_lead & ~kana_ok) == 0;
}

// The bytes of a block that may begin a two-byte character: CP932's lead
// bytes; EUC-JP's A1..FE, and 8E before half-width katakana.
template <bool cp932>
STEP_TARGET inline std::uint64_t may_begin_pairs(__m512i v)
{
    if (cp932)
        return _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8((char)0x81)), _mm512_set1_epi8(0x1e)) |
               _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8((char)0xe0)), _mm512_set1_epi8(0x1c));
    return (_mm512_cmpge_epu8_mask(v, _mm512_set1_epi8((char)0xa1)) &
            _mm512_cmpneq_epi8_mask(v, _mm512_set1_epi8((char)0xff))) |
           _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8((char)0x8e));
}

template <bool cp932, bool mapped>
STEP_TARGET std::size_t step(const unsigned char* in, std::size_t i, std::size_t n, unsigned char*& out,
                             const unsigned char* limit, const void* table)
{
    unsigned char* o = out;
    while (i + VECTOR_TAIL <= n && o <= limit) {
        __m512i v = _mm512_loadu_si512(in + i);
        std::uint64_t high = _mm512_movepi8_mask(v);
        if (high == 0) {
            _mm512_storeu_si512(o, v);
            o += 64;
            i += 64;
            continue;
        }
        __m512i next = _mm512_loadu_si512(in + i + 1);
        std::uint64_t firsts = pair_firsts(may_begin_pairs<cp932>(v));
        // A character cut by the block's end is the next block's.
        constexpr std::uint64_t LAST = std::uint64_t(1) << 63;
        std::size_t taken = firsts & LAST ? 63 : 64;
        std::uint64_t none = firsts << 1 | (firsts & LAST);
        firsts &= ~LAST;
        if (!known<cp932>(v, next, firsts, none, high))
            break;
        __m512i points[2], seconds[2];
        if (!points_of<cp932, mapped>(in + i, (std::uint32_t)firsts, table, points[0], seconds[0]) ||
            !points_of<cp932, mapped>(in + i + 32, (std::uint32_t)(firsts >> 32), table, points[1], seconds[1]))
            break;
        if (mapped)
            none &= ~put_seconds(points, seconds);
        __mmask32 ascii[2] = {_mm512_cmplt_epu16_mask(points[0], _mm512_set1_epi16(0x80)),
                              _mm512_cmplt_epu16_mask(points[1], _mm512_set1_epi16(0x80))};
        __m512i low[3], upper[3];
        std::uint64_t three = utf8_bytes(points[0], ascii[0], low);
        three |= (std::uint64_t)utf8_bytes(points[1], ascii[1], upper) << 32;
        std::uint64_t is_ascii = ascii[0] | (std::uint64_t)ascii[1] << 32;
        std::uint64_t has[3] = {~none, ~none & ~is_ascii, ~none & three};
        o = put_utf8(low, upper, has, o);
        i += taken;
    }
    out = o;
    return i;
}

template <bool cp932>
STEP_TARGET std::size_t step_by(const unsigned char* in, std::size_t i, std::size_t n, unsigned char*& out,
                                const unsigned char* limit, const char_map* map)
{
    if (map)
        return step<cp932, true>(in, i, n, out, limit, map->pairs.data());
    return step<cp932, false>(in, i, n, out, limit, cp932 ? CP932_PAIRS.data() : EUC_PAIRS.data());
}

bool has_step()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

} // namespace

to_utf8_step cp932_to_utf8_avx512() { return has_step() ? step_by<true> : nullptr; }
to_utf8_step euc_to_utf8_avx512() { return has_step() ? step_by<false> : nullptr; }

} // namespace zenfold::detail

#else

namespace zenfold::detail {

to_utf8_step cp932_to_utf8_avx512() { return nullptr; }
to_utf8_step euc_to_utf8_avx512() { return nullptr; }

} // namespace zenfold::detail

#endif
