// Table loading: a fuzzed definition file gives the lines that reading it
// the plain way gives (the 1023-character cut and its spill into the pair
// line, CR LF, a final 0x1A), in every encoding.
#include "fuzz_support.h"
#include "tables.h"

using namespace zenfold::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 60000)
        return 0;
    encoding enc = fuzz_encoding(data[0]);
    std::string file((const char*)data + 1, size - 1);
    std::string path = fuzz_folder() + "/zenkaku.def";
    write_whole(path, file);
    load_table(path.c_str(), test_tables().zenkaku, enc, TABLE_LINES);
    std::vector<wchar_t> expected[TABLE_LINES];
    reference_lines(enc, file, expected, TABLE_LINES);
    for (int l : {SINGLE_LINE, PAIR_LINE, JOINED_LINE}) {
        const line_buffer& line = test_tables().zenkaku[l];
        if (line.text[line.length] != 0 ||
            std::vector<wchar_t>(line.text, line.text + line.length) != expected[l]) {
            std::fprintf(stderr, "line %d: %d characters loaded, %zu expected\n", l, line.length, expected[l].size());
            std::abort();
        }
    }
    return 0;
}
