// UTF-8 into CP932 with AVX-512, 64 input bytes a block. A block of ASCII
// is copied whole. Else its bytes are marked in 64-bit masks (leads of two
// and three bytes, continuations) and checked as whole characters; the
// lead, second and third bytes of its characters above 0x7F are packed to
// the front of three vectors (vpcompressb), made code points in 32-bit
// lanes and looked up in one flat table by a gather. Each character's one
// or two output bytes go back where its lead and second byte were
// (vpexpandb), and a last compress keeps the output bytes, in order. With a
// char_map the table is the map's (cp932_bytes_of): 32-bit entries whose
// two bytes may be two characters, each a column.
#include "transcode_vectors.h"

#if defined(__x86_64__)
// GCC 12's intrinsics leave lanes they overwrite "uninitialized" on purpose
// (_mm512_undefined_epi32), and it warns of them once inlined: the pragma
// comes before their header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <array>
#include <cstdint>
#include <immintrin.h>

namespace zenfold::detail {

namespace {

// CP932's output of each code point below 0x10000 as a little-endian word:
// the lead byte low and the trail byte high, or one byte alone; 0 for none
// (surrogates none too). One entry more, as a gather reads 4 bytes.
constexpr std::uint16_t flat_entry(unsigned c)
{
    if (c < 0x80 || (c >= 0xd800 && c <= 0xdfff))
        return 0;
    std::uint16_t code = CP932_CODES[CP932_PAGE[c >> 8]][c & 0xff];
    return code < 0x100 ? code : (std::uint16_t)(code >> 8 | (code & 0xff) << 8);
}

alignas(64) constexpr auto CP932_FLAT = [] {
    std::array<std::uint16_t, 0x10001> entries{};
    for (unsigned c = 0x80; c < 0x10000; ++c)
        entries[c] = flat_entry(c);
    return entries;
}();

#define STEP_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")))

STEP_TARGET inline __m512i bytes(int b) { return _mm512_set1_epi8((char)b); }

// A block's characters above 0x7F: their leads, and the bytes taken (all
// but a character the block's end cuts). ok false where the block holds a
// byte that is no character's, or an overlong form of three bytes.
struct block_marks {
    std::uint64_t leads;
    std::uint64_t take;
    std::size_t length; // the bytes taken
    bool ok;
};

STEP_TARGET inline block_marks mark_block(const unsigned char* block, __m512i v, std::uint64_t high)
{
    std::uint64_t cont = _mm512_mask_cmplt_epu8_mask(high, v, bytes(0xc0));
    std::uint64_t two = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, bytes(0xc2)), bytes(0xe0 - 0xc2));
    std::uint64_t three = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, bytes(0xe0)), bytes(0x10));
    // Each lead's continuations, exactly, up to the block's end.
    std::uint64_t expected = two << 1 | three << 1 | three << 2;
    std::uint64_t overlong = _mm512_cmpeq_epi8_mask(v, bytes(0xe0)) << 1 & _mm512_cmplt_epu8_mask(v, bytes(0xa0));
    std::uint64_t bad = (high & ~(cont | two | three)) | (cont ^ expected) | overlong;
    // The cut from the last two bytes as they are, not from the masks, and
    // without a branch (it can't be foreseen): where the next block begins
    // is then known early. Bytes from F0 up are no leads, but then the
    // block is bad.
    unsigned last = block[63] >= 0xc0, two_last = (block[62] >= 0xe0) & !last;
    unsigned cut = last + 2 * two_last;
    std::uint64_t take = ~std::uint64_t(0) >> cut;
    return {(two | three) & take, take, 64 - cut, bad == 0};
}

// The table's entries of up to 16 characters, from their lead, second and
// third bytes in lanes; lanes past count 0. The table is CP932_FLAT, or
// with mapped a map's (32-bit entries).
template <bool mapped>
STEP_TARGET inline __m512i look_up(__m128i first, __m128i second, __m128i third, __mmask16 lanes,
                                   const void* table)
{
    __m512i b0 = _mm512_cvtepu8_epi32(first);
    __m512i b1 = _mm512_and_si512(_mm512_cvtepu8_epi32(second), _mm512_set1_epi32(0x3f));
    __m512i b2 = _mm512_and_si512(_mm512_cvtepu8_epi32(third), _mm512_set1_epi32(0x3f));
    __m512i t = _mm512_or_si512(_mm512_slli_epi32(b0, 6), b1);
    __m512i c2 = _mm512_and_si512(t, _mm512_set1_epi32(0x7ff));
    __m512i c3 = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(t, _mm512_set1_epi32(0x3ff)), 6), b2);
    __mmask16 is3 = _mm512_cmpge_epu32_mask(b0, _mm512_set1_epi32(0xe0));
    __m512i c = _mm512_mask_mov_epi32(c2, is3, c3);
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, c, table, mapped ? 4 : 2);
}

// The output of the block v's characters above 0x7F (at leads): each one's
// first byte at its lead, its second, if any, after; twos marks the leads
// of two-byte outputs, pairs those of two characters (mapped only). False
// where one has no code.
template <bool mapped>
STEP_TARGET inline bool encode_leads(__m512i& v, std::uint64_t leads, const void* table, std::uint64_t& twos,
                                     std::uint64_t& pairs)
{
    __m512i b0 = _mm512_maskz_compress_epi8(leads, v);
    __m512i b1 = _mm512_maskz_compress_epi8(leads << 1, v);
    __m512i b2 = _mm512_maskz_compress_epi8(leads << 2, v);
    unsigned count = (unsigned)_mm_popcnt_u64(leads);
    __mmask16 lanes = count >= 16 ? 0xffff : (__mmask16)((1u << count) - 1);
    __m512i codes = look_up<mapped>(_mm512_castsi512_si128(b0), _mm512_castsi512_si128(b1),
                                    _mm512_castsi512_si128(b2), lanes, table);
    const __m512i low16 = _mm512_set1_epi32(0xffff);
    if (_mm512_mask_testn_epi32_mask(lanes, codes, low16))
        return false;
    std::uint64_t two_mask = _mm512_test_epi32_mask(codes, _mm512_set1_epi32(0xff00));
    std::uint64_t pair_mask = mapped ? _mm512_test_epi32_mask(codes, _mm512_set1_epi32(0x10000)) : 0;
    __m512i first = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(codes));
    __m512i second = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(_mm512_srli_epi32(codes, 8)));
    // A branch that fails about every other block of Japanese text, but
    // cheaper there than a second gather each time (of 16 or 8 lanes).
    if (count > 16) {
        lanes = (__mmask16)((1u << (count - 16)) - 1);
        __m512i more = look_up<mapped>(_mm512_extracti32x4_epi32(b0, 1), _mm512_extracti32x4_epi32(b1, 1),
                                       _mm512_extracti32x4_epi32(b2, 1), lanes, table);
        if (_mm512_mask_testn_epi32_mask(lanes, more, low16))
            return false;
        two_mask |= (std::uint64_t)_mm512_test_epi32_mask(more, _mm512_set1_epi32(0xff00)) << 16;
        if (mapped)
            pair_mask |= (std::uint64_t)_mm512_test_epi32_mask(more, _mm512_set1_epi32(0x10000)) << 16;
        first = _mm512_inserti32x4(first, _mm512_cvtepi32_epi8(more), 1);
        second = _mm512_inserti32x4(second, _mm512_cvtepi32_epi8(_mm512_srli_epi32(more, 8)), 1);
    }
    v = _mm512_mask_expand_epi8(v, leads, first);
    v = _mm512_mask_expand_epi8(v, leads << 1, second);
    twos = _pdep_u64(two_mask, leads);
    pairs = mapped ? _pdep_u64(pair_mask, leads) : 0;
    return true;
}

// Lines and columns of the bytes taken of v, whose characters begin at
// starts, those at pairs counting two.
STEP_TARGET inline void count_lines(__m512i v, std::uint64_t starts, std::uint64_t pairs, std::uint64_t take,
                                    line_place& place)
{
    std::uint64_t feeds = _mm512_cmpeq_epi8_mask(v, bytes('\n')) & take;
    // No branch either: about every other block has a line feed. after is
    // what follows the last line feed, all where there is none.
    unsigned last = 63 - (unsigned)__builtin_clzll(feeds | 1);
    std::uint64_t after = feeds ? ~std::uint64_t(0) << last << 1 : ~std::uint64_t(0);
    std::uint64_t column = feeds ? 0 : place.column;
    place.line += (std::uint64_t)_mm_popcnt_u64(feeds);
    place.column = column + (std::uint64_t)_mm_popcnt_u64(starts & after)
                   + (std::uint64_t)_mm_popcnt_u64(pairs & after);
}

template <bool counting, bool mapped>
STEP_TARGET std::size_t step(const unsigned char* in, std::size_t i, std::size_t n, unsigned char*& out,
                             const unsigned char* limit, line_place* place, const void* table)
{
    unsigned char* o = out;
    while (i + VECTOR_TAIL <= n && o <= limit) {
        __m512i v = _mm512_loadu_si512(in + i);
        std::uint64_t high = _mm512_movepi8_mask(v);
        if (high == 0) {
            _mm512_storeu_si512(o, v);
            if constexpr (counting)
                count_lines(v, ~std::uint64_t(0), 0, ~std::uint64_t(0), *place);
            o += 64;
            i += 64;
            continue;
        }
        block_marks m = mark_block(in + i, v, high);
        if (!m.ok)
            break;
        __m512i w = v;
        std::uint64_t twos, pairs;
        if (!encode_leads<mapped>(w, m.leads, table, twos, pairs))
            break;
        std::uint64_t keep = (~high | m.leads | twos << 1) & m.take;
        _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep, w));
        if constexpr (counting)
            count_lines(v, ~high | m.leads, pairs, m.take, *place);
        o += _mm_popcnt_u64(keep);
        i += m.length;
    }
    out = o;
    return i;
}

STEP_TARGET std::size_t step_avx512(const unsigned char* in, std::size_t i, std::size_t n, unsigned char*& out,
                                    const unsigned char* limit, line_place* place, const std::uint32_t* mapped)
{
    if (mapped)
        return place ? step<true, true>(in, i, n, out, limit, place, mapped)
                     : step<false, true>(in, i, n, out, limit, place, mapped);
    const void* flat = CP932_FLAT.data();
    return place ? step<true, false>(in, i, n, out, limit, place, flat)
                 : step<false, false>(in, i, n, out, limit, place, flat);
}

} // namespace

utf8_to_cp932_step utf8_to_cp932_avx512()
{
    bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return FAST_STEPS && has ? step_avx512 : nullptr;
}

} // namespace zenfold::detail

#else

namespace zenfold::detail {

utf8_to_cp932_step utf8_to_cp932_avx512() { return nullptr; }

} // namespace zenfold::detail

#endif
