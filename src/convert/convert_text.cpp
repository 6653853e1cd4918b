// One input to one output by a table set.
#include "convert_text.h"

#include <cerrno>
#include <climits>
#include <cstdio>

namespace zenfold::detail {

int load_table_set(const char* folder, const encoding& enc, int table_lines,
                   std::shared_ptr<const conversion_tables>& out)
{
    char zenkaku[PATH_MAX];
    char hankaku[PATH_MAX];
    // An empty folder names the files in the working directory ("zenkaku.def"); any other gets a
    // slash between it and the file name.
    const char* separator = *folder ? "/" : "";
    int n1 = std::snprintf(zenkaku, sizeof zenkaku, "%s%szenkaku.def", folder, separator);
    int n2 = std::snprintf(hankaku, sizeof hankaku, "%s%shankaku.def", folder, separator);
    // Both paths are checked before anything is loaded, so a truncated name returns ENAMETOOLONG
    // with out left as it was.
    if (n1 < 0 || n2 < 0 || (std::size_t)n2 >= sizeof hankaku || (std::size_t)n1 >= sizeof zenkaku)
        return ENAMETOOLONG;
    conversion_tables_ptr t = new_conversion_tables();
    int error = load_table(zenkaku, t->zenkaku, enc, table_lines);
    // hankaku.def is loaded even when zenkaku.def failed, and zenkaku's error is the one returned
    // when both fail.
    int hankaku_error = load_table(hankaku, t->hankaku, enc, table_lines);
    error = error != 0 ? error : hankaku_error;
    // The index is built and out set even after an error, because the commands use the lines read
    // so far.
    index_tables(*t, enc);
    out = std::move(t);
    return error;
}

void prepare_converter(text_converter& c, std::shared_ptr<const conversion_tables> t, const encoding& enc,
                       bool keep_line_ends, const char* kernel)
{
    c.tables = std::move(t);
    c.enc = enc;
    c.keep_line_ends = keep_line_ends;
    // The stream state is made once and reused when c is prepared again.
    if (!c.stream)
        c.stream = std::make_unique<stream_conversion>();
    c.by_stream = prepare_stream_conversion(*c.stream, *c.tables, c.enc, keep_line_ends, kernel);
}

bool convert_text(text_converter& c, text_input& in, text_output& out)
{
    in.raw = c.keep_line_ends;
    out.raw = c.keep_line_ends;
    in.enc = &c.enc;
    if (!c.tables) { // no set: the text as it is
        do {
            if (!write_bytes(out, in.buf + in.pos, in.end - in.pos))
                return false;
            in.pos = in.end;
        } while (fill_text_input(in));
        return true;
    }
    // Terminal output always takes the line loop, even where the byte-level path was prepared.
    if (c.by_stream && !out.is_terminal) {
        // close_output is copied on every call because the piece conversion turns it off and on
        // between stretches.
        c.stream->close_output = c.close_output;
        return convert_stream(*c.stream, in, out);
    }
    if (!c.lines)
        c.lines = std::make_unique<line_buffers>();
    c.lines->close_output = c.close_output;
    return convert_lines(*c.lines, *c.tables, in, out, c.enc);
}

} // namespace zenfold::detail
