// The C interface's conversions into the caller's buffers: a piece at a
// time, the room a whole input needs, and a whole input into a new buffer
// of that size; no exception crosses it.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <sys/mman.h>

#include "buffer_convert.h"

using namespace zenfold::detail;

namespace {

// Asks for huge pages under a large result: its first writes fault in a
// page of 2 MiB at a time rather than 4 KiB, where the system allows it.
void prefer_huge_pages(char* p, std::size_t n)
{
    const std::uintptr_t huge = std::uintptr_t{2} << 20;
    std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
    std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(huge - 1);
#ifdef MADV_HUGEPAGE
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

} // namespace

extern "C" {

int zenfold_convert_buffer(zenfold_converter* converter, const char** in, size_t* in_left, char** out,
                           size_t* out_left, int last)
{
    if (!converter || !in || !in_left || !out || !out_left || (!*in && *in_left != 0) || (!*out && *out_left != 0))
        return ZENFOLD_ERROR_ARGUMENT;
    return convert_to_buffer(*converter, *in, *in_left, *out, *out_left, last != 0);
}

int zenfold_convert_measure(zenfold_converter* converter, const void* in, size_t n, size_t* out_n)
{
    if (!converter || !out_n || (!in && n != 0))
        return ZENFOLD_ERROR_ARGUMENT;
    return measure_output(*converter, {static_cast<const char*>(in), in ? n : 0}, *out_n);
}

// Measured first, then converted into a buffer of that size: the output is
// written once, and nothing but the result is as large as it.
int zenfold_convert_all(zenfold_converter* converter, const void* in, size_t n, char** out, size_t* out_n)
{
    if (!converter || !out || !out_n || (!in && n != 0))
        return ZENFOLD_ERROR_ARGUMENT;
    *out = nullptr;
    *out_n = 0;
    std::string_view input(static_cast<const char*>(in), in ? n : 0);
    std::size_t size = 0;
    int e = measure_output(*converter, input, size);
    if (e != ZENFOLD_OK)
        return e;
    char* result = size < SIZE_MAX ? static_cast<char*>(std::malloc(size + 1)) : nullptr;
    if (!result)
        return ZENFOLD_ERROR_MEMORY;
    prefer_huge_pages(result, size);
    const char* from = input.data();
    std::size_t from_left = input.size();
    char* to = result;
    std::size_t room = size;
    e = convert_to_buffer(*converter, from, from_left, to, room, true);
    if (e != ZENFOLD_OK) {
        std::free(result);
        return e;
    }
    result[size] = 0;
    *out = result;
    *out_n = size;
    return ZENFOLD_OK;
}

} // extern "C"
