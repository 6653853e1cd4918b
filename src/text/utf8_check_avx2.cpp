// The UTF-8 check of 32 bytes a step with AVX2: each byte's pair with the
// byte before it classed by three nibble lookups, whose common bits are
// the faults, and the bytes that must continue a three- or four-byte
// character found by saturating subtractions.
#include "utf8_check.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace zenfold::detail {

#define CHECK_TARGET __attribute__((target("avx2")))

namespace {

// Fault bits: a pair of bytes (the one before, this one) is a fault where
// all three lookups share a bit, but for TWO_CONTINUATIONS, which marks a
// continuation after a continuation: right exactly where a third or
// fourth byte is due.
constexpr unsigned char TOO_SHORT = 1 << 0;         // a lead, then no continuation
constexpr unsigned char TOO_LONG = 1 << 1;          // ASCII, then a continuation
constexpr unsigned char OVERLONG_3 = 1 << 2;        // E0, then 80..9F
constexpr unsigned char TOO_LARGE = 1 << 3;         // F4 then 90..BF, F5..FF then any
constexpr unsigned char SURROGATE = 1 << 4;         // ED, then A0..BF
constexpr unsigned char OVERLONG_2 = 1 << 5;        // C0 or C1
constexpr unsigned char TOO_LARGE_1000 = 1 << 6;    // F5..FF, then 80..8F
constexpr unsigned char OVERLONG_4 = 1 << 6;        // F0, then 80..8F
constexpr unsigned char TWO_CONTINUATIONS = 1 << 7; // a continuation, then another
constexpr unsigned char CARRY = TOO_SHORT | TOO_LONG | TWO_CONTINUATIONS;

// By the high nibble of the byte before.
constexpr unsigned char BEFORE_HIGH[16] = {
    TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG,
    TWO_CONTINUATIONS, TWO_CONTINUATIONS, TWO_CONTINUATIONS, TWO_CONTINUATIONS,
    TOO_SHORT | OVERLONG_2,
    TOO_SHORT,
    TOO_SHORT | OVERLONG_3 | SURROGATE,
    TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4,
};
// By the low nibble of the byte before.
constexpr unsigned char BEFORE_LOW[16] = {
    CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4,
    CARRY | OVERLONG_2,
    CARRY,
    CARRY,
    CARRY | TOO_LARGE,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
    CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
    CARRY | TOO_LARGE | TOO_LARGE_1000,
};
// By the high nibble of the byte itself.
constexpr unsigned char CONTINUATION_8 = TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4;
constexpr unsigned char CONTINUATION_9 = TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | OVERLONG_3 | TOO_LARGE;
constexpr unsigned char CONTINUATION_AB = TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | SURROGATE | TOO_LARGE;
constexpr unsigned char THIS_HIGH[16] = {
    TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,
    CONTINUATION_8, CONTINUATION_9, CONTINUATION_AB, CONTINUATION_AB,
    TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,
};

CHECK_TARGET __m256i table(const unsigned char (&t)[16])
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)t));
}

// The block's bytes shifted by k places, the last k of the block before in front.
template <int k> CHECK_TARGET __m256i shifted(__m256i block, __m256i before)
{
    __m256i straddle = _mm256_permute2x128_si256(before, block, 0x21);
    return _mm256_alignr_epi8(block, straddle, 16 - k);
}

CHECK_TARGET bool check_avx2(const unsigned char* p, std::size_t n, const unsigned char* before_bytes, bool& high)
{
    const __m256i before_high = table(BEFORE_HIGH);
    const __m256i before_low = table(BEFORE_LOW);
    const __m256i this_high = table(THIS_HIGH);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    // A byte two before at E0 or above, or three before at F0 or above,
    // leaves a byte with 0x80 set after these subtractions.
    const __m256i third_due = _mm256_set1_epi8((char)(0xe0 - 0x80));
    const __m256i fourth_due = _mm256_set1_epi8((char)(0xf0 - 0x80));
    __m256i before = _mm256_loadu_si256((const __m256i*)before_bytes);
    __m256i faults = _mm256_setzero_si256();
    __m256i any = _mm256_setzero_si256();
    for (std::size_t i = 0; i < n; i += UTF8_BLOCK) {
        __m256i block = _mm256_loadu_si256((const __m256i*)(p + i));
        any = _mm256_or_si256(any, block);
        if (_mm256_movemask_epi8(_mm256_or_si256(block, before)) == 0) {
            before = block; // ASCII after ASCII
            continue;
        }
        __m256i prev1 = shifted<1>(block, before);
        __m256i prev2 = shifted<2>(block, before);
        __m256i prev3 = shifted<3>(block, before);
        __m256i classes = _mm256_and_si256(
            _mm256_and_si256(_mm256_shuffle_epi8(before_high, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
                             _mm256_shuffle_epi8(before_low, _mm256_and_si256(prev1, nibble))),
            _mm256_shuffle_epi8(this_high, _mm256_and_si256(_mm256_srli_epi16(block, 4), nibble)));
        __m256i due = _mm256_or_si256(_mm256_subs_epu8(prev2, third_due), _mm256_subs_epu8(prev3, fourth_due));
        due = _mm256_and_si256(due, _mm256_set1_epi8((char)0x80));
        faults = _mm256_or_si256(faults, _mm256_xor_si256(due, classes));
        before = block;
    }
    high = high || _mm256_movemask_epi8(any) != 0;
    return _mm256_testz_si256(faults, faults) != 0;
}

} // namespace

utf8_blocks_check utf8_blocks_avx2()
{
    return __builtin_cpu_supports("avx2") ? check_avx2 : nullptr;
}

} // namespace zenfold::detail

#else

namespace zenfold::detail {

utf8_blocks_check utf8_blocks_avx2() { return nullptr; }

} // namespace zenfold::detail

#endif
