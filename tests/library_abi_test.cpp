// libzenfold's interface as programs built against it see it: options of
// an earlier or a later build, errors of the library's own category, out
// of memory told apart from a failed write, and the version macros.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#include <zenfold/zenfold.h>
#include <zenfold/zenfold.hpp>

#include "test_support.h"

namespace {

const std::string SET = ZENFOLD_SOURCE_DIR "/tables/all/utf-8";

// The options as a program built before line_ends' successor knew them,
// and as one built after a field was added, each with its own size.
struct earlier_options {
    size_t size;
    const char* codeset;
    int table_lines;
    int line_ends;
};
struct later_options {
    zenfold_options known;
    const char* added;
};

// The output of "ＡＢ\n" by a set and a converter made with the options;
// "refused" where either call refuses them.
template <typename Options> std::string converted_with(const Options& o)
{
    auto* given = reinterpret_cast<const zenfold_options*>(&o);
    zenfold_tables* tables = nullptr;
    zenfold_converter* converter = nullptr;
    int e = zenfold_tables_load_with(SET.c_str(), given, &tables, nullptr, 0);
    if (e == ZENFOLD_OK)
        e = zenfold_converter_new_with(tables, given, &converter);
    zenfold_tables_free(tables);
    if (e != ZENFOLD_OK)
        return e == ZENFOLD_ERROR_ARGUMENT ? "refused" : zenfold_strerror(e);
    char* out = nullptr;
    size_t n = 0;
    e = zenfold_convert_all(converter, "ＡＢ\n", 7, &out, &n);
    zenfold_converter_free(converter);
    std::string result = e == ZENFOLD_OK ? std::string(out, n) : zenfold_strerror(e);
    std::free(out);
    return result;
}

} // namespace

TEST(Library, OptionsOfAnEarlierOrALaterBuild)
{
    zenfold_options current = ZENFOLD_OPTIONS_INIT;
    EXPECT_EQ(converted_with(current), "AB\n");
    current.line_ends = ZENFOLD_CRLF;
    EXPECT_EQ(converted_with(current), "AB\r\n\r\n\r\n");
    current.kernel = "no-such-kernel";
    EXPECT_EQ(converted_with(current), "refused");

    // Fields past the program's struct take their defaults; those it has are read.
    earlier_options earlier = {sizeof earlier, "UTF-8", 2, ZENFOLD_CRLF};
    EXPECT_EQ(converted_with(earlier), "AB\r\n\r\n\r\n");
    earlier.codeset = "no-such-codeset";
    EXPECT_EQ(converted_with(earlier), "unknown encoding");
    size_t only_size = sizeof(size_t);
    EXPECT_EQ(converted_with(only_size), "AB\n");
    size_t too_small = 1;
    EXPECT_EQ(converted_with(too_small), "refused");

    // Fields this version does not know: left 0, the program asks for
    // nothing new; set, it asks for what this version cannot do.
    later_options later = {ZENFOLD_OPTIONS_INIT, nullptr};
    later.known.size = sizeof later;
    EXPECT_EQ(converted_with(later), "AB\n");
    later.added = "x";
    EXPECT_EQ(converted_with(later), "refused");

    // No options: every default.
    zenfold_tables* tables = nullptr;
    ASSERT_EQ(zenfold_tables_from_bytes_with("Ａ\n", 4, "A\n", 2, nullptr, &tables, nullptr, 0), ZENFOLD_OK);
    zenfold_converter* converter = nullptr;
    EXPECT_EQ(zenfold_converter_new_with(tables, nullptr, &converter), ZENFOLD_OK);
    zenfold_converter_free(converter);
    zenfold_tables_free(tables);
}

TEST(Library, ErrorsAreOfTheLibrarysCategory)
{
    const std::error_category& c = zenfold::category();
    EXPECT_STREQ(c.name(), "zenfold");
    for (int e = ZENFOLD_ERROR_TABLES; e <= ZENFOLD_ERROR_SET_ENCODING; ++e) {
        std::error_code code = static_cast<zenfold::error>(e);
        EXPECT_EQ(&code.category(), &c);
        EXPECT_EQ(code.value(), e);
        EXPECT_EQ(code.message(), zenfold_strerror(e));
    }
    // Where a std::errc says the same: out of memory, and an argument refused.
    struct {
        zenfold::error e;
        std::errc same; // std::errc{} for none
    } cases[] = {
        {zenfold::error::memory, std::errc::not_enough_memory}, {zenfold::error::argument, std::errc::invalid_argument},
        {zenfold::error::encoding, std::errc::invalid_argument}, {zenfold::error::tables, std::errc{}},
        {zenfold::error::write, std::errc{}},                    {zenfold::error::finished, std::errc{}},
    };
    for (const auto& k : cases) {
        std::error_code code = k.e;
        SCOPED_TRACE(code.message());
        for (std::errc other : {std::errc::not_enough_memory, std::errc::invalid_argument,
                                std::errc::no_such_file_or_directory, std::errc::io_error})
            EXPECT_EQ(code == other, other == k.same);
    }
    // A call's result: empty on success.
    zenfold::table_set set;
    zenfold::options o;
    EXPECT_FALSE(zenfold::table_set::load(SET, o, set));
    o.table_lines = 4;
    std::error_code refused = zenfold::table_set::load(SET, o, set);
    EXPECT_EQ(refused, zenfold::error::argument);
    EXPECT_EQ(refused, std::errc::invalid_argument);
    EXPECT_EQ(zenfold::version(), zenfold_version());
    EXPECT_EQ(zenfold::guess("\xff\xfe\xff\xfe"), std::nullopt);
    EXPECT_EQ(zenfold::guess("\xe3\x81\x82"), "utf-8");
}

TEST(Library, VersionMacrosAreTheLibrarys)
{
    std::string macros = std::to_string(ZENFOLD_VERSION_MAJOR) + "." + std::to_string(ZENFOLD_VERSION_MINOR) + "." +
                         std::to_string(ZENFOLD_VERSION_PATCH);
    EXPECT_EQ(macros, zenfold_version());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
TEST(Library, OutOfMemoryIsNoFailedWrite) { GTEST_SKIP() << "a sanitizer's memory is no limit's"; }
#else
// An output that the address space left cannot hold, in a child with its
// address space limited to 32 MiB past what it holds before converting 48
// MiB: out of memory, not a write that failed.
TEST(Library, OutOfMemoryIsNoFailedWrite)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string input(48 << 20, 'x');
        zenfold::table_set set;
        zenfold::converter conv;
        zenfold_tables* tables = nullptr;
        zenfold_converter* c = nullptr;
        if (zenfold::table_set::load(SET, {}, set) || zenfold::converter::make(set, {}, conv) ||
            zenfold_tables_load(SET.c_str(), "UTF-8", 3, &tables) != ZENFOLD_OK ||
            zenfold_converter_new(tables, ZENFOLD_KEEP_LINE_ENDS, nullptr, &c) != ZENFOLD_OK)
            _exit(1);
        long pages = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(f);
        }
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (32 << 20);
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        if (void* p = std::malloc(96 << 20)) { // the limit does not hold here
            std::free(p);
            _exit(3);
        }
        char* out = nullptr;
        size_t n = 0;
        int in_c = zenfold_convert_all(c, input.data(), input.size(), &out, &n);
        std::string result;
        std::error_code in_cpp = conv.convert_all(input, result);
        _exit(in_c == ZENFOLD_ERROR_MEMORY && in_cpp == zenfold::error::memory &&
                      in_cpp == std::errc::not_enough_memory
                  ? 0
                  : 10 + in_c);
    }
    int status = wait_exit(child, 60000);
    if (status == 3)
        GTEST_SKIP() << "the address space limit does not hold here";
    EXPECT_EQ(status, 0);
}
#endif
