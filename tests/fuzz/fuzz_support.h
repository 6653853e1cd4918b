// Shared pieces of the fuzz targets: the encodings, plain models of the
// text-mode rules and of table reading, and a run of either conversion path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "codeset_names.h"
#include "encoding.h"
#include "limits.hpp"
#include "line_convert.h"
#include "stream_convert.h"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"

using namespace zenfold::detail;

// The tables a fuzz target loads and converts by.
inline conversion_tables& test_tables()
{
    static conversion_tables* tables = new conversion_tables{};
    return *tables;
}

// The stream conversion and line buffers a fuzz target converts with, and
// the kernel it forces (null: the widest).
inline stream_conversion& test_stream()
{
    static stream_conversion* conversion = new stream_conversion{};
    return *conversion;
}
inline line_buffers& test_lines()
{
    static line_buffers* buffers = new line_buffers{};
    return *buffers;
}
inline const char* test_kernel = nullptr;
inline bool prepare_test_stream(const conversion_tables& t, const encoding& enc, bool keep_line_ends)
{
    return prepare_stream_conversion(test_stream(), t, enc, keep_line_ends, test_kernel);
}

inline const char* const fuzz_codesets[] = {"UTF-8", "SJIS", "EUC-JP", "GBK", "ISO-8859-1"};

inline encoding fuzz_encoding(std::uint8_t selector)
{
    encoding enc;
    encoding_for_codeset(fuzz_codesets[selector % std::size(fuzz_codesets)], enc);
    return enc;
}

// The text-mode rules, the plain way: on a pipe the first 0x1A ends the
// input, in a file only a final one is dropped; then CR LF becomes LF.
inline std::string text_mode(std::string raw, bool is_file)
{
    if (!is_file) {
        std::size_t mark = raw.find('\x1a');
        if (mark != std::string::npos)
            raw.resize(mark);
    } else if (!raw.empty() && raw.back() == '\x1a') {
        raw.pop_back();
    }
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    return text;
}

// Every line feed as CR LF.
inline std::string crlf(const std::string& bytes)
{
    std::string out;
    for (char b : bytes) {
        if (b == '\n')
            out += '\r';
        out += b;
    }
    return out;
}

inline std::vector<wchar_t> decode_all(const encoding& enc, const std::string& bytes)
{
    std::vector<wchar_t> chars;
    std::size_t i = 0;
    while (i < bytes.size()) {
        wchar_t c;
        int used = decode_char(enc, (const unsigned char*)bytes.data() + i, bytes.size() - i, true, c);
        if (used <= 0)
            std::abort();
        chars.push_back(c);
        i += (std::size_t)used;
    }
    return chars;
}

// The first `count` table lines a definition file gives, read the plain
// way: the whole file decoded, a UTF-8 byte order mark at its start left
// out, then cut at line feeds or after 1023 characters.
inline void reference_lines(const encoding& enc, const std::string& file, std::vector<wchar_t> lines[], int count)
{
    std::vector<wchar_t> chars = decode_all(enc, text_mode(file, true));
    std::size_t i = enc.kind == encoding_kind::utf8 && !chars.empty() && chars[0] == 0xfeff ? 1 : 0;
    for (int l = 0; l < count; ++l) {
        lines[l].clear();
        while (i < chars.size() && chars[i] != L'\n' && lines[l].size() < (std::size_t)LINE_CAPACITY - 1)
            lines[l].push_back(chars[i++]);
        if (i < chars.size() && chars[i] == L'\n')
            ++i;
    }
}

inline int fd_with(const std::string& bytes, bool is_file)
{
    int fds[2];
    if (is_file) {
        fds[0] = memfd_create("fuzz-in", MFD_CLOEXEC);
        if (write(fds[0], bytes.data(), bytes.size()) != (ssize_t)bytes.size())
            std::abort();
        lseek(fds[0], 0, SEEK_SET);
        return fds[0];
    }
    // Inputs stay below a pipe's capacity, so the writer never waits.
    if (pipe2(fds, O_CLOEXEC) != 0 || write(fds[1], bytes.data(), bytes.size()) != (ssize_t)bytes.size())
        std::abort();
    close(fds[1]);
    return fds[0];
}

// Converts raw by the loaded tables, through either path, in reads of
// `chunk` bytes; with keep_line_ends raw in and out; output written in
// blocks of `capacity` bytes (0: as for the file it goes to).
inline std::string run_conversion(const encoding& enc, const std::string& raw, bool is_file, std::size_t chunk,
                                  bool by_stream, bool keep_line_ends = false, std::size_t capacity = 0)
{
    static text_input in;
    static text_output out;
    open_text_input(in, fd_with(raw, is_file), &enc);
    in.chunk = chunk;
    in.raw = keep_line_ends;
    int out_fd = memfd_create("fuzz-out", MFD_CLOEXEC);
    open_text_output(out, out_fd);
    out.raw = keep_line_ends;
    if (capacity != 0)
        out.capacity = capacity;
    if (!(by_stream ? convert_stream(test_stream(), in, out) : convert_lines(test_lines(), test_tables(), in, out, enc)) || !flush_text_output(out))
        std::abort();
    close_text_input(in);
    std::string result((std::size_t)lseek(out_fd, 0, SEEK_CUR), '\0');
    if (pread(out_fd, result.data(), result.size(), 0) != (ssize_t)result.size())
        std::abort();
    close(out_fd);
    return result;
}

// A folder for definition files, made once.
inline std::string fuzz_folder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/zenfold-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        return std::string(pattern);
    }();
    return folder;
}

inline void write_whole(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
}

// Splits data after the selector byte into pieces, each led by a length byte; the rest is the last piece.
inline std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, int pieces)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    for (int k = 0; k < pieces - 1; ++k) {
        std::size_t n = i < size ? data[i++] * 4u : 0;
        n = n < size - i ? n : size - i;
        out.emplace_back((const char*)data + i, n);
        i += n;
    }
    out.emplace_back((const char*)data + i, size - i);
    return out;
}

// Aborts, printing both, when got is not expected.
inline void check_equal(const std::string& got, const std::string& expected, const char* what)
{
    if (got == expected)
        return;
    std::fprintf(stderr, "%s: output of %zu bytes differs from the expected %zu bytes\n", what, got.size(),
                 expected.size());
    std::abort();
}
