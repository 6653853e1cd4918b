// The memory a whole-input conversion takes: at its peak, the result and at
// most 1 MiB more. malloc, calloc, realloc and free are counted here, over
// the C library's own (glibc's __libc_* names), so that the library's
// allocations and those of the C++ runtime it calls are all seen; built
// without sanitizers only, whose runtimes replace them too.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <zenfold/zenfold.h>
#include <zenfold/zenfold.hpp>

#include "test_support.h"

extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t count, size_t n);
void* __libc_realloc(void* p, size_t n);
void __libc_free(void* p);
}

namespace {

std::atomic<long long> live{0}; // bytes allocated and not freed
std::atomic<long long> peak{0};

void allocated(void* p)
{
    if (!p)
        return;
    long long now = live += (long long)malloc_usable_size(p);
    for (long long was = peak; now > was && !peak.compare_exchange_weak(was, now);) {
    }
}

void freed(void* p)
{
    if (p)
        live -= (long long)malloc_usable_size(p);
}

// The most allocated at once while f runs, beyond what was before it.
template <typename F> long long peak_of(F f)
{
    long long before = live;
    peak = before;
    f();
    return peak - before;
}

const std::string TABLES = ZENFOLD_SOURCE_DIR "/tables/";
const long long MIB = 1 << 20;

} // namespace

extern "C" {
void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    allocated(p);
    return p;
}
void* calloc(size_t count, size_t n)
{
    void* p = __libc_calloc(count, n);
    allocated(p);
    return p;
}
void* realloc(void* p, size_t n)
{
    freed(p);
    void* q = __libc_realloc(p, n);
    allocated(q ? q : p); // a failed realloc keeps p
    return q;
}
void free(void* p)
{
    freed(p);
    __libc_free(p);
}
}

// A text of a few MB whose output is longer than it (ASCII made full
// width) and one whose output is shorter, by the C call and the C++ one.
TEST(LibraryMemory, ConvertAllTakesTheResultAndLittleMore)
{
    std::string folder = TABLES + "wideall/utf-8";
    std::string once = read_file(folder + "/zenkaku.def") + read_file(folder + "/hankaku.def") + "plain text\n";
    std::string text;
    while (text.size() < (6 << 20))
        text += once;
    for (const char* set : {"wideall", "all"}) {
        SCOPED_TRACE(set);
        zenfold::table_set tables;
        zenfold::converter c;
        ASSERT_FALSE(zenfold::table_set::load(TABLES + set + "/utf-8", {}, tables));
        ASSERT_FALSE(zenfold::converter::make(tables, {}, c));
        std::string warm;
        ASSERT_FALSE(c.convert_all(once, warm)); // the converter's own buffers made

        char* out = nullptr;
        size_t n = 0;
        long long c_peak = peak_of(
            [&] { ASSERT_EQ(zenfold_convert_all(c.handle(), text.data(), text.size(), &out, &n), ZENFOLD_OK); });
        EXPECT_NE(n, text.size());
        EXPECT_GE(c_peak, (long long)n);
        EXPECT_LE(c_peak, (long long)n + MIB);
        std::free(out);

        std::string result;
        long long cpp_peak = peak_of([&] { ASSERT_FALSE(c.convert_all(text, result)); });
        EXPECT_EQ(result.size(), n);
        EXPECT_LE(cpp_peak, (long long)n + MIB);
    }
}
