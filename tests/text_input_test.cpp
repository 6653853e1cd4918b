#include "text_input.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "test_support.h"

using namespace zenfold::detail;

namespace {

encoding utf8_encoding()
{
    encoding enc;
    set_utf8(enc);
    return enc;
}

std::vector<int> read_all(int fd, const encoding& enc, std::size_t chunk)
{
    static text_input in;
    open_text_input(in, fd, &enc);
    in.chunk = chunk;
    std::vector<int> chars;
    for (int c; (c = read_char(in)) != TEXT_END;)
        chars.push_back(c);
    close_text_input(in);
    return chars;
}

std::vector<int> as_chars(const std::string& s)
{
    std::vector<int> chars;
    for (unsigned char b : s)
        chars.push_back(b);
    return chars;
}

struct text_case {
    std::string bytes;
    std::string file_text; // the characters read from a regular file
    std::string pipe_text; // from a pipe
};

// Every case is read in reads of 1, 2, 3 bytes and whole, so that each
// pair of bytes also meets at a read boundary.
TEST(TextInput, LineEndsAndEndOfFileMarks)
{
    const std::string mark = "\x1a";
    const text_case cases[] = {
        {"a\r\nb", "a\nb", "a\nb"},
        {"a\rb\r", "a\rb\r", "a\rb\r"},
        {"\r\r\n\r\n", "\r\n\n", "\r\n\n"},
        {"\r", "\r", "\r"},
        {"a" + mark + "b\n", "a" + mark + "b\n", "a"},
        {"ab" + mark, "ab", "ab"},
        {"ab" + mark + mark, "ab" + mark, "ab"},
        {"a\r" + mark, "a\r", "a\r"},
        {"a" + mark + "\r\nb" + mark, "a" + mark + "\nb", "a"},
        {mark + "\r\n", mark + "\n", ""},
        {"", "", ""},
    };
    encoding enc = utf8_encoding();
    for (const text_case& c : cases)
        for (std::size_t chunk : {1, 2, 3, (int)INPUT_BUFFER}) {
            EXPECT_EQ(read_all(bytes_fd(c.bytes, stream_kind::file), enc, chunk), as_chars(c.file_text))
                << show_bytes(c.bytes) << " file, reads of " << chunk;
            EXPECT_EQ(read_all(bytes_fd(c.bytes, stream_kind::pipe), enc, chunk), as_chars(c.pipe_text))
                << show_bytes(c.bytes) << " pipe, reads of " << chunk;
        }
}

TEST(TextInput, CharactersSplitAcrossReadsAndLeadBytesBeforeLineEnds)
{
    encoding sjis;
    set_shift_jis(sjis);
    encoding euc;
    set_euc_jp(euc);
    encoding enc = utf8_encoding();
    for (std::size_t chunk : {1, 2, 3}) {
        EXPECT_EQ(read_all(bytes_fd("\xe3\x82\xa2\xf0\x9f\x98\x80", stream_kind::pipe), enc, chunk),
                  (std::vector<int>{0x30a2, 0x1f600}));
        // the line end is read first, then the lead byte takes it
        EXPECT_EQ(read_all(bytes_fd("\x82\r\nA\x82", stream_kind::file), sjis, chunk),
                  (std::vector<int>{0x820a, 'A', INVALID_BASE + 0x82}));
        EXPECT_EQ(read_all(bytes_fd("\x8f\xb0\xa1\xa4", stream_kind::pipe), euc, chunk),
                  (std::vector<int>{0x8fb0a1, INVALID_BASE + 0xa4}));
    }
}

TEST(TextInput, MarkOnAnOpenPipeEndsTheInputWithoutWaiting)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "a\x1a" "b", 3), 3);
    encoding enc = utf8_encoding();
    static text_input in;
    open_text_input(in, ends[0], &enc);
    EXPECT_EQ(read_char(in), 'a');
    EXPECT_EQ(read_char(in), TEXT_END);
    ASSERT_EQ(write(ends[1], "c", 1), 1);
    EXPECT_EQ(read_char(in), TEXT_END); // would block if it read again
    close(ends[1]);
    close_text_input(in);
}

TEST(TextInput, AFailedReadEndsTheInputAndIsRemembered)
{
    encoding enc = utf8_encoding();
    static text_input in;
    open_text_input(in, open("/", O_RDONLY | O_DIRECTORY), &enc);
    EXPECT_EQ(read_char(in), TEXT_END);
    EXPECT_EQ(in.error, EISDIR);
    EXPECT_EQ(read_char(in), TEXT_END);
    close_text_input(in);
}

} // namespace
