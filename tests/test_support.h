// Helpers for the tests: temporary folders, byte streams as file
// descriptors, and running the built program.
#pragma once

#include <string>
#include <vector>

#include "encoding.h"

// A temporary folder, removed with its files when it goes out of scope.
struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// A readable descriptor holding bytes: a regular (memory) file, or a pipe
// whose writer has written them and closed it.
enum class stream_kind { file, pipe };
int bytes_fd(const std::string& bytes, stream_kind kind);

struct run_result {
    std::string out;
    std::string err;
    int status = -1; // exit status, or 128 + signal
};

struct run_options {
    std::string input;
    stream_kind kind = stream_kind::file;
    std::vector<std::string> env;  // NAME=value; no other locale variable is set
    std::vector<std::string> args;
    std::string stdin_path;        // when set, standard input is this path instead of input
    std::string stdout_path;       // when set, standard output is this path
};

// Runs the built program in folder dir.
run_result run_zenfold(const std::string& dir, const run_options& options);

// Starts the built program in folder dir on the given descriptors (which
// the caller keeps and closes), with only the given locale variables set.
int spawn_zenfold(const std::string& dir, int in_fd, int out_fd, int err_fd, const std::vector<std::string>& env = {},
                  const std::vector<std::string>& args = {});

// Waits up to timeout_ms for pid to end. Returns its exit status, 128 +
// signal, or -1 if it is still running (then it is killed).
int wait_exit(int pid, int timeout_ms);

// Decodes all of bytes as a complete input (a cut character at the end as
// bytes that do not decode).
std::vector<wchar_t> decode_all(const zenfold::detail::encoding& enc, const std::string& bytes);

// Opens a pseudo-terminal whose terminal side passes bytes unchanged (raw mode).
bool open_raw_terminal(int& master, int& terminal);

// "\x82\xa0" style bytes for failure messages.
std::string show_bytes(const std::string& bytes);
