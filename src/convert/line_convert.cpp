// The line-by-line conversion loop.
#include "line_convert.h"

#include "limits.hpp"
#include "line_reader.h"
#include "tables.h"

namespace zenfold::detail {

// Encodes length characters of line into output_bytes. Returns the byte
// count, or 0 when a character cannot be encoded: such a line is left out.
static std::size_t encode_line(const encoding& enc, const wchar_t* line, int length, unsigned char* output_bytes)
{
    std::size_t n = 0;
    for (int i = 0; i < length; ++i) {
        int bytes = encode_char(enc, line[i], output_bytes + n);
        // A character enc cannot encode gives 0 for the whole line, so the line is written with no
        // bytes.
        if (bytes < 0)
            return 0;
        n += (std::size_t)bytes;
    }
    return n;
}

bool convert_lines(line_buffers& b, const conversion_tables& t, text_input& in, text_output& out,
                   const encoding& enc)
{
    wchar_t* input_line = b.input_line;
    unsigned char* output_bytes = b.output_bytes;
    int status = 1;
    int left = 0;
    while (status != READ_EOF) {
        int length;
        status = read_line(in, input_line + left, LINE_CAPACITY, length);
        if (status == READ_EOF && in.waiting)
            return true;
        length += left;
        int taken;
        // A full part (READ_FULL) may leave characters untaken for the next part. The first
        // untaken one is moved to the front and read on with the next part.
        int converted = convert_line_part(t, input_line, length, status == READ_FULL, b.output_line, taken);
        left = length - taken;
        if (left != 0)
            input_line[0] = input_line[taken];
        std::size_t n = encode_line(enc, b.output_line, converted, output_bytes);
        // A part that filled the buffer gets no line feed, since its line goes on. The last line
        // gets one only in text mode when the output is to be closed.
        if (status == READ_OK || (status == READ_EOF && !out.raw && b.close_output))
            output_bytes[n++] = '\n';
        if (!write_text(out, output_bytes, n))
            return false;
    }
    static const unsigned char closing_line_end[1] = {'\n'};
    // In text mode with close_output set, one more line feed closes the output after the last
    // line.
    return out.raw || !b.close_output || write_text(out, closing_line_end, 1);
}

} // namespace zenfold::detail
