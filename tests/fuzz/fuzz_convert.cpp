// Conversion: fuzzed definition files (of two or three table lines) and
// text, in every encoding and both line-end settings, through the line loop
// and the stream with every kernel the processor runs, against a model that
// maps each joined pair and each character to its replacement the plain way.
#include <map>
#include <optional>

#include "fuzz_support.h"
#include "tables.h"

using namespace zenfold::detail;

// What the filter must write for raw, by the table lines of the two definition files.
static std::string reference_output(const encoding& enc, const std::vector<wchar_t> zenkaku[3],
                                    const std::vector<wchar_t> hankaku[3], const std::string& raw, bool is_file,
                                    bool keep_line_ends)
{
    // Joined pairs by their last place; nullopt: no replacement, so no pair.
    std::map<std::pair<wchar_t, wchar_t>, std::optional<wchar_t>> joined;
    for (std::size_t p = 0; 2 * p + 1 < zenkaku[2].size(); ++p)
        joined[{zenkaku[2][2 * p], zenkaku[2][2 * p + 1]}] =
            p < hankaku[2].size() ? std::optional<wchar_t>(hankaku[2][p]) : std::nullopt;
    // nullopt: listed, but its replacement is missing, so it is copied
    std::map<wchar_t, std::optional<std::vector<wchar_t>>> replacement;
    for (std::size_t p = 0; p < zenkaku[1].size(); ++p) {
        if (2 * p + 1 < hankaku[1].size())
            replacement[zenkaku[1][p]] = std::vector<wchar_t>{hankaku[1][2 * p], hankaku[1][2 * p + 1]};
        else
            replacement[zenkaku[1][p]] = std::nullopt;
    }
    for (std::size_t p = 0; p < zenkaku[0].size(); ++p) {
        if (p < hankaku[0].size())
            replacement[zenkaku[0][p]] = std::vector<wchar_t>{hankaku[0][p]};
        else
            replacement[zenkaku[0][p]] = std::nullopt;
    }
    std::string bytes;
    std::vector<wchar_t> text = decode_all(enc, keep_line_ends ? raw : text_mode(raw, is_file));
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        auto found = replacement.find(c);
        std::vector<wchar_t> chars{c};
        auto pair = i + 1 < text.size() ? joined.find({c, text[i + 1]}) : joined.end();
        if (pair != joined.end() && pair->second) {
            chars = {*pair->second};
            ++i;
        } else if (found != replacement.end() && found->second) {
            chars = *found->second;
        }
        for (wchar_t r : chars) {
            unsigned char encoded[MAX_CHAR_BYTES];
            int n = encode_char(enc, r, encoded);
            if (n < 0)
                std::abort();
            bytes.append((const char*)encoded, (std::size_t)n);
        }
    }
    return keep_line_ends ? bytes : crlf(bytes) + "\r\n\r\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 60000)
        return 0;
    std::uint8_t selector = data[0];
    std::vector<std::string> parts = split_input(data + 1, size - 1, 3);
    encoding enc = fuzz_encoding(selector);
    bool is_file = selector & 0x10;
    bool keep = selector & 0x80;
    int lines = selector & 0x04 ? 3 : 2;
    // Odd reads put characters, CR LF pairs, 0x1A and 0 at read and block boundaries.
    static const std::size_t chunks[] = {1, 131, 4093, INPUT_BUFFER};
    std::size_t chunk = chunks[(selector >> 5) % std::size(chunks)];
    std::size_t capacity = selector & 0x08 ? OUTPUT_BUFFER : 0;

    std::string zenkaku_path = fuzz_folder() + "/zenkaku.def";
    std::string hankaku_path = fuzz_folder() + "/hankaku.def";
    write_whole(zenkaku_path, parts[0]);
    write_whole(hankaku_path, parts[1]);
    load_table(zenkaku_path.c_str(), test_tables().zenkaku, enc, lines);
    load_table(hankaku_path.c_str(), test_tables().hankaku, enc, lines);
    index_tables(test_tables(), enc);
    std::vector<wchar_t> zenkaku[3], hankaku[3];
    reference_lines(enc, parts[0], zenkaku, lines);
    reference_lines(enc, parts[1], hankaku, lines);

    std::string expected = reference_output(enc, zenkaku, hankaku, parts[2], is_file, keep);
    check_equal(run_conversion(enc, parts[2], is_file, chunk, false, keep, capacity), expected, "line by line");
    for (int k = 0; k < stream_kernel_count(); ++k) {
        if (!stream_kernel_supported(k))
            continue;
        test_kernel = stream_kernel_name(k);
        if (prepare_test_stream(test_tables(), enc, keep))
            check_equal(run_conversion(enc, parts[2], is_file, chunk, true, keep, capacity), expected,
                        stream_kernel_name(k));
    }
    test_kernel = nullptr;
    return 0;
}
