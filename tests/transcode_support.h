// What the transcoder's tests share: a text through a transcoder in pieces,
// and the C library's iconv as the model, one character at a time.
#pragma once

#include <iconv.h>
#include <random>
#include <string>
#include <vector>

#include "transcode.h"

struct transcoded {
    std::string out;
    zenfold::detail::transcode_end end = zenfold::detail::transcode_end::done;
    zenfold::detail::unmappable_found found;
};

// The text through t from a restart, in pieces that end at each of cuts
// (offsets, ascending), the last piece at the end of the text. Stops at the
// first piece that does not end done.
transcoded transcode_pieces(zenfold::detail::transcoder& t, const std::string& text,
                            const std::vector<std::size_t>& cuts = {});

// The same through a new transcoder of o.
transcoded transcode_text(const zenfold::detail::transcode_options& o, const std::string& text,
                          const std::vector<std::size_t>& cuts = {});

// Expects got to be wanted: the same bytes, end and first unmappable
// character (count, code point, line and column).
void expect_same(const transcoded& got, const transcoded& wanted);

// Random places to cut a text of size bytes: the first below first, then
// one every 1 to gap bytes.
std::vector<std::size_t> random_cuts(std::size_t size, std::mt19937& random, unsigned first, unsigned gap);

// One direction of the C library's iconv, a character at a time.
class iconv_model {
public:
    iconv_model(const char* to, const char* from);
    ~iconv_model();
    iconv_model(const iconv_model&) = delete;
    iconv_model& operator=(const iconv_model&) = delete;

    // bytes converted whole, or false.
    bool convert(const std::string& bytes, std::string& out);

private:
    iconv_t cd_;
};

std::string utf8_of(char32_t c);

// Whether the C library's iconv has its conversion modules here (CP932 and
// EUC-JP, GBK, ...): the tests that take it as their model, or that go
// through it, are skipped where it has none, as under qemu for an
// architecture whose C library is not installed beside the host's.
bool iconv_modules_here();

// A string of the bytes given.
std::string bytes_of(std::initializer_list<int> bytes);

// The characters of CP932 (its two-byte ones and half-width katakana) or
// EUC-JP (two bytes, and 8E with half-width katakana) above 0x7F, by the
// transcoder's own tables.
std::vector<std::string> cp932_units();
std::vector<std::string> euc_units();

// The other code point of one of the seven characters that Shift_JIS and
// EUC-JP give different code points, or 0.
char32_t seven_other(char32_t c);
