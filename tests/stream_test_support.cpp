#include "stream_test_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include "line_convert.h"
#include "tables.h"

using namespace zenfold::detail;

std::size_t output_capacity = 0;
const char* test_kernel = nullptr;

stream_conversion& test_stream()
{
    static stream_conversion* conversion = new stream_conversion{};
    return *conversion;
}

line_buffers& test_lines()
{
    static line_buffers* buffers = new line_buffers{};
    return *buffers;
}

std::string convert(const encoding& enc, const std::string& bytes, stream_kind kind, std::size_t chunk, bool by_stream,
                    bool keep_line_ends)
{
    static text_input in;
    static text_output out;
    open_text_input(in, bytes_fd(bytes, kind), &enc);
    in.chunk = chunk;
    in.raw = keep_line_ends;
    int out_fd = memfd_create("zenfold-out", MFD_CLOEXEC);
    open_text_output(out, out_fd);
    out.raw = keep_line_ends;
    if (output_capacity != 0)
        out.capacity = output_capacity;
    bool ok = by_stream ? convert_stream(test_stream(), in, out) : convert_lines(test_lines(), test_tables(), in, out, enc);
    EXPECT_TRUE(ok && flush_text_output(out));
    close_text_input(in);
    std::string result(1 << 20, '\0');
    ssize_t n = pread(out_fd, result.data(), result.size(), 0);
    close(out_fd);
    result.resize(n > 0 ? (std::size_t)n : 0);
    return result;
}

void set_single_entry(wchar_t from, wchar_t to)
{
    for (line_buffer* table : {test_tables().zenkaku, test_tables().hankaku})
        for (int l : {SINGLE_LINE, PAIR_LINE, JOINED_LINE}) {
            table[l].length = 0;
            table[l].text[0] = 0;
        }
    test_tables().zenkaku[SINGLE_LINE].text[0] = from;
    test_tables().hankaku[SINGLE_LINE].text[0] = to;
    test_tables().zenkaku[SINGLE_LINE].length = test_tables().hankaku[SINGLE_LINE].length = 1;
    index_tables(test_tables(), encoding{}); // no twins
}
