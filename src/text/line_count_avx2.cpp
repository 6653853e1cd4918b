// The count of line feeds, 32 bytes a step with AVX2: each byte's matches
// summed in a byte of its own for up to 255 steps, then those sums added
// up eight at a time.
#include "line_count.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace zenfold::detail {

namespace {

#define COUNT_TARGET __attribute__((target("avx2")))

// Steps whose matches a byte's sum holds without overflowing.
constexpr std::size_t ROUND = 255;

// The total of the 32 byte sums.
COUNT_TARGET std::size_t total(__m256i sums)
{
    __m256i quads = _mm256_sad_epu8(sums, _mm256_setzero_si256());
    __m128i pair = _mm_add_epi64(_mm256_castsi256_si128(quads), _mm256_extracti128_si256(quads, 1));
    return (std::size_t)(_mm_cvtsi128_si64(pair) + _mm_extract_epi64(pair, 1));
}

COUNT_TARGET std::size_t count_avx2(const unsigned char* p, std::size_t n)
{
    const __m256i line_feed = _mm256_set1_epi8('\n');
    std::size_t count = 0, i = 0;
    while (i + 32 <= n) {
        std::size_t steps = (n - i) / 32 < ROUND ? (n - i) / 32 : ROUND;
        __m256i sums = _mm256_setzero_si256();
        for (std::size_t s = 0; s < steps; ++s, i += 32) {
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            // A match is all ones, -1: subtracting it adds one.
            sums = _mm256_sub_epi8(sums, _mm256_cmpeq_epi8(bytes, line_feed));
        }
        count += total(sums);
    }
    return count + line_feeds_plain(p + i, n - i);
}

} // namespace

line_feed_count line_feeds_avx2() { return __builtin_cpu_supports("avx2") ? count_avx2 : nullptr; }

} // namespace zenfold::detail

#else

namespace zenfold::detail {

line_feed_count line_feeds_avx2() { return nullptr; }

} // namespace zenfold::detail

#endif
