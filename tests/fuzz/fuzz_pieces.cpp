// The library: fuzzed definition files and text, converted whole and in
// pieces split at fuzzed places, in every encoding, both line-end settings
// and every kernel; the pieces must give the bytes of the whole. With a
// UTF-8 set and valid UTF-8 text, the text's code units must convert as
// its bytes do. Under the replace policy too the pieces must give the
// whole; stop must give what replace gave before its first replacement,
// and text with nothing invalid must come out as under pass.
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <zenfold/zenfold.hpp>

#include "fuzz_support.h"

using namespace zenfold::detail;

// The code points of valid UTF-8 bytes; false for any other bytes.
static bool code_points(const std::string& bytes, std::u32string& out)
{
    encoding utf8;
    set_utf8(utf8);
    for (wchar_t c : decode_all(utf8, bytes)) {
        if (is_invalid_char(c))
            return false;
        out.push_back(static_cast<char32_t>(char_value(c)));
    }
    return true;
}

static void check_units(const zenfold::table_set& set, const std::string& text, const std::string& converted)
{
    std::u32string in, expected;
    if (!code_points(text, in) || !code_points(converted, expected))
        return;
    std::size_t n = 0;
    unsigned long bits = 0;
    if (set.measure_units(std::u32string_view(in), n, bits))
        return; // a set whose replacements are not all characters
    std::u32string out(n, U'\0');
    if (set.convert_units(std::u32string_view(in), std::span<char32_t>(out)) || out != expected)
        std::abort();
}

// text by c, in pieces of 1 to 64 bytes drawn from cuts (whole for 0),
// into out; the error that ended it.
static std::error_code in_pieces(zenfold::converter& c, const std::string& text, std::uint8_t cuts, std::string& out)
{
    c.reset();
    std::uint32_t state = cuts * 2654435761u + 1;
    for (std::size_t at = 0; at < text.size();) {
        state = state * 1103515245u + 12345u;
        std::size_t n = cuts == 0 ? text.size() : std::min<std::size_t>(1 + (state >> 16) % 64, text.size() - at);
        if (std::error_code e = c.convert(std::string_view(text).substr(at, n), out))
            return e;
        at += n;
    }
    return c.finish(out);
}

static void check_policies(const zenfold::table_set& set, zenfold::options o, const std::string& text,
                           std::uint8_t cuts, const std::string& passed)
{
    o.kernel.clear();
    o.invalid = zenfold::invalid::replace;
    o.replacement = "\x01"; // no text in a table
    zenfold::converter c;
    if (zenfold::converter::make(set, o, c))
        std::abort();
    std::string whole, pieces, stopped;
    if (in_pieces(c, text, 0, whole) || in_pieces(c, text, cuts | 1, pieces) || pieces != whole)
        std::abort();
    unsigned long long count = c.invalid().count;
    if (count == 0 && whole != passed)
        std::abort();
    o.invalid = zenfold::invalid::stop;
    if (zenfold::converter::make(set, o, c))
        std::abort();
    std::error_code e = in_pieces(c, text, cuts | 1, stopped);
    if ((e == zenfold::error::invalid_input) != (count > 0) || (e && e != zenfold::error::invalid_input))
        std::abort();
    if (count > 0 && (whole.compare(0, stopped.size(), stopped) != 0 || whole[stopped.size()] != '\x01'))
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 60000)
        return 0;
    std::uint8_t selector = data[0], cuts = data[1];
    std::vector<std::string> parts = split_input(data + 2, size - 2, 3);
    zenfold::options o;
    o.encoding = fuzz_codesets[selector % std::size(fuzz_codesets)];
    o.keep_line_ends = selector & 0x80;
    o.table_lines = selector & 0x04 ? 3 : 2;
    zenfold::table_set set;
    // Definition files whose table lines are no text in the encoding are refused.
    if (std::error_code e = zenfold::table_set::from_bytes(parts[0], parts[1], o, set)) {
        if (e == zenfold::error::table_text)
            return 0;
        std::abort();
    }
    const std::string& text = parts[2];
    std::string whole;
    for (int k = 0; k < stream_kernel_count(); ++k) {
        if (!stream_kernel_supported(k))
            continue;
        o.kernel = stream_kernel_name(k);
        zenfold::converter c;
        if (zenfold::converter::make(set, o, c))
            std::abort();
        std::string out;
        if (c.convert_all(text, out))
            std::abort();
        if (whole.empty())
            whole = out;
        else if (out != whole)
            std::abort();
        // Pieces of 1 to 64 bytes, their sizes drawn from cuts.
        c.reset();
        std::string pieces;
        std::uint32_t state = cuts * 2654435761u + 1;
        for (std::size_t at = 0; at < text.size();) {
            state = state * 1103515245u + 12345u;
            std::size_t n = std::min<std::size_t>(1 + (state >> 16) % 64, text.size() - at);
            if (c.convert(std::string_view(text).substr(at, n), pieces))
                std::abort();
            at += n;
        }
        if (c.finish(pieces) || pieces != whole)
            std::abort();
    }
    check_policies(set, o, text, cuts, whole);
    if (o.encoding == std::string("UTF-8") && o.keep_line_ends)
        check_units(set, text, whole);
    return 0;
}
