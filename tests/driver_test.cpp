// The built program, run as a user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace {

class Filter : public testing::Test {
protected:
    temp_dir dir;

    void tables(const std::string& zenkaku, const std::string& hankaku)
    {
        write_file(dir.file("zenkaku.def"), zenkaku);
        write_file(dir.file("hankaku.def"), hankaku);
    }

    run_result run(const std::string& input, stream_kind kind = stream_kind::file,
                   std::vector<std::string> env = {})
    {
        run_options options;
        options.input = input;
        options.kind = kind;
        options.env = std::move(env);
        return run_zenfold(dir.path, options);
    }

    // The output for input, read from a file and from a pipe alike, after a clean run.
    std::string output(const std::string& input, std::vector<std::string> env = {})
    {
        run_result from_file = run(input, stream_kind::file, env);
        run_result from_pipe = run(input, stream_kind::pipe, env);
        EXPECT_EQ(from_file.status, 0);
        EXPECT_EQ(from_file.err, "");
        EXPECT_EQ(show_bytes(from_pipe.out), show_bytes(from_file.out)) << show_bytes(input);
        return from_file.out;
    }
};

TEST_F(Filter, WithoutTablesCopiesLinesAndClosesWithALineEnd)
{
    struct {
        std::string input, output;
    } cases[] = {
        {"", "\r\n\r\n"},
        {"ab", "ab\r\n\r\n"},
        {"ab\n", "ab\r\n\r\n\r\n"},
        {"a\r\nb\rc\n", "a\r\nb\rc\r\n\r\n\r\n"},
        {std::string("a\0b\n", 4), std::string("a\0b\r\n\r\n\r\n", 9)},
        {"\xff\xfe\xe3\x82 \xc0\x80\n", "\xff\xfe\xe3\x82 \xc0\x80\r\n\r\n\r\n"},
        {"\xe3\x82\xa2\xf0\x9f\x98\x80\n", "\xe3\x82\xa2\xf0\x9f\x98\x80\r\n\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show_bytes(output(c.input)), show_bytes(c.output)) << show_bytes(c.input);
}

TEST_F(Filter, LongLinesStayWhole)
{
    std::string line(5000, 'x');
    EXPECT_TRUE(output(line + "\n" + line) == line + "\r\n" + line + "\r\n\r\n");
    std::string exact(1023, 'y');
    EXPECT_TRUE(output(exact + "\n") == exact + "\r\n\r\n\r\n");
}

TEST_F(Filter, ConvertsByTheTablesInUtf8)
{
    tables("ＡＢ　\nガパ\n", "AB \nｶﾞﾊﾟ\n");
    EXPECT_EQ(output("xＢyＡ　ガパ\xff\n"), "xByA ｶﾞﾊﾟ\xff\r\n\r\n\r\n");
    // a converted line may be twice as long as its input
    std::string many;
    for (int i = 0; i < 1023; ++i)
        many += "ガ";
    std::string doubled;
    for (int i = 0; i < 1023; ++i)
        doubled += "ｶﾞ";
    EXPECT_TRUE(output(many + "\n") == doubled + "\r\n\r\n\r\n");
}

TEST_F(Filter, ConvertsShiftJisAndEucJpByTheLocale)
{
    // Ａ and ア in Shift_JIS, with their half-width forms; 0x82 0x0A is one character
    tables("\x82\x60\x83\x41\n", "A\xb1\n");
    EXPECT_EQ(output("\x82\x60\x83\x41\x82\xa0\x82\r\n\x82", {"LANG=ja_JP.SJIS"}),
              "A\xb1\x82\xa0\x82\r\n\x82\r\n\r\n");
    tables("\xa3\xc1\xa5\xa2\n", "A\x8e\xb1\n");
    EXPECT_EQ(output("\xa3\xc1\xa5\xa2\x8f\xb0\xa1\n", {"LC_ALL=", "LC_CTYPE=ja_JP.eucJP", "LANG=ja_JP.SJIS"}),
              "A\x8e\xb1\x8f\xb0\xa1\r\n\r\n\r\n");
}

TEST_F(Filter, EndOfFileMarkEndsPipesButNotFiles)
{
    std::string input = "a\x1a" "b\nc\x1a";
    EXPECT_EQ(run(input, stream_kind::file).out, "a\x1a" "b\r\nc\r\n\r\n");
    EXPECT_EQ(run(input, stream_kind::pipe).out, "a\r\n\r\n");
}

// ZENFOLD_KERNEL picks the way through the text, never what is written; a
// kernel the program lacks or the processor cannot run is passed over.
TEST_F(Filter, TheKernelChangesNoByte)
{
    tables("Ａア\n", "Aｱ\n");
    std::string input;
    for (int i = 0; i < 3000; ++i)
        input += i % 7 == 0 ? "Ａひア\n" : "xアy";
    std::string expected = output(input);
    for (const char* kernel : {"scalar", "sse2", "avx2", "avx512", "no-such-kernel", ""})
        EXPECT_TRUE(output(input, {std::string("ZENFOLD_KERNEL=") + kernel}) == expected) << kernel;
}

TEST_F(Filter, ArgumentsChangeNothing)
{
    tables("a\n", "b\n");
    run_options options;
    options.input = "abc\n";
    options.args = {"--help", "-x", "zenkaku.def"};
    run_result result = run_zenfold(dir.path, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "bbc\r\n\r\n\r\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(Filter, ReadAndWriteErrorsAreReportedWithStatusOne)
{
    run_options from_directory;
    from_directory.stdin_path = dir.path;
    run_result read_failed = run_zenfold(dir.path, from_directory);
    EXPECT_EQ(read_failed.status, 1);
    EXPECT_EQ(read_failed.out, "\r\n\r\n");
    EXPECT_EQ(read_failed.err, "zenfold: read error: Is a directory\n");

    run_options to_full;
    to_full.input = "abc\n";
    to_full.stdout_path = "/dev/full";
    run_result write_failed = run_zenfold(dir.path, to_full);
    EXPECT_EQ(write_failed.status, 1);
    EXPECT_EQ(write_failed.err, "zenfold: write error: No space left on device\n");
}

TEST_F(Filter, KeptLineEndsPassEveryByteButTheConverted)
{
    tables("ＡＢ\nガ\n", "AB\nｶﾞ\n");
    const std::vector<std::string> keep = {"ZENFOLD_LINE_ENDS=keep"};
    struct {
        std::string input, output;
    } cases[] = {
        {"", ""},
        {"Ａ", "A"},
        {"Ａ\n", "A\n"},
        {"Ａ\r\nガ\rＢ\n\n", "A\r\nｶﾞ\rB\n\n"},
        {"a\x1a" "b\x1a", "a\x1a" "b\x1a"},
        {std::string("\0Ａ\xff\xe3\x82", 7), std::string("\0A\xff\xe3\x82", 5)},
        {std::string(1500, 'x') + "Ｂ", std::string(1500, 'x') + "B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show_bytes(output(c.input, keep)), show_bytes(c.output)) << show_bytes(c.input);
    // unset, empty and crlf are the text-mode default
    for (std::string value : {"", "crlf"})
        EXPECT_EQ(output("Ａ\n", {"ZENFOLD_LINE_ENDS=" + value}), "A\r\n\r\n\r\n");
}

TEST_F(Filter, TheNamedEncodingBeatsEveryLocaleSetting)
{
    // Ａ and ア in Shift_JIS, with their half-width forms
    tables("\x82\x60\x83\x41\n", "A\xb1\n");
    const std::string sjis = "\x82\x60\x83\x41\x82\n";
    const std::string converted = "A\xb1\x82\r\n\r\n\r\n";
    for (std::vector<std::string> locale : std::vector<std::vector<std::string>>{
             {},
             {"LANG=C"},
             {"LANG=en_US.UTF-8"},
             {"LC_ALL=ja_JP.eucJP"},
             {"LC_CTYPE=en_US.UTF-8", "LANG=ja_JP.SJIS"},
             {"LANG=ja_JP.SJIS", "LC_TIME=xx_XX.nowhere"}, // a locale that is not there drops the setting
             {"LC_ALL=xx_XX"},
         }) {
        for (const char* name : {"SJIS", "shift_jis", "cp932", "Windows-31J"}) {
            locale.push_back(std::string("ZENFOLD_ENCODING=") + name);
            EXPECT_EQ(show_bytes(output(sjis, locale)), show_bytes(converted)) << locale.front();
            locale.pop_back();
        }
    }
    // and the other way round: UTF-8 tables and text under a Shift_JIS locale
    tables("Ａ\n", "A\n");
    EXPECT_EQ(output("Ａ\n", {"LC_ALL=ja_JP.SJIS", "ZENFOLD_ENCODING=UTF-8"}), "A\r\n\r\n\r\n");
    // (left to the locale, the same bytes read as Shift_JIS: EF BC is one character, A1 another)
    EXPECT_EQ(output("Ａ\n", {"LC_ALL=ja_JP.SJIS", "ZENFOLD_ENCODING="}), "A\xa1\r\n\r\n\r\n");
    // EUC-JP: Ａ and ア, the latter to its half-width form
    tables("\xa3\xc1\xa5\xa2\n", "A\x8e\xb1\n");
    EXPECT_EQ(output("\xa3\xc1\xa5\xa2\x8f\xb0\xa1\n", {"LANG=ja_JP.SJIS", "ZENFOLD_ENCODING=EUC-JP"}),
              "A\x8e\xb1\x8f\xb0\xa1\r\n\r\n\r\n");
}

TEST_F(Filter, ASettingItDoesNotTakeStopsItBeforeReadingOrWriting)
{
    tables("a\n", "b\n");
    struct {
        std::string setting, message;
    } cases[] = {
        {"ZENFOLD_LINE_ENDS=lf", "zenfold: ZENFOLD_LINE_ENDS must be crlf or keep\n"},
        {"ZENFOLD_LINE_ENDS=KEEP", "zenfold: ZENFOLD_LINE_ENDS must be crlf or keep\n"},
        {"ZENFOLD_ENCODING=klingon", "zenfold: unknown encoding \"klingon\" in ZENFOLD_ENCODING\n"},
        {"ZENFOLD_ENCODING=C", "zenfold: unknown encoding \"C\" in ZENFOLD_ENCODING\n"},
        {"ZENFOLD_TABLE_LINES=1", "zenfold: ZENFOLD_TABLE_LINES must be 2 or 3\n"},
        {"ZENFOLD_TABLE_LINES=03", "zenfold: ZENFOLD_TABLE_LINES must be 2 or 3\n"},
    };
    for (const auto& c : cases) {
        int in = bytes_fd("abc\n", stream_kind::file);
        int out = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int err = open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_EQ(wait_exit(spawn_zenfold(dir.path, in, out, err, {c.setting}), 20000), 2) << c.setting;
        EXPECT_EQ(lseek(in, 0, SEEK_CUR), 0) << c.setting; // the offset it shares: nothing read
        EXPECT_EQ(read_file(dir.file("out")), "") << c.setting;
        EXPECT_EQ(read_file(dir.file("err")), c.message);
        for (int fd : {in, out, err})
            close(fd);
    }
}

// The third lines hold joined pairs, read only with ZENFOLD_TABLE_LINES=3:
// by default they are notes, as they always were.
TEST_F(Filter, TheThirdLinesAreReadOnlyWhenAskedFor)
{
    tables("ｰﾃﾀﾍｽﾊﾜﾄ \n\nﾃﾞﾍﾞﾊﾟﾄﾞ\n", "ーテタヘスハワト　\n\nデベパド\n");
    const std::string input = "ﾃﾞｰﾀﾍﾞｰｽ ﾊﾟｽﾜｰﾄﾞ ABC\n";
    for (std::string value : {"", "2"})
        EXPECT_EQ(output(input, {"ZENFOLD_TABLE_LINES=" + value}), output(input));
    EXPECT_EQ(output(input), "テﾞータヘﾞース　ハﾟスワートﾞ　ABC\r\n\r\n\r\n");
    const std::string joined = "データベース　パスワード　ABC\r\n\r\n\r\n";
    EXPECT_EQ(output(input, {"ZENFOLD_TABLE_LINES=3"}), joined);
    EXPECT_EQ(output(input, {"ZENFOLD_TABLE_LINES=3", "ZENFOLD_KERNEL=scalar"}), joined);
}

TEST_F(Filter, AByteOrderMarkStartsNoTableButStaysInTheText)
{
    const std::string mark = "\xef\xbb\xbf";
    tables(mark + "０１２３－\n", mark + "0123-\n");
    EXPECT_EQ(output(mark + "電話０３－１２３\n"), mark + "電話03-123\r\n\r\n\r\n");
    // only a mark at the very start is skipped; one further on is a table character
    tables("０" + mark + "\n", "0*\n");
    EXPECT_EQ(output(mark + "０\n"), "*0\r\n\r\n\r\n");
    // in Shift_JIS the same bytes are characters of their own: 0xEF 0xBB, 0xBF
    tables(mark + "\n", "ab\n");
    EXPECT_EQ(show_bytes(output(mark, {"LANG=ja_JP.SJIS"})), show_bytes("ab\r\n\r\n"));
}

} // namespace
