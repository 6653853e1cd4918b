// The built program, run as a user runs it.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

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

} // namespace
