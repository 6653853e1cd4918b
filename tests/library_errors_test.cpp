// libzenfold's errors as values, a sink that fails or throws, the C
// interface's calls and the encoding guess.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <zenfold/zenfold.h>
#include <zenfold/zenfold.hpp>

#include "test_support.h"

namespace {

// A default std::error_code means no error, so comparing a C++ call's result with ok checks for
// success.
const std::error_code ok; // success
const std::string TABLES = ZENFOLD_SOURCE_DIR "/tables/";

} // namespace

// Each bad option, missing folder, unreadable file and failing sink comes back as a zenfold::error
// value, and errno is left holding the system's reason where there is one.
TEST(Library, ErrorsAreValues)
{
    zenfold::table_set set;
    zenfold::options o;
    o.encoding = "no-such-codeset";
    EXPECT_EQ(zenfold::table_set::load(TABLES + "all/utf-8", o, set), zenfold::error::encoding);
    o = {};
    o.table_lines = 4;
    EXPECT_EQ(zenfold::table_set::load(TABLES + "all/utf-8", o, set), zenfold::error::argument);
    o = {};
    // Cleared first so that the ENOENT check can only see what the failed load left.
    errno = 0;
    EXPECT_EQ(zenfold::table_set::load(TABLES + "no-such-set", o, set), zenfold::error::tables);
    EXPECT_EQ(errno, ENOENT);
    // A file given where a folder is expected gives ENOTDIR, not ENOENT.
    EXPECT_EQ(zenfold::table_set::load(TABLES + "all/utf-8/zenkaku.def", o, set), zenfold::error::tables);
    EXPECT_EQ(errno, ENOTDIR);
    temp_dir unreadable; // a table file that cannot be read: here a folder
    ASSERT_EQ(mkdir(unreadable.file("zenkaku.def").c_str(), 0700), 0);
    EXPECT_EQ(zenfold::table_set::load(unreadable.path, o, set), zenfold::error::tables);
    EXPECT_EQ(errno, EISDIR);
    // After these failed loads the set holds nothing, which is why make below refuses it as an
    // argument.
    EXPECT_FALSE(set.loaded());

    zenfold::converter conv;
    EXPECT_EQ(zenfold::converter::make(set, o, conv), zenfold::error::argument); // no set loaded
    ASSERT_EQ(zenfold::table_set::load(TABLES + "all/utf-8", o, set), ok);
    o.kernel = "no-such-kernel";
    EXPECT_EQ(zenfold::converter::make(set, o, conv), zenfold::error::argument);
    // An empty kernel name is accepted where an unknown one is refused.
    o.kernel = "";
    ASSERT_EQ(zenfold::converter::make(set, o, conv), ok);

    // A sink's failure stops the input, with its errno, until reset.
    auto full = [](const unsigned char*, std::size_t) { return ENOSPC; };
    // Cleared so that ENOSPC can only come from the sink's return value, passed on through errno.
    errno = 0;
    EXPECT_EQ(conv.convert("ＡＢＣ", full), zenfold::error::write);
    EXPECT_EQ(errno, ENOSPC);
    std::string out;
    // The failure sticks: finish reports the same write error and does not try the sink again.
    EXPECT_EQ(conv.finish(out), zenfold::error::write);
    conv.reset();
    EXPECT_EQ(conv.convert("ＡＢＣ", out), ok);
    EXPECT_EQ(conv.finish(out), ok);
    // Once finished, more input is refused; out holds only ABC because the failing sink never
    // appended anything.
    EXPECT_EQ(conv.convert("more", out), zenfold::error::finished);
    EXPECT_EQ(out, "ABC");
}

// A sink that throws counts as a failed write: runtime_error becomes ECANCELED, bad_alloc becomes
// ENOMEM, and the converter stays stopped until reset.
TEST(Library, ASinkThatThrowsHasFailed)
{
    zenfold::table_set set;
    ASSERT_EQ(zenfold::table_set::load(TABLES + "all/utf-8", {}, set), ok);
    zenfold::converter conv;
    ASSERT_EQ(zenfold::converter::make(set, {}, conv), ok);
    int calls = 0;
    auto throwing = [&](const unsigned char*, std::size_t) -> int {
        ++calls;
        throw std::runtime_error("refused");
    };
    errno = 0;
    EXPECT_EQ(conv.convert("ＡＢＣ", throwing), zenfold::error::write);
    EXPECT_EQ(errno, ECANCELED);
    // Nothing is given again: the input stays stopped until reset.
    std::string out;
    EXPECT_EQ(conv.convert("ＤＥ", throwing), zenfold::error::write);
    EXPECT_EQ(conv.finish(out), zenfold::error::write);
    // Neither the second convert nor finish called the sink again after the first throw.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out, "");
    conv.reset();
    EXPECT_EQ(conv.convert("ＡＢ", [](const unsigned char*, std::size_t) -> int { throw std::bad_alloc(); }),
              zenfold::error::write);
    EXPECT_EQ(errno, ENOMEM);
    conv.reset();
    // After a reset the converter works in full again, through convert_all this time.
    EXPECT_EQ(conv.convert_all("ＡＢＣ", out), ok);
    EXPECT_EQ(out, "ABC");

    // Through the C interface: the exception does not cross it.
    zenfold_tables* tables = nullptr;
    zenfold_converter* c = nullptr;
    ASSERT_EQ(zenfold_tables_load((TABLES + "all/utf-8").c_str(), "UTF-8", 3, &tables), ZENFOLD_OK);
    ASSERT_EQ(zenfold_converter_new(tables, ZENFOLD_KEEP_LINE_ENDS, nullptr, &c), ZENFOLD_OK);
    // The tables are freed as soon as the converter is made, and the converter still converts
    // after that.
    zenfold_tables_free(tables);
    auto c_throwing = [](void*, const unsigned char*, size_t) -> int { throw std::runtime_error("refused"); };
    // 9 is the byte length of ＡＢＣ in UTF-8, three characters of three bytes each. The context is
    // null because this sink never reads it.
    EXPECT_EQ(zenfold_convert(c, "ＡＢＣ", 9, c_throwing, nullptr), ZENFOLD_ERROR_WRITE);
    EXPECT_EQ(errno, ECANCELED);
    zenfold_converter_free(c);
}

namespace {

// A thread cancelled in its sink, a std::function: the unwinding goes on
// through the converter, which nothing keeps from ending the thread.
void* cancelled_in_sink(void* set)
{
    // Made inside the thread, so the converter is torn down by the unwinding that the cancellation
    // starts.
    zenfold::converter conv;
    if (zenfold::converter::make(*static_cast<const zenfold::table_set*>(set), {}, conv))
        return nullptr;
    std::function<int(const unsigned char*, std::size_t)> cancel = [](const unsigned char*, std::size_t) {
        // The request takes effect at pthread_testcancel, a cancellation point inside the sink, so
        // the return 0 is not reached.
        pthread_cancel(pthread_self());
        pthread_testcancel();
        return 0;
    };
    (void)conv.convert("ＡＢＣ", cancel);
    return nullptr; // the cancellation was swallowed
}

} // namespace

// Passes only if the thread's exit value is PTHREAD_CANCELED, meaning the unwinding reached the
// thread's end instead of the converter stopping it.
TEST(Library, ASinksCancelledThreadEnds)
{
    zenfold::table_set set;
    ASSERT_EQ(zenfold::table_set::load(TABLES + "all/utf-8", {}, set), ok);
    pthread_t thread;
    // The set is passed by address; the join below keeps it alive for as long as the thread uses
    // it.
    ASSERT_EQ(pthread_create(&thread, nullptr, cancelled_in_sink, &set), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
}

TEST(Library, CInterface)
{
    zenfold_tables* tables = nullptr;
    // The spelling "utf8" is accepted as a codeset name.
    ASSERT_EQ(zenfold_tables_load((TABLES + "all/utf-8").c_str(), "utf8", 2, &tables), ZENFOLD_OK);
    zenfold_converter* conv = nullptr;
    ASSERT_EQ(zenfold_converter_new(tables, ZENFOLD_CRLF, nullptr, &conv), ZENFOLD_OK);
    zenfold_tables_free(tables); // the converter keeps the set

    std::string out;
    auto append = [](void* context, const unsigned char* bytes, size_t n) {
        static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), n);
        return 0;
    };
    const char text[] = "ＡＢＣ\r\nカナ";
    // Dropping the terminating NUL and feeding one byte per call splits every multi-byte character
    // and the CR LF across calls.
    for (std::size_t i = 0; i < sizeof text - 1; ++i) // a byte at a time
        ASSERT_EQ(zenfold_convert(conv, text + i, 1, append, &out), ZENFOLD_OK);
    ASSERT_EQ(zenfold_finish(conv, append, &out), ZENFOLD_OK);
    // Under ZENFOLD_CRLF, finish ends the output with two CR LF pairs; ＡＢＣ narrows to ABC and カナ
    // to its half-width form.
    EXPECT_EQ(out, "ABC\r\nｶﾅ\r\n\r\n");
    EXPECT_EQ(zenfold_convert(conv, "x", 1, append, &out), ZENFOLD_ERROR_FINISHED);

    char* whole = nullptr;
    size_t n = 0;
    // convert_all succeeds on the converter left finished above and gives the same bytes as the
    // byte-at-a-time run.
    ASSERT_EQ(zenfold_convert_all(conv, text, sizeof text - 1, &whole, &n), ZENFOLD_OK);
    EXPECT_EQ(std::string(whole, n), out);
    // The buffer from convert_all has a zero byte just past its n bytes and is released with
    // std::free.
    EXPECT_EQ(whole[n], 0);
    std::free(whole);
    zenfold_converter_free(conv);

    EXPECT_EQ(zenfold_tables_load("/nonexistent", "UTF-8", 2, &tables), ZENFOLD_ERROR_TABLES);
    // On failure the output pointer is set to null.
    EXPECT_EQ(tables, nullptr);
    EXPECT_EQ(zenfold_tables_from_bytes("Ａ", 3, "A", 1, "UTF-16", 2, &tables), ZENFOLD_ERROR_ENCODING);
    EXPECT_EQ(zenfold_converter_new(nullptr, ZENFOLD_CRLF, nullptr, &conv), ZENFOLD_ERROR_ARGUMENT);
    EXPECT_STREQ(zenfold_strerror(ZENFOLD_ERROR_ENCODING), "unknown encoding");
    EXPECT_STREQ(zenfold_strerror(ZENFOLD_ERROR_NOT_UTF8), "code units need a set read as UTF-8");
    // A code one past ZENFOLD_ERROR_UNMAPPABLE gets the fallback text.
    EXPECT_STREQ(zenfold_strerror(ZENFOLD_ERROR_UNMAPPABLE + 1), "unknown error");

    // Every codeset listed is known by that name.
    int listed = 0;
    // The list ends at a null pointer.
    for (const char* const* name = zenfold_codesets(); *name; ++name, ++listed)
        EXPECT_TRUE(zenfold_codeset_known(*name)) << *name;
    EXPECT_GT(listed, 10);
    EXPECT_TRUE(zenfold_codeset_known("Shift_JIS"));
    // UTF-16 is not a known codeset here, the same refusal that zenfold_tables_from_bytes gave
    // above.
    EXPECT_FALSE(zenfold_codeset_known("UTF-16"));
}

TEST(Library, GuessesAsZenfoldWithDoes)
{
    struct {
        const char* bytes;
        const char* guess; // null: cannot tell
    } cases[] = {
        {"plain", "utf-8"},
        {"\xe3\x81\x82\xe3\x81\x84", "utf-8"},   // あい
        {"\x82\xa0\x82\xa2\x82\xa4", "cp932"},   // あいう in Shift_JIS
        {"\xa4\xa2\xa4\xa4\xa4\xa6", "euc-jp"},  // あいう in EUC-JP
        {"\xb1", "cp932"},                       // ｱ alone: a character cut in the others
        {"\xa6\xb9\xaf\xc0\xa4\xc9", "cp932"},   // ｦｹｯﾀ､ﾉ: A6 B9 and AF C0 are no EUC-JP characters
        {"\xff\xfe\xff\xfe", nullptr},
    };
    for (const auto& c : cases) {
        // strlen works because none of the cases has a zero byte.
        const char* got = zenfold_guess(c.bytes, std::strlen(c.bytes));
        if (c.guess)
            EXPECT_STREQ(got, c.guess) << c.bytes;
        else
            EXPECT_EQ(got, nullptr) << c.bytes;
        // The C++ guess agrees with the C one, giving std::nullopt where the C call gives null.
        EXPECT_EQ(zenfold::guess(c.bytes), c.guess ? std::optional<std::string_view>(c.guess) : std::nullopt);
    }
}
