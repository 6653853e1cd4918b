// CP932 and EUC-JP into UTF-8 with AVX-512, 64 input bytes a block. Which
// bytes begin a two-byte character follows from the bytes that may: in a
// run of them that begins a character, every other one does, so one
// addition over the block's 64-bit mask finds them all. Each character's
// UTF-8 is then a word in a 32-bit lane, its count of bytes in the top
// byte as in transcode_fast.h: ASCII as it is, half-width katakana
// computed, a two-byte character gathered from the tables of words. The
// words of each 16 bytes are packed by a compress of their bytes (VBMI2).
// The maskz forms throughout, as gcc 12 warns of the others' undefined
// vectors.
#include "transcode_vectors.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#define STEP_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt")))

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

// The UTF-8 word of U+FF61 + (b - 0xA1), half-width katakana, for b in
// 0xA1..0xDF.
STEP_TARGET inline __m512i kana_words(__m512i b)
{
    __m512i c = _mm512_add_epi32(b, _mm512_set1_epi32(0xfec0));
    __m512i second = _mm512_or_si512(_mm512_and_si512(_mm512_maskz_srli_epi32(0xffff, c, 6), _mm512_set1_epi32(0x3f)),
                                     _mm512_set1_epi32(0x80));
    __m512i third = _mm512_or_si512(_mm512_and_si512(c, _mm512_set1_epi32(0x3f)), _mm512_set1_epi32(0x80));
    return _mm512_or_si512(_mm512_or_si512(_mm512_set1_epi32(0x030000ef), _mm512_maskz_slli_epi32(0xffff, second, 8)),
                           _mm512_maskz_slli_epi32(0xffff, third, 16));
}

// Writes the bytes of 16 words, each its count of them, to out.
STEP_TARGET inline unsigned char* put_words(__m512i words, unsigned char* out)
{
    const __m512i counts =
        _mm512_shuffle_epi8(words, _mm512_set4_epi32(0x0f0f0f0f, 0x0b0b0b0b, 0x07070707, 0x03030303));
    const __m512i places = _mm512_set1_epi32(0x03020100);
    __mmask64 keep = _mm512_cmpgt_epu8_mask(counts, places);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, words));
    return out + _mm_popcnt_u64(keep);
}

// The words of 16 bytes at p (the bytes after them read too), firsts and
// seconds their bits of the block's masks: false where a two-byte
// character maps to none.
template <bool cp932>
STEP_TARGET inline bool words_of(const unsigned char* p, std::uint32_t firsts, std::uint32_t seconds,
                                 __m512i& words)
{
    __m512i b = _mm512_maskz_cvtepu8_epi32(0xffff, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    __m512i t = _mm512_maskz_cvtepu8_epi32(0xffff, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)));
    // ASCII, or half-width katakana (CP932's single bytes, EUC-JP's after 8E).
    __mmask16 ascii = _mm512_cmplt_epu32_mask(b, _mm512_set1_epi32(0x80));
    words = _mm512_mask_or_epi32(kana_words(cp932 ? b : t), ascii, b, _mm512_set1_epi32(1 << 24));
    __mmask16 pairs = (__mmask16)firsts;
    if (!cp932)
        pairs &= _mm512_cmpneq_epu32_mask(b, _mm512_set1_epi32(0x8e));
    if (pairs) {
        __m512i index;
        const void* table;
        if constexpr (cp932) {
            // Rows: lead 81..9F, then E0..FC; columns: trail 40..FC.
            __m512i row = _mm512_sub_epi32(b, _mm512_set1_epi32(0x81));
            __mmask16 upper = _mm512_cmpge_epu32_mask(b, _mm512_set1_epi32(0xe0));
            row = _mm512_mask_sub_epi32(row, upper, row, _mm512_set1_epi32(0xe0 - 0xa0));
            index = _mm512_add_epi32(_mm512_mullo_epi32(row, _mm512_set1_epi32(189)),
                                     _mm512_sub_epi32(t, _mm512_set1_epi32(0x40)));
            table = CP932_PAIR_WORDS.data();
        } else {
            __m512i row = _mm512_sub_epi32(b, _mm512_set1_epi32(0xa1));
            index = _mm512_add_epi32(_mm512_mullo_epi32(row, _mm512_set1_epi32(94)),
                                     _mm512_sub_epi32(t, _mm512_set1_epi32(0xa1)));
            table = EUC_0208_WORDS.data();
        }
        words = _mm512_mask_i32gather_epi32(words, pairs, index, table, 4);
        if (_mm512_mask_cmpeq_epi32_mask(pairs, words, _mm512_setzero_si512()))
            return false;
    }
    words = _mm512_maskz_mov_epi32((__mmask16)~seconds, words);
    return true;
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
        // A trail byte: 40..7E or 80..FC.
        std::uint64_t trails = _mm512_cmple_epu8_mask(_mm512_sub_epi8(next, _mm512_set1_epi8(0x40)),
                                                      _mm512_set1_epi8((char)(0xfc - 0x40))) &
                               _mm512_cmpneq_epi8_mask(next, _mm512_set1_epi8(0x7f));
        return (singles & ~kana) == 0 && (firsts & ~trails) == 0;
    }
    std::uint64_t seconds_ok = _mm512_cmple_epu8_mask(_mm512_sub_epi8(next, _mm512_set1_epi8((char)0xa1)),
                                                      _mm512_set1_epi8(0xfe - 0xa1));
    // After 8E, half-width katakana only: A1..DF.
    std::uint64_t kana_lead = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8((char)0x8e));
    std::uint64_t kana_ok = _mm512_cmple_epu8_mask(next, _mm512_set1_epi8((char)0xdf));
    return singles == 0 && (firsts & ~seconds_ok) == 0 && (firsts & kana_lead & ~kana_ok) == 0;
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
        firsts &= ~LAST;
        if (taken == 63)
            high &= ~LAST;
        std::uint64_t seconds = firsts << 1;
        if (!known<cp932>(v, next, firsts, seconds, high))
            break;
        __m512i words[4];
        bool mapped = true;
        for (int k = 0; k < 4 && mapped; ++k)
            mapped = words_of<cp932>(in + i + 16 * k, (std::uint32_t)(firsts >> 16 * k),
                                     (std::uint32_t)(seconds >> 16 * k), words[k]);
        if (!mapped)
            break;
        if (taken == 63)
            words[3] = _mm512_mask_mov_epi32(words[3], 0x8000, _mm512_setzero_si512());
        for (const __m512i& w : words)
            o = put_words(w, o);
        i += taken;
    }
    out = o;
    return i;
}

bool has_step()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt");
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
