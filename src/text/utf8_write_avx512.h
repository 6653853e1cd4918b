// The UTF-8 of 64 code points with AVX-512, for the transcoder's vector
// steps: each code point's first, second and third UTF-8 bytes made side
// by side in 16-bit lanes, interleaved by byte permutes (VBMI), and the
// bytes each has kept by a compress (VBMI2). Included by the files of the
// steps only, whose functions are compiled for these features: the
// includer defines STEP_TARGET.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstdint>

namespace zenfold::detail {

// Apart in each file that includes it, compiled for its features.
namespace {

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

} // namespace

} // namespace zenfold::detail

#endif
