#include "line_reader.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "test_support.h"

using namespace zenfold::detail;

namespace {

using line = std::pair<int, std::wstring>; // status and text

// Reads lines until READ_EOF, or at most 8.
std::vector<line> read_lines(const std::string& bytes, int capacity, stream_kind kind = stream_kind::file)
{
    encoding enc;
    set_utf8(enc);
    static text_input in;
    open_text_input(in, bytes_fd(bytes, kind), &enc);
    std::vector<line> lines;
    wchar_t buffer[LINE_CAPACITY + 1];
    buffer[capacity] = L'#';
    for (int status = 0; status != READ_EOF && lines.size() < 8;) {
        int length = -1;
        status = read_line(in, buffer, capacity, length);
        EXPECT_EQ((int)buffer[length], 0);
        EXPECT_EQ((int)buffer[capacity], (int)L'#') << "wrote past the capacity";
        lines.emplace_back(status, std::wstring(buffer, (std::size_t)length));
    }
    close_text_input(in);
    return lines;
}

TEST(ReadLine, StatusesAndTexts)
{
    struct {
        std::string bytes;
        int capacity;
        std::vector<line> lines;
    } cases[] = {
        {"", 8, {{READ_EOF, L""}}},
        {"ab", 8, {{READ_EOF, L"ab"}}},
        {"ab\n", 8, {{READ_OK, L"ab"}, {READ_EOF, L""}}},
        {"ab\r\ncd\n\n", 8, {{READ_OK, L"ab"}, {READ_OK, L"cd"}, {READ_OK, L""}, {READ_EOF, L""}}},
        {"a\rb\tc\n", 8, {{READ_OK, L"a\rb\tc"}, {READ_EOF, L""}}},
        {std::string("a\0b\n", 4), 8, {{READ_OK, std::wstring(L"a\0b", 3)}, {READ_EOF, L""}}},
        {"abcdefg", 4, {{READ_FULL, L"abc"}, {READ_FULL, L"def"}, {READ_EOF, L"g"}}},
        {"abc\n", 4, {{READ_FULL, L"abc"}, {READ_OK, L""}, {READ_EOF, L""}}},
        {"\xe3\x82\xa2\xe3\x82\xa4x\n", 3, {{READ_FULL, L"\x30a2\x30a4"}, {READ_OK, L"x"}, {READ_EOF, L""}}},
    };
    for (const auto& c : cases)
        for (stream_kind kind : {stream_kind::file, stream_kind::pipe})
            EXPECT_EQ(read_lines(c.bytes, c.capacity, kind), c.lines) << show_bytes(c.bytes);
}

TEST(ReadLine, LongLinesComeInFullBuffers)
{
    std::string bytes = std::string(1500, 'x') + "\n" + std::string(1023, 'y') + "\n";
    std::vector<line> expected = {{READ_FULL, std::wstring(1023, L'x')},
                                  {READ_OK, std::wstring(477, L'x')},
                                  {READ_FULL, std::wstring(1023, L'y')},
                                  {READ_OK, L""},
                                  {READ_EOF, L""}};
    EXPECT_EQ(read_lines(bytes, LINE_CAPACITY), expected);
}

TEST(ReadLine, ADiskFileAtItsEndKeepsReportingEnd)
{
    encoding enc;
    set_utf8(enc);
    static text_input in;
    open_text_input(in, bytes_fd("a", stream_kind::file), &enc);
    wchar_t buffer[LINE_CAPACITY];
    int length;
    EXPECT_EQ(read_line(in, buffer, LINE_CAPACITY, length), READ_EOF);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(read_line(in, buffer, LINE_CAPACITY, length), READ_EOF);
    EXPECT_EQ(length, 0);
    close_text_input(in);
}

} // namespace
