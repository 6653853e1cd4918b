// Losslessness: with empty tables, any bytes come out as the text-mode rules
// leave them, every line feed as CR LF, and two closing line ends; through
// both conversion paths, from a file or a pipe, in every encoding.
#include <cstdio>

#include "fuzz_support.h"
#include "tables.h"

using namespace zenfold::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 60000)
        return 0;
    std::uint8_t selector = data[0];
    std::string raw((const char*)data + 1, size - 1);
    encoding enc = fuzz_encoding(selector);
    bool is_file = selector & 0x10;
    static const std::size_t chunks[] = {1, 2, 3, 7, 4096, INPUT_BUFFER};
    std::size_t chunk = chunks[(selector >> 5) % std::size(chunks)];
    for (line_buffer* table : {test_tables().zenkaku, test_tables().hankaku})
        for (int l : {SINGLE_LINE, PAIR_LINE}) {
            table[l].length = 0;
            table[l].text[0] = 0;
        }
    index_tables(test_tables(), enc);
    std::string expected = crlf(text_mode(raw, is_file)) + "\r\n\r\n";
    check_equal(run_conversion(enc, raw, is_file, chunk, false), expected, "line by line");
    if (prepare_test_stream(test_tables(), enc, false))
        check_equal(run_conversion(enc, raw, is_file, chunk, true), expected, "by stream");
    return 0;
}
