// libzenfold through its public headers: the bytes of the commands, input in
// pieces split anywhere, converters in threads, errors as values, and the
// C interface.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <vector>
#include <zenfold/zenfold.h>
#include <zenfold/zenfold.hpp>

#include "test_support.h"

namespace {

const std::string TABLES = ZENFOLD_SOURCE_DIR "/tables/";

struct set_case {
    const char* set;
    const char* folder; // the encoding's folder in the set
    const char* codeset;
    int table_lines;
};
const set_case SET_CASES[] = {
    {"all", "utf-8", "UTF-8", 2},     {"all", "cp932", "SJIS", 2},         {"all", "euc-jp", "EUC-JP", 2},
    {"wideall", "utf-8", "UTF-8", 3}, {"widekana", "cp932", "SJIS", 3},    {"widekana", "euc-jp", "EUC-JP", 3},
};

// Text of every kind the set meets: its own characters (the definition
// files, joined pairs in the way back among them), line ends of each form,
// a stray CR, 0x1A inside, repeated past the 64 KiB buffers.
std::string mixed_text(const set_case& c)
{
    std::string folder = TABLES + c.set + "/" + c.folder + "/";
    std::string once = read_file(folder + "zenkaku.def") + "\r\nplain text\ra\x1a" "b\n" +
                       read_file(folder + "hankaku.def") + "\r";
    std::string text;
    while (text.size() < 150000)
        text += once;
    return text;
}

// What the zenfold command writes for text by the set.
std::string command_output(const set_case& c, const std::string& text, bool keep)
{
    run_options o;
    o.input = text;
    o.env = {std::string("ZENFOLD_ENCODING=") + c.codeset, std::string("ZENFOLD_TABLE_LINES=") + std::to_string(c.table_lines),
             keep ? "ZENFOLD_LINE_ENDS=keep" : "ZENFOLD_LINE_ENDS=crlf"};
    run_result r = run_zenfold(TABLES + c.set + "/" + c.folder, o);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

zenfold::options options_of(const set_case& c, bool keep, const char* kernel = "")
{
    zenfold::options o;
    o.encoding = c.codeset;
    o.table_lines = c.table_lines;
    o.keep_line_ends = keep;
    o.kernel = kernel;
    return o;
}

// The output of text given in pieces of random sizes (1 byte to 300).
std::string in_pieces(zenfold::converter& conv, const std::string& text, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t n = std::uniform_int_distribution<std::size_t>(1, random() % 4 == 0 ? 1 : 300)(random);
        n = std::min(n, text.size() - at);
        EXPECT_EQ(conv.convert(std::string_view(text).substr(at, n), out), zenfold::error::none);
        at += n;
    }
    EXPECT_EQ(conv.finish(out), zenfold::error::none);
    return out;
}

} // namespace

TEST(Library, WritesTheCommandsBytesWholeAndInPieces)
{
    for (const set_case& c : SET_CASES)
        for (bool keep : {true, false}) {
            std::string text = mixed_text(c);
            std::string expected = command_output(c, text, keep);
            ASSERT_GT(expected.size(), text.size() / 2);
            zenfold::table_set set;
            ASSERT_EQ(zenfold::table_set::load(TABLES + c.set + "/" + c.folder, options_of(c, keep), set),
                      zenfold::error::none);
            for (const char* const* kernel = zenfold_kernels(); *kernel; ++kernel) {
                if (!zenfold_kernel_supported(*kernel))
                    continue;
                SCOPED_TRACE(std::string(c.set) + " " + c.folder + (keep ? " keep " : " crlf ") + *kernel);
                zenfold::converter conv;
                ASSERT_EQ(zenfold::converter::make(set, options_of(c, keep, *kernel), conv), zenfold::error::none);
                std::string whole;
                ASSERT_EQ(conv.convert_all(text, whole), zenfold::error::none);
                EXPECT_TRUE(whole == expected);
                conv.reset();
                EXPECT_TRUE(in_pieces(conv, text, 7) == expected);
            }
        }
}

TEST(Library, LineLoopSetsTakePiecesToo)
{
    // A table character that is a lone UTF-8 continuation byte keeps the
    // byte-level path out: such sets run the line loop.
    zenfold::options o;
    o.keep_line_ends = false;
    zenfold::table_set set;
    ASSERT_EQ(zenfold::table_set::from_bytes("\x80\xef\xbc\xa1\n", "xA\n", o, set), zenfold::error::none);
    zenfold::converter conv;
    ASSERT_EQ(zenfold::converter::make(set, o, conv), zenfold::error::none);
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "a\x80\xef\xbc\xa1\r\nline " + std::to_string(i) + (i % 7 == 0 ? "\n" : "\r\n");
    text += "last line, no line feed";
    std::string whole;
    ASSERT_EQ(conv.convert_all(text, whole), zenfold::error::none);
    std::string expected;
    for (int i = 0; i < 3000; ++i)
        expected += "axA\r\nline " + std::to_string(i) + "\r\n";
    EXPECT_EQ(whole, expected + "last line, no line feed\r\n\r\n");
    for (unsigned seed : {1u, 2u}) {
        conv.reset();
        EXPECT_EQ(in_pieces(conv, text, seed), whole);
    }
}

TEST(Library, ThreadsShareASet)
{
    // Two sets, each shared by two threads with a converter of their own.
    const set_case cases[] = {SET_CASES[0], SET_CASES[3]};
    std::vector<std::thread> threads;
    std::string expected[2], text[2];
    zenfold::table_set sets[2];
    for (int k = 0; k < 2; ++k) {
        text[k] = mixed_text(cases[k]);
        expected[k] = command_output(cases[k], text[k], true);
        ASSERT_EQ(zenfold::table_set::load(TABLES + cases[k].set + "/" + cases[k].folder, options_of(cases[k], true),
                                           sets[k]),
                  zenfold::error::none);
    }
    int wrong[4] = {};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            int k = t % 2;
            zenfold::converter conv;
            if (zenfold::converter::make(sets[k], options_of(cases[k], true), conv) != zenfold::error::none) {
                wrong[t] = -1;
                return;
            }
            for (int round = 0; round < 4; ++round) {
                std::string out;
                wrong[t] += conv.convert_all(text[k], out) != zenfold::error::none || out != expected[k];
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int w : wrong)
        EXPECT_EQ(w, 0);
}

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
    errno = 0;
    EXPECT_EQ(zenfold::table_set::load(TABLES + "no-such-set", o, set), zenfold::error::tables);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(zenfold::table_set::load(TABLES + "all/utf-8/zenkaku.def", o, set), zenfold::error::tables);
    EXPECT_EQ(errno, ENOTDIR);
    temp_dir unreadable; // a table file that cannot be read: here a folder
    ASSERT_EQ(mkdir(unreadable.file("zenkaku.def").c_str(), 0700), 0);
    EXPECT_EQ(zenfold::table_set::load(unreadable.path, o, set), zenfold::error::tables);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(set.loaded());

    zenfold::converter conv;
    EXPECT_EQ(zenfold::converter::make(set, o, conv), zenfold::error::argument); // no set loaded
    ASSERT_EQ(zenfold::table_set::load(TABLES + "all/utf-8", o, set), zenfold::error::none);
    o.kernel = "no-such-kernel";
    EXPECT_EQ(zenfold::converter::make(set, o, conv), zenfold::error::argument);
    o.kernel = "";
    ASSERT_EQ(zenfold::converter::make(set, o, conv), zenfold::error::none);

    // A sink's failure stops the input, with its errno, until reset.
    auto full = [](const unsigned char*, std::size_t) { return ENOSPC; };
    errno = 0;
    EXPECT_EQ(conv.convert("ＡＢＣ", full), zenfold::error::write);
    EXPECT_EQ(errno, ENOSPC);
    std::string out;
    EXPECT_EQ(conv.finish(out), zenfold::error::write);
    conv.reset();
    EXPECT_EQ(conv.convert("ＡＢＣ", out), zenfold::error::none);
    EXPECT_EQ(conv.finish(out), zenfold::error::none);
    EXPECT_EQ(conv.convert("more", out), zenfold::error::finished);
    EXPECT_EQ(out, "ABC");
}

TEST(Library, CInterface)
{
    zenfold_tables* tables = nullptr;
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
    for (std::size_t i = 0; i < sizeof text - 1; ++i) // a byte at a time
        ASSERT_EQ(zenfold_convert(conv, text + i, 1, append, &out), ZENFOLD_OK);
    ASSERT_EQ(zenfold_finish(conv, append, &out), ZENFOLD_OK);
    EXPECT_EQ(out, "ABC\r\nｶﾅ\r\n\r\n");
    EXPECT_EQ(zenfold_convert(conv, "x", 1, append, &out), ZENFOLD_ERROR_FINISHED);

    char* whole = nullptr;
    size_t n = 0;
    ASSERT_EQ(zenfold_convert_all(conv, text, sizeof text - 1, &whole, &n), ZENFOLD_OK);
    EXPECT_EQ(std::string(whole, n), out);
    EXPECT_EQ(whole[n], 0);
    std::free(whole);
    zenfold_converter_free(conv);

    EXPECT_EQ(zenfold_tables_load("/nonexistent", "UTF-8", 2, &tables), ZENFOLD_ERROR_TABLES);
    EXPECT_EQ(tables, nullptr);
    EXPECT_EQ(zenfold_tables_from_bytes("Ａ", 3, "A", 1, "UTF-16", 2, &tables), ZENFOLD_ERROR_ENCODING);
    EXPECT_EQ(zenfold_converter_new(nullptr, ZENFOLD_CRLF, nullptr, &conv), ZENFOLD_ERROR_ARGUMENT);
    EXPECT_STREQ(zenfold_strerror(ZENFOLD_ERROR_ENCODING), "unknown encoding");

    // Every codeset listed is known by that name.
    int listed = 0;
    for (const char* const* name = zenfold_codesets(); *name; ++name, ++listed)
        EXPECT_TRUE(zenfold_codeset_known(*name)) << *name;
    EXPECT_GT(listed, 10);
    EXPECT_TRUE(zenfold_codeset_known("Shift_JIS"));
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
        const char* got = zenfold_guess(c.bytes, std::strlen(c.bytes));
        if (c.guess)
            EXPECT_STREQ(got, c.guess) << c.bytes;
        else
            EXPECT_EQ(got, nullptr) << c.bytes;
        EXPECT_EQ(zenfold::guess(c.bytes), c.guess ? c.guess : "");
    }
}
