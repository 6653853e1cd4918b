// The count of the bytes below 0x80 that begin a text, 32 at a time with
// AVX2: the high bits of a block are its movemask.
#include "ascii_span.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace zenfold::detail {

namespace {

__attribute__((target("avx2"))) std::size_t span_avx2(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        unsigned high = (unsigned)_mm256_movemask_epi8(block);
        if (high != 0)
            return i + (std::size_t)__builtin_ctz(high);
    }
    return i + ascii_span_plain(p + i, n - i);
}

} // namespace

ascii_span_count ascii_span_avx2() { return __builtin_cpu_supports("avx2") ? span_avx2 : nullptr; }

} // namespace zenfold::detail

#else

namespace zenfold::detail {

ascii_span_count ascii_span_avx2() { return nullptr; }

} // namespace zenfold::detail

#endif
