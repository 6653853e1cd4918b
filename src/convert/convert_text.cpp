// One input to one output by the loaded table set.
#include "convert_text.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "line_convert.h"
#include "stream_convert.h"
#include "tables.h"

static encoding set_encoding;
static bool keep_ends;
static bool stream_ready; // the byte-level path takes the loaded set
static conversion_tables_ptr loaded;

bool load_table_set(const char* folder, const encoding& enc, bool keep_line_ends, int table_lines)
{
    char zenkaku[PATH_MAX];
    char hankaku[PATH_MAX];
    const char* separator = *folder ? "/" : "";
    int n1 = std::snprintf(zenkaku, sizeof zenkaku, "%s%szenkaku.def", folder, separator);
    int n2 = std::snprintf(hankaku, sizeof hankaku, "%s%shankaku.def", folder, separator);
    if (n1 < 0 || n2 < 0 || (std::size_t)n2 >= sizeof hankaku || (std::size_t)n1 >= sizeof zenkaku)
        return false;
    set_encoding = enc;
    keep_ends = keep_line_ends;
    if (!loaded)
        loaded = new_conversion_tables();
    load_table(zenkaku, loaded->zenkaku, set_encoding, table_lines);
    load_table(hankaku, loaded->hankaku, set_encoding, table_lines);
    index_tables(*loaded, set_encoding);
    stream_ready = prepare_stream_conversion(*loaded, set_encoding, keep_ends);
    return true;
}

bool convert_text(text_input& in, text_output& out)
{
    in.raw = keep_ends;
    out.raw = keep_ends;
    in.enc = &set_encoding;
    if (stream_ready && !out.is_terminal)
        return convert_stream(in, out);
    return convert_lines(*loaded, in, out, set_encoding);
}
