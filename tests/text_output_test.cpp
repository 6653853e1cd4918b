#include "text_output.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "test_support.h"

namespace {

bool put(text_output& out, const std::string& s) { return write_text(out, (const unsigned char*)s.data(), s.size()); }

// What can be read from fd now, without waiting.
std::string available(int fd)
{
    std::string got;
    char buf[8192];
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        got.append(buf, (std::size_t)n);
    fcntl(fd, F_SETFL, flags);
    return got;
}

TEST(TextOutput, ToAPipeHoldsFullBuffersOfLineEndsAsCrLf)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    static text_output out;
    open_text_output(out, ends[1]);
    ASSERT_TRUE(put(out, "ab\ncd\n"));
    EXPECT_EQ(available(ends[0]), "");
    ASSERT_TRUE(put(out, std::string(4090, 'x')));
    EXPECT_EQ(available(ends[0]), "ab\r\ncd\r\n" + std::string(4088, 'x'));
    ASSERT_TRUE(put(out, "\n"));
    ASSERT_TRUE(flush_text_output(out));
    EXPECT_EQ(available(ends[0]), "xx\r\n");
    close(ends[0]);
    close(ends[1]);
}

TEST(TextOutput, ToATerminalEachLineIsWrittenAtItsLineFeed)
{
    int master, slave;
    ASSERT_TRUE(open_raw_terminal(master, slave));
    static text_output out;
    open_text_output(out, slave);
    ASSERT_TRUE(out.is_terminal);
    ASSERT_TRUE(put(out, "one\ntw"));
    usleep(20000);
    EXPECT_EQ(available(master), "one\r\ntw");
    close(slave);
    close(master);
}

TEST(TextOutput, AFailedWriteIsKept)
{
    static text_output out;
    open_text_output(out, open("/dev/full", O_WRONLY));
    EXPECT_TRUE(put(out, "held\n"));
    EXPECT_FALSE(flush_text_output(out));
    EXPECT_EQ(out.error, ENOSPC);
    EXPECT_FALSE(put(out, "more"));
    close(out.fd);
}

} // namespace
