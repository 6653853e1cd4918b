// libzenfold through its public headers: the bytes of the commands, input in
// pieces split anywhere, converters in threads, errors as values, and the
// C interface.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zenfold/zenfold.h>
#include <zenfold/zenfold.hpp>

#include "test_support.h"

namespace {

const std::error_code ok; // success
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
        EXPECT_EQ(conv.convert(std::string_view(text).substr(at, n), out), ok);
        at += n;
    }
    EXPECT_EQ(conv.finish(out), ok);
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
                      ok);
            for (const char* const* kernel = zenfold_kernels(); *kernel; ++kernel) {
                if (!zenfold_kernel_supported(*kernel))
                    continue;
                SCOPED_TRACE(std::string(c.set) + " " + c.folder + (keep ? " keep " : " crlf ") + *kernel);
                zenfold::converter conv;
                ASSERT_EQ(zenfold::converter::make(set, options_of(c, keep, *kernel), conv), ok);
                std::string whole;
                ASSERT_EQ(conv.convert_all(text, whole), ok);
                EXPECT_TRUE(whole == expected);
                conv.reset();
                EXPECT_TRUE(in_pieces(conv, text, 7) == expected);
            }
        }
}

TEST(Library, DefaultsReadTheJoinedPairsOfTheShippedSets)
{
    zenfold::options o;
    EXPECT_EQ(o.table_lines, ZENFOLD_DEFAULT_TABLE_LINES);
    std::string out;
    ASSERT_EQ(zenfold::convert("ｶﾞｷﾞ ﾃﾞｰﾀ", TABLES + "wideall/utf-8", o, out), ok);
    EXPECT_EQ(out, "ガギ　データ");
    o.table_lines = 2; // still there: the sound marks stay apart
    out.clear();
    ASSERT_EQ(zenfold::convert("ｶﾞｷﾞ ﾃﾞｰﾀ", TABLES + "wideall/utf-8", o, out), ok);
    EXPECT_EQ(out, "カ゛キ゛　テ゛ータ");
}

TEST(Library, RefusesFoldersThatWouldConvertNothingOrWait)
{
    // A set's folder instead of its encoding's: neither file is there.
    zenfold::table_set set;
    std::string message;
    errno = 0;
    EXPECT_EQ(zenfold::table_set::load(TABLES + "all", {}, set, message), zenfold::error::tables);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(message, TABLES + "all: holds neither zenkaku.def nor hankaku.def");
    zenfold_tables* tables = nullptr;
    char told[200];
    errno = 0;
    EXPECT_EQ(zenfold_tables_load_explained((TABLES + "all").c_str(), "UTF-8", 3, &tables, told, sizeof told),
              ZENFOLD_ERROR_TABLES);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(told, message);
    EXPECT_EQ(tables, nullptr);

    // One file of the two is enough: the other is an empty table.
    temp_dir half;
    write_file(half.file("hankaku.def"), "x\n");
    EXPECT_EQ(zenfold::table_set::load(half.path, {}, set, message), ok);
    EXPECT_EQ(message, "");

    // A FIFO as a table file is refused at once, in a child that is killed
    // if it waits.
    temp_dir fifo;
    ASSERT_EQ(mkfifo(fifo.file("zenkaku.def").c_str(), 0600), 0);
    write_file(fifo.file("hankaku.def"), "x\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        zenfold_tables* t = nullptr;
        int e = zenfold_tables_load(fifo.path.c_str(), "UTF-8", 3, &t);
        _exit(e * 10 + (errno == EINVAL));
    }
    EXPECT_EQ(wait_exit(child, 10000), ZENFOLD_ERROR_TABLES * 10 + 1);
    EXPECT_EQ(zenfold::table_set::load(fifo.path, {}, set, message), zenfold::error::tables);
    EXPECT_EQ(message, fifo.file("zenkaku.def") + ": not a regular file");
}

TEST(Library, RefusesTableLinesThatAreNotTextInTheirEncoding)
{
    std::string long_line(1050, 'a'); // cut after 1023 characters: its rest is the pair line
    long_line += "\xff\n";
    struct {
        const char *zenkaku, *hankaku, *codeset;
        int lines;
        const char* where; // null: accepted
    } cases[] = {
        {"ＡＢ\n", "A\xff\n", "UTF-8", 3, "hankaku.def: line 1, character 2: byte 0xFF is not a character in UTF-8"},
        {"ａ\nｂ\n", "a\nb\xe3\x81\n", "utf8", 2, "hankaku.def: line 2, character 2: byte 0xE3 is not a character in utf8"},
        {"\x80\xef\xbc\xa1\n", "xA\n", "UTF-8", 3, "zenkaku.def: line 1, character 1: byte 0x80 is not a character in UTF-8"},
        {long_line.c_str(), "", "UTF-8", 3, "zenkaku.def: line 1, character 1051: byte 0xFF is not a character in UTF-8"},
        {"B\n", "A\x82", "SJIS", 3, "hankaku.def: line 1, character 2: byte 0x82 is not a character in SJIS"},
        {"\xa4\xa2\n", "\xa4\n", "EUC-JP", 3, "hankaku.def: line 1, character 1: byte 0xA4 is not a character in EUC-JP"},
        {"ａ\n\n", "a\n\n\xff\n", "UTF-8", 3, "hankaku.def: line 3, character 1: byte 0xFF is not a character in UTF-8"},
        {"ａ\n\n", "a\n\n\xff\n", "UTF-8", 2, nullptr}, // a third line not read is no table line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where ? c.where : "accepted");
        zenfold::options o;
        o.encoding = c.codeset;
        o.table_lines = c.lines;
        std::error_code expected = c.where ? make_error_code(zenfold::error::table_text) : ok;
        std::string said = c.where ? c.where : "";
        zenfold::table_set set;
        std::string message;
        EXPECT_EQ(zenfold::table_set::from_bytes(c.zenkaku, c.hankaku, o, set, message), expected);
        EXPECT_EQ(message, said);
        EXPECT_EQ(set.loaded(), !c.where);
        temp_dir folder;
        write_file(folder.file("zenkaku.def"), c.zenkaku);
        write_file(folder.file("hankaku.def"), c.hankaku);
        zenfold::table_set loaded;
        EXPECT_EQ(zenfold::table_set::load(folder.path, o, loaded, message), expected);
        EXPECT_EQ(message, c.where ? folder.path + "/" + said : "");
        zenfold_tables* tables = nullptr;
        char told[300];
        EXPECT_EQ(zenfold_tables_load_explained(folder.path.c_str(), c.codeset, c.lines, &tables, told, sizeof told),
                  expected.value());
        EXPECT_EQ(told, message);
        zenfold_tables_free(tables);
        EXPECT_EQ(zenfold_tables_from_bytes_explained(c.zenkaku, std::strlen(c.zenkaku), c.hankaku,
                                                      std::strlen(c.hankaku), c.codeset, c.lines, &tables, told, 20),
                  expected.value());
        EXPECT_EQ(told, said.substr(0, 19)); // cut to the room given
        zenfold_tables_free(tables);
    }
    EXPECT_STREQ(zenfold_strerror(ZENFOLD_ERROR_TABLE_TEXT),
                 "the table set's definition files are not text in its encoding");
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
                  ok);
    }
    int wrong[4] = {};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            int k = t % 2;
            zenfold::converter conv;
            if (zenfold::converter::make(sets[k], options_of(cases[k], true), conv) != ok) {
                wrong[t] = -1;
                return;
            }
            for (int round = 0; round < 4; ++round) {
                std::string out;
                wrong[t] += conv.convert_all(text[k], out) != ok || out != expected[k];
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
    ASSERT_EQ(zenfold::table_set::load(TABLES + "all/utf-8", o, set), ok);
    o.kernel = "no-such-kernel";
    EXPECT_EQ(zenfold::converter::make(set, o, conv), zenfold::error::argument);
    o.kernel = "";
    ASSERT_EQ(zenfold::converter::make(set, o, conv), ok);

    // A sink's failure stops the input, with its errno, until reset.
    auto full = [](const unsigned char*, std::size_t) { return ENOSPC; };
    errno = 0;
    EXPECT_EQ(conv.convert("ＡＢＣ", full), zenfold::error::write);
    EXPECT_EQ(errno, ENOSPC);
    std::string out;
    EXPECT_EQ(conv.finish(out), zenfold::error::write);
    conv.reset();
    EXPECT_EQ(conv.convert("ＡＢＣ", out), ok);
    EXPECT_EQ(conv.finish(out), ok);
    EXPECT_EQ(conv.convert("more", out), zenfold::error::finished);
    EXPECT_EQ(out, "ABC");
}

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
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out, "");
    conv.reset();
    EXPECT_EQ(conv.convert("ＡＢ", [](const unsigned char*, std::size_t) -> int { throw std::bad_alloc(); }),
              zenfold::error::write);
    EXPECT_EQ(errno, ENOMEM);
    conv.reset();
    EXPECT_EQ(conv.convert_all("ＡＢＣ", out), ok);
    EXPECT_EQ(out, "ABC");

    // Through the C interface: the exception does not cross it.
    zenfold_tables* tables = nullptr;
    zenfold_converter* c = nullptr;
    ASSERT_EQ(zenfold_tables_load((TABLES + "all/utf-8").c_str(), "UTF-8", 3, &tables), ZENFOLD_OK);
    ASSERT_EQ(zenfold_converter_new(tables, ZENFOLD_KEEP_LINE_ENDS, nullptr, &c), ZENFOLD_OK);
    zenfold_tables_free(tables);
    auto c_throwing = [](void*, const unsigned char*, size_t) -> int { throw std::runtime_error("refused"); };
    EXPECT_EQ(zenfold_convert(c, "ＡＢＣ", 9, c_throwing, nullptr), ZENFOLD_ERROR_WRITE);
    EXPECT_EQ(errno, ECANCELED);
    zenfold_converter_free(c);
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
    EXPECT_STREQ(zenfold_strerror(ZENFOLD_ERROR_NOT_UTF8), "code units need a set read as UTF-8");
    EXPECT_STREQ(zenfold_strerror(ZENFOLD_ERROR_TABLE_TEXT + 1), "unknown error");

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
        EXPECT_EQ(zenfold::guess(c.bytes), c.guess ? std::optional<std::string_view>(c.guess) : std::nullopt);
    }
}
