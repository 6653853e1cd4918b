#include "test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <signal.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace zenfold::detail;

temp_dir::temp_dir()
{
    char pattern[] = "/tmp/zenfold-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

temp_dir::~temp_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream all;
    all << file.rdbuf();
    return all.str();
}

static void write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += (std::size_t)n;
    }
}

int bytes_fd(const std::string& bytes, stream_kind kind)
{
    if (kind == stream_kind::file) {
        int fd = memfd_create("zenfold-test", MFD_CLOEXEC);
        write_all(fd, bytes);
        lseek(fd, 0, SEEK_SET);
        return fd;
    }
    // A reader that stops early (at an end-of-file mark) must not end the tests.
    signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::thread writer([fd = ends[1], bytes] {
        write_all(fd, bytes);
        close(fd);
    });
    writer.detach();
    return ends[0];
}

// ZENFOLD_TEST_EMULATOR: the command, words split at spaces, that runs
// programs of a cross build (qemu-user); empty for a native build.
static std::vector<std::string> emulator_words()
{
    std::vector<std::string> words;
    const char* emulator = std::getenv("ZENFOLD_TEST_EMULATOR");
    std::istringstream in(emulator ? emulator : "");
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

int spawn_zenfold(const std::string& dir, int in_fd, int out_fd, int err_fd, const std::vector<std::string>& env,
                  const std::vector<std::string>& args)
{
    std::vector<std::string> command = emulator_words();
    command.push_back(ZENFOLD_PATH);
    command.insert(command.end(), args.begin(), args.end());
    pid_t child = fork();
    if (child == 0) {
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        signal(SIGPIPE, SIG_DFL);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back((char*)word.c_str());
        argv.push_back(nullptr);
        std::vector<char*> envp{(char*)"PATH=/usr/bin:/bin"};
        for (const std::string& var : env)
            envp.push_back((char*)var.c_str());
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

int wait_exit(int pid, int timeout_ms)
{
    int wait_status = 0;
    for (int waited = 0; waited <= timeout_ms; waited += 5) {
        if (waitpid(pid, &wait_status, WNOHANG) == pid)
            return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
        usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &wait_status, 0);
    return -1;
}

run_result run_zenfold(const std::string& dir, const run_options& options)
{
    temp_dir outputs;
    std::string out_path = options.stdout_path.empty() ? outputs.file("out") : options.stdout_path;
    std::string err_path = outputs.file("err");
    int in_fd = options.stdin_path.empty() ? bytes_fd(options.input, options.kind)
                                           : open(options.stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int pid = spawn_zenfold(dir, in_fd, out_fd, err_fd, options.env, options.args);
    close(in_fd);
    close(out_fd);
    close(err_fd);
    run_result result;
    result.status = wait_exit(pid, 60000);
    if (options.stdout_path.empty())
        result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

std::vector<wchar_t> decode_all(const encoding& enc, const std::string& bytes)
{
    std::vector<wchar_t> chars;
    auto* p = (const unsigned char*)bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        wchar_t c;
        int used = decode_char(enc, p, n, true, c);
        if (used <= 0)
            throw std::runtime_error("decode_char took no bytes");
        chars.push_back(c);
        p += used;
        n -= (std::size_t)used;
    }
    return chars;
}

bool open_raw_terminal(int& master, int& terminal)
{
    if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0)
        return false;
    termios raw;
    tcgetattr(terminal, &raw);
    cfmakeraw(&raw);
    return tcsetattr(terminal, TCSANOW, &raw) == 0;
}

std::string show_bytes(const std::string& bytes)
{
    std::string shown;
    char hex[8];
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7f && b != '\\') {
            shown += (char)b;
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            shown += hex;
        }
    }
    return shown;
}
