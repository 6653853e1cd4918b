// CP932 and EUC-JP into UTF-8 with AVX-512, 64 input bytes a block. Which
// bytes begin a two-byte character follows from the bytes that may: in a
// run of them that begins a character, every other one does, so one
// addition over the block's 64-bit mask finds them all. Each byte's code
// point is then worked out in a 16-bit lane: ASCII as it is, half-width
// katakana computed, a two-byte character's gathered from a table of
// 16-bit code points, its places packed first so that one gather serves
// 32 bytes. The first, second and third UTF-8 bytes of the 64 places are
// made side by side, interleaved by byte permutes (VBMI), and the bytes
// each character has kept by a compress (VBMI2). The maskz forms
// throughout, as gcc 12 warns of the others' undefined vectors.
#include "transcode_vectors.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstdint>

#define STEP_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi2,popcnt")))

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

// The 192 bytes of 64 places' first, second and third UTF-8 bytes, in
// three vectors of 64: vector j's byte k is byte (64j + k) % 3 of place
// (64j + k) / 3. For each vector, the places' bytes to take from the first
// and second (permute of two), those from the third, and which those are.
struct interleave {
    std::array<std::array<std::uint8_t, 64>, 3> first_two, third;
    std::array<std::uint64_t, 3> from_third;
    // For each vector and each of the three bytes: the place of its first
    // such byte, and the bits of the vector's bytes that are such bytes.
    std::array<std::array<unsigned, 3>, 3> first_place;
    std::array<std::array<std::uint64_t, 3>, 3> bits;
};

constexpr interleave make_interleave()
{
    interleave x{};
    for (unsigned j = 0; j < 3; ++j) {
        for (unsigned k = 0; k < 64; ++k) {
            unsigned g = 64 * j + k, place = g / 3, r = g % 3;
            x.first_two[j][k] = (std::uint8_t)(r == 1 ? 64 + place : place);
            x.third[j][k] = (std::uint8_t)place;
            if (r == 2)
                x.from_third[j] |= std::uint64_t(1) << k;
            x.bits[j][r] |= std::uint64_t(1) << k;
        }
        for (unsigned r = 0; r < 3; ++r) {
            unsigned first = 0;
            while (3 * first + r < 64 * j)
                ++first;
            x.first_place[j][r] = first;
        }
    }
    return x;
}

constexpr interleave INTERLEAVE = make_interleave();

STEP_TARGET inline __m512i bytes_at(const std::array<std::uint8_t, 64>& bytes)
{
    return _mm512_loadu_si512(bytes.data());
}

// Writes the UTF-8 of 64 places to out: their first, second and third
// bytes (a 16-bit lane each, places 0..31 in low, 32..63 in high) and
// which places have each (has[0] the places with a character at all).
STEP_TARGET inline unsigned char* put_utf8(const __m512i (&low)[3], const __m512i (&high)[3],
                                           const std::uint64_t (&has)[3], unsigned char* out)
{
    __m512i even = _mm512_set_epi64(0x7e7c7a7876747270, 0x6e6c6a6866646260, 0x5e5c5a5856545250,
                                    0x4e4c4a4846444240, 0x3e3c3a3836343230, 0x2e2c2a2826242220,
                                    0x1e1c1a1816141210, 0x0e0c0a0806040200);
    __m512i bytes[3];
    for (int r = 0; r < 3; ++r)
        bytes[r] = _mm512_permutex2var_epi8(low[r], even, high[r]);
#pragma GCC unroll 3
    for (unsigned j = 0; j < 3; ++j) {
        __m512i v = _mm512_permutex2var_epi8(bytes[0], bytes_at(INTERLEAVE.first_two[j]), bytes[1]);
        v = _mm512_mask_permutexvar_epi8(v, INTERLEAVE.from_third[j], bytes_at(INTERLEAVE.third[j]), bytes[2]);
        std::uint64_t keep = 0;
#pragma GCC unroll 3
        for (unsigned r = 0; r < 3; ++r)
            keep |= _pdep_u64(has[r] >> INTERLEAVE.first_place[j][r], INTERLEAVE.bits[j][r]);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, v));
        out += _mm_popcnt_u64(keep);
    }
    return out;
}

// 32 bytes of a block in 16-bit lanes: their code points (ASCII and
// two-byte characters; half-width katakana: CP932's single bytes, EUC-JP's
// after 8E), and which are ASCII. False where a two-byte character maps to
// none.
template <bool cp932>
STEP_TARGET inline bool points_of(const unsigned char* p, std::uint32_t firsts, __m512i& points, __mmask32& ascii)
{
    __m512i b = _mm512_maskz_cvtepu8_epi16(~0u, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    __m512i t = _mm512_maskz_cvtepu8_epi16(~0u, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)));
    ascii = _mm512_cmplt_epu16_mask(b, _mm512_set1_epi16(0x80));
    points = _mm512_mask_mov_epi16(_mm512_add_epi16(cp932 ? b : t, _mm512_set1_epi16((short)(0xff61 - 0xa1))),
                                   ascii, b);
    __mmask32 pairs = firsts;
    if (!cp932)
        pairs &= _mm512_cmpneq_epu16_mask(b, _mm512_set1_epi16(0x8e));
    if (pairs == 0)
        return true;
    __m512i index;
    const std::uint16_t* table;
    // The lead's row (CP932: 81..9F, then E0..FC), 256 to a row.
    index = _mm512_sub_epi16(_mm512_or_si512(_mm512_maskz_slli_epi16(~0u, b, 8), t),
                             _mm512_set1_epi16((short)(cp932 ? 0x8100 : 0xa100)));
    if constexpr (cp932) {
        __mmask32 upper = _mm512_cmpge_epu16_mask(b, _mm512_set1_epi16(0xe0));
        index = _mm512_mask_sub_epi16(index, upper, index, _mm512_set1_epi16(0x4000));
        table = CP932_PAIRS.data();
    } else {
        table = EUC_PAIRS.data();
    }
    // At most 16 characters begin in 32 bytes.
    __m512i places = _mm512_maskz_cvtepu16_epi32(
        0xffff, _mm512_maskz_extracti64x4_epi64(0xf, _mm512_maskz_compress_epi16(pairs, index), 0));
    __mmask16 all = (__mmask16)((1u << __builtin_popcount(pairs)) - 1);
    __m512i found = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), all, places, table, 2);
    if (_mm512_mask_test_epi32_mask(all, found, _mm512_set1_epi32(0xffff)) != all)
        return false;
    __m256i found16 = _mm512_maskz_cvtepi32_epi16(0xffff, found);
    points = _mm512_mask_expand_epi16(points, pairs, _mm512_castsi256_si512(found16));
    return true;
}

// The first, second and third UTF-8 bytes of code points in 16-bit lanes,
// and which of them have three.
STEP_TARGET inline __mmask32 utf8_bytes(__m512i c, __mmask32 ascii, __m512i (&bytes)[3])
{
    const __m512i six = _mm512_set1_epi16(0x3f), high = _mm512_set1_epi16(0x80);
    // (x & 0x3F) | 0x80.
    __m512i last = _mm512_ternarylogic_epi32(c, six, high, 0xea);
    __m512i shifted = _mm512_maskz_srli_epi16(~0u, c, 6);
    __m512i middle = _mm512_ternarylogic_epi32(shifted, six, high, 0xea);
    __mmask32 three = _mm512_cmpge_epu16_mask(c, _mm512_set1_epi16(0x800));
    __m512i lead_two = _mm512_or_si512(shifted, _mm512_set1_epi16(0xc0));
    __m512i lead_three = _mm512_or_si512(_mm512_maskz_srli_epi16(~0u, c, 12), _mm512_set1_epi16(0xe0));
    bytes[0] = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(lead_two, three, lead_three), ascii, c);
    bytes[1] = _mm512_mask_mov_epi16(last, three, middle);
    bytes[2] = last;
    return three;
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

template <bool cp932>
STEP_TARGET std::size_t step(const unsigned char* in, std::size_t i, std::size_t n, unsigned char*& out,
                             const unsigned char* limit)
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
        __m512i points[2];
        __mmask32 ascii[2];
        if (!points_of<cp932>(in + i, (std::uint32_t)firsts, points[0], ascii[0]) ||
            !points_of<cp932>(in + i + 32, (std::uint32_t)(firsts >> 32), points[1], ascii[1]))
            break;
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

bool has_step()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

} // namespace

to_utf8_step cp932_to_utf8_avx512() { return has_step() ? step<true> : nullptr; }
to_utf8_step euc_to_utf8_avx512() { return has_step() ? step<false> : nullptr; }

} // namespace zenfold::detail

#else

namespace zenfold::detail {

to_utf8_step cp932_to_utf8_avx512() { return nullptr; }
to_utf8_step euc_to_utf8_avx512() { return nullptr; }

} // namespace zenfold::detail

#endif
