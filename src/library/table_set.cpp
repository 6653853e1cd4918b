// Loading a table set: from a folder's two definition files, or from their
// bytes in memory.
#include <cerrno>
#include <new>
#include <sys/stat.h>

#include "library_state.h"

namespace zenfold {

// The encoding of o, or error::encoding; error::argument for table lines
// other than 2 or 3.
static error read_options(const options& o, encoding& enc)
{
    if (o.table_lines != 2 && o.table_lines != 3)
        return error::argument;
    return encoding_for_codeset(o.encoding.c_str(), enc) ? error::none : error::encoding;
}

error table_set::load(const std::string& folder, const options& o, table_set& out)
{
    try {
        encoding enc;
        if (error e = read_options(o, enc); e != error::none)
            return e;
        // The folder must be one; a file missing in it is an empty table.
        struct stat st;
        if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
            return error::tables;
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return error::tables;
        }
        std::shared_ptr<const conversion_tables> tables;
        if (int failed = load_table_set(folder.c_str(), enc, o.table_lines, tables); failed != 0) {
            errno = failed;
            return error::tables;
        }
        out.data_ = std::make_shared<const set_data>(set_data{std::move(tables), enc});
        return error::none;
    } catch (const std::bad_alloc&) {
        return error::memory;
    }
}

error table_set::from_bytes(std::string_view zenkaku, std::string_view hankaku, const options& o, table_set& out)
{
    try {
        encoding enc;
        if (error e = read_options(o, enc); e != error::none)
            return e;
        conversion_tables_ptr t = new_conversion_tables();
        table_from_bytes(reinterpret_cast<const unsigned char*>(zenkaku.data()), zenkaku.size(), t->zenkaku, enc,
                         o.table_lines);
        table_from_bytes(reinterpret_cast<const unsigned char*>(hankaku.data()), hankaku.size(), t->hankaku, enc,
                         o.table_lines);
        index_tables(*t, enc);
        out.data_ = std::make_shared<const set_data>(set_data{std::move(t), enc});
        return error::none;
    } catch (const std::bad_alloc&) {
        return error::memory;
    }
}

} // namespace zenfold
