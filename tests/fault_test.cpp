// Faults and stream behaviour seen from outside: failing output, readers
// that go away, terminals, pipes held open, input arriving in pieces.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace {

// What arrives on fd within timeout_ms, until `want` bytes have come or it closes.
std::string read_for(int fd, int timeout_ms, std::size_t want = 1 << 20)
{
    std::string got;
    char buf[4096];
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0)
            break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, (std::size_t)n);
    }
    return got;
}

void write_all(int fd, const std::string& bytes) { ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }

// A regular file of `size` bytes of short lines, open for reading.
int big_input(const temp_dir& dir, std::size_t size)
{
    std::string path = dir.file("big.txt");
    std::string line = "ＡＢＣ full-width and plain text\n";
    std::string block;
    while (block.size() < (1 << 20))
        block += line;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (std::size_t written = 0; written < size; written += block.size())
        write_all(fd, block);
    lseek(fd, 0, SEEK_SET);
    return fd;
}

class Faults : public testing::Test {
protected:
    temp_dir dir;
    int err_fd = -1;

    void SetUp() override { err_fd = open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); }
    void TearDown() override { close(err_fd); }
    std::string err() { return read_file(dir.file("err")); }

    // Starts the program reading pipe `in` and writing pipe `out`; the test
    // keeps in[1] to write and out[0] to read.
    int spawn_on_pipes(int in[2], int out[2], const std::vector<std::string>& env = {})
    {
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        int pid = spawn_zenfold(dir.path, in[0], out[1], err_fd, env);
        close(in[0]);
        close(out[1]);
        return pid;
    }
};

TEST_F(Faults, FullOutputStopsTheRunAtOnce)
{
    int in = big_input(dir, 64 << 20);
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    int pid = spawn_zenfold(dir.path, in, full, err_fd);
    EXPECT_EQ(wait_exit(pid, 20000), 1);
    EXPECT_EQ(err(), "zenfold: write error: No space left on device\n");
    // The input shares its offset with the program: it stopped reading early.
    EXPECT_LT(lseek(in, 0, SEEK_CUR), 1 << 20);
    close(in);
    close(full);
}

TEST_F(Faults, AReaderThatGoesAwayEndsTheRun)
{
    int in = big_input(dir, 64 << 20);
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    int pid = spawn_zenfold(dir.path, in, out[1], err_fd);
    close(out[1]);
    EXPECT_EQ(read_for(out[0], 5000, 10).substr(0, 10), "ＡＢＣ ");
    close(out[0]);
    EXPECT_EQ(wait_exit(pid, 20000), 128 + SIGPIPE);
    EXPECT_LT(lseek(in, 0, SEEK_CUR), 8 << 20);
    close(in);
}

TEST_F(Faults, ATerminalGetsEachLineWhileInputIsOpen)
{
    int master, slave;
    ASSERT_TRUE(open_raw_terminal(master, slave));
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    int pid = spawn_zenfold(dir.path, in[0], slave, err_fd);
    close(in[0]);
    write_all(in[1], "one\ntw");
    EXPECT_EQ(read_for(master, 2000, 5), "one\r\n");
    write_all(in[1], "o\n");
    EXPECT_EQ(read_for(master, 2000, 5), "two\r\n");
    close(in[1]);
    EXPECT_EQ(read_for(master, 2000, 4), "\r\n\r\n");
    EXPECT_EQ(wait_exit(pid, 5000), 0);
    close(slave);
    close(master);
}

TEST_F(Faults, APipeGetsOutputWhenTheBufferFillsOrInputEnds)
{
    int in[2], out[2];
    int pid = spawn_on_pipes(in, out);
    write_all(in[1], "one\n");
    EXPECT_EQ(read_for(out[0], 300), "");
    std::string long_line(5000, 'x');
    write_all(in[1], long_line);
    EXPECT_EQ(read_for(out[0], 2000, 4096), "one\r\n" + long_line.substr(0, 4091));
    close(in[1]);
    EXPECT_EQ(read_for(out[0], 2000), long_line.substr(4091) + "\r\n\r\n");
    EXPECT_EQ(wait_exit(pid, 5000), 0);
    close(out[0]);
}

TEST_F(Faults, AnEndOfFileMarkOnAnOpenPipeEndsTheRun)
{
    int in[2], out[2];
    int pid = spawn_on_pipes(in, out);
    write_all(in[1], "ab\x1a" "cd\n");
    EXPECT_EQ(wait_exit(pid, 5000), 0); // the writer is still open
    EXPECT_EQ(read_for(out[0], 1000), "ab\r\n\r\n");
    close(in[1]);
    close(out[0]);
}

TEST_F(Faults, LineEndsAndCharactersSplitAcrossPipeReads)
{
    write_file(dir.file("zenkaku.def"), "Ａ\n");
    write_file(dir.file("hankaku.def"), "A\n");
    for (const char* codeset : {"C.UTF-8", "ja_JP.SJIS"}) {
        bool sjis = std::string(codeset) == "ja_JP.SJIS";
        if (sjis) {
            write_file(dir.file("zenkaku.def"), "\x82\x60\n");
            write_file(dir.file("hankaku.def"), "A\n");
        }
        std::string a = sjis ? "\x82\x60" : "Ａ";
        int in[2], out[2];
        int pid = spawn_on_pipes(in, out, {std::string("LC_ALL=") + codeset});
        // each piece in a read of its own
        for (std::string piece : {std::string("x\r"), std::string("\ny"), a.substr(0, 1), a.substr(1), std::string("\r"),
                                  std::string("z\r"), std::string("\n")}) {
            write_all(in[1], piece);
            usleep(20000);
        }
        close(in[1]);
        EXPECT_EQ(show_bytes(read_for(out[0], 2000)), show_bytes("x\r\nyA\rz\r\n\r\n\r\n")) << codeset;
        EXPECT_EQ(wait_exit(pid, 5000), 0);
        close(out[0]);
    }
}

TEST_F(Faults, DefinitionFilesOfEveryShape)
{
    struct {
        const char* what;
        std::string zenkaku;
        std::string input, output;
    } cases[] = {
        {"empty", "", "abc", "abc"},
        {"one line", "ab", "abcd", "ABcd"},
        {"no final line feed", "ab\ncd", "abcd", "ABCCDD"},
        {"CR LF", "ab\r\ncd\r\n", "abcd", "ABCCDD"},
        {"final end-of-file mark", "ab\ncd\x1a", "abcd", "ABCCDD"},
        {"undecodable bytes", "a\xff\ncd", "\xff" "a\xfe", "B" "A\xfe"},
        {"long first line", std::string(1023, '.') + "cd\nab", "abcd", "abCCDD"},
    };
    write_file(dir.file("hankaku.def"), "AB\nCCDD\n");
    for (const auto& c : cases) {
        write_file(dir.file("zenkaku.def"), c.zenkaku);
        run_options options;
        options.input = c.input;
        run_result result = run_zenfold(dir.path, options);
        EXPECT_EQ(show_bytes(result.out), show_bytes(c.output + "\r\n\r\n")) << c.what;
    }
    unlink(dir.file("zenkaku.def").c_str());
    ASSERT_EQ(mkdir(dir.file("zenkaku.def").c_str(), 0700), 0);
    run_options options;
    options.input = "abc";
    run_result result = run_zenfold(dir.path, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "abc\r\n\r\n");
}

// Streams handed over in non-blocking mode are waited for, by the byte-level
// path and by the line loop (which a table entry that is a lone UTF-8
// continuation byte chooses).
TEST_F(Faults, NonBlockingStreamsAreWaitedFor)
{
    signal(SIGPIPE, SIG_IGN); // a run that gave up must fail the test, not end it
    write_file(dir.file("hankaku.def"), "A\n");
    for (std::string zenkaku : {"Ａ\n", "Ａ\x80\n"}) {
        write_file(dir.file("zenkaku.def"), zenkaku);
        std::string line = "Ａbc Ａbc\n";
        std::string converted = "Abc Abc\r\n";

        // a slow writer into non-blocking input
        int in[2], out[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC | O_NONBLOCK), 0);
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        int pid = spawn_zenfold(dir.path, in[0], out[1], err_fd);
        close(in[0]);
        close(out[1]);
        for (int i = 0; i < 5; ++i) {
            write_all(in[1], line);
            usleep(30000);
        }
        close(in[1]);
        std::string expected;
        for (int i = 0; i < 5; ++i)
            expected += converted;
        EXPECT_EQ(read_for(out[0], 5000), expected + "\r\n\r\n");
        EXPECT_EQ(wait_exit(pid, 5000), 0);
        close(out[0]);

        // a slow reader of non-blocking output, which fills the pipe many times
        int big = open(dir.file("lines").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::string text;
        while (text.size() < (1 << 20))
            text += line;
        write_all(big, text);
        lseek(big, 0, SEEK_SET);
        ASSERT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
        pid = spawn_zenfold(dir.path, big, out[1], err_fd);
        close(out[1]);
        std::string got;
        for (int i = 0; i < 20; ++i) {
            usleep(10000);
            got += read_for(out[0], 1000, 1);
        }
        got += read_for(out[0], 10000, std::string::npos);
        EXPECT_EQ(wait_exit(pid, 10000), 0);
        EXPECT_EQ(err(), "");
        expected.clear();
        for (std::size_t i = 0; i < text.size() / line.size(); ++i)
            expected += converted;
        EXPECT_TRUE(got == expected + "\r\n\r\n") << zenkaku << ": " << got.size() << " bytes";
        close(out[0]);
        close(big);
    }
}

} // namespace
