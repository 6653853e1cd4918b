#include "text_output.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

using namespace zenfold::detail;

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

TEST(TextOutput, ARegularFileGetsBlocksOf64KiBAndASocketOf4096Bytes)
{
    temp_dir dir;
    int file = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    static text_output out;
    open_text_output(out, file);
    auto file_size = [&] {
        struct stat st;
        fstat(file, &st);
        return st.st_size;
    };
    ASSERT_TRUE(put(out, std::string(65535, 'x')));
    EXPECT_EQ(file_size(), 0);
    ASSERT_TRUE(put(out, "\n"));
    EXPECT_EQ(file_size(), 65536);
    ASSERT_TRUE(flush_text_output(out));
    EXPECT_EQ(file_size(), 65537);
    close(file);

    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    open_text_output(out, ends[1]);
    ASSERT_TRUE(put(out, std::string(4095, 'y')));
    EXPECT_EQ(available(ends[0]), "");
    ASSERT_TRUE(put(out, "yz"));
    EXPECT_EQ(available(ends[0]), std::string(4096, 'y'));
    close(ends[0]);
    close(ends[1]);
}

TEST(TextOutput, RawOutputKeepsLineFeedsAndStillEndsTerminalLines)
{
    int master, slave;
    ASSERT_TRUE(open_raw_terminal(master, slave));
    static text_output out;
    open_text_output(out, slave);
    out.raw = true;
    ASSERT_TRUE(put(out, "one\r\ntwo\nthr"));
    usleep(20000);
    EXPECT_EQ(available(master), "one\r\ntwo\nthr");
    ASSERT_TRUE(put(out, "ee"));
    usleep(20000);
    EXPECT_EQ(available(master), "");
    ASSERT_TRUE(flush_text_output(out));
    usleep(20000);
    EXPECT_EQ(available(master), "ee");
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
