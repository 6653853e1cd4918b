// libzenfold through its public headers: the bytes of the commands, input in
// pieces split anywhere, converters in threads, and the sets refused.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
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

TEST(Library, TextModeDropsAFinalEndOfFileMarkAlone)
{
    struct mark_case {
        std::string in, text_mode;
    };
    const mark_case cases[] = {
        {"ＡＢ\x1a", "AB\r\n\r\n"},
        {"ＡＢ\r\n\x1a", "AB\r\n\r\n\r\n"},
        {"\x1a", "\r\n\r\n"},
        {"Ａ\x1a" "Ｂ", "A\x1a" "B\r\n\r\n"}, // one inside is kept
        {"Ａ\x1a\x1a", "A\x1a\r\n\r\n"},       // the last alone goes
    };
    zenfold::table_set set;
    ASSERT_EQ(zenfold::table_set::load(TABLES + "all/utf-8", {}, set), ok);
    zenfold::options text_mode;
    text_mode.keep_line_ends = false;
    zenfold::converter crlf, keep;
    ASSERT_EQ(zenfold::converter::make(set, text_mode, crlf), ok);
    ASSERT_EQ(zenfold::converter::make(set, {}, keep), ok);
    for (const mark_case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string whole, bytewise, kept;
        ASSERT_EQ(crlf.convert_all(c.in, whole), ok);
        EXPECT_EQ(whole, c.text_mode);
        crlf.reset(); // the mark as a piece of its own, the end still to come
        for (char byte : c.in)
            ASSERT_EQ(crlf.convert(std::string_view(&byte, 1), bytewise), ok);
        ASSERT_EQ(crlf.finish(bytewise), ok);
        EXPECT_EQ(bytewise, c.text_mode);
        ASSERT_EQ(keep.convert_all(c.in, kept), ok);
        // With the line ends kept, every mark is kept.
        EXPECT_EQ(std::count(kept.begin(), kept.end(), '\x1a'), std::count(c.in.begin(), c.in.end(), '\x1a'));
    }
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
