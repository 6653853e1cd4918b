// Loading a table set: from a folder's two definition files, or from their
// bytes in memory.
#include "table_set.h"

#include <new>

#include "codeset_names.h"
#include "table_files.h"

namespace zenfold::detail {

// A set's data from its indexed tables.
static std::shared_ptr<const set_data> make_set_data(std::shared_ptr<const conversion_tables> tables,
                                                     const encoding& enc, const std::string& codeset)
{
    auto data = std::make_shared<set_data>();
    data->tables = std::move(tables);
    data->enc = enc;
    data->codeset = codeset;
    if (enc.kind == encoding_kind::utf8) {
        data->units = std::make_unique<unit_tables>();
        if (!prepare_unit_tables(*data->tables, *data->units))
            data->units.reset();
    }
    return data;
}

// The encoding of o, or ZENFOLD_ERROR_ENCODING; ZENFOLD_ERROR_ARGUMENT for
// table lines other than 2 or 3. *message, if given, says which.
static int read_options(const set_options& o, encoding& enc, std::string* message)
{
    if (o.table_lines != 2 && o.table_lines != 3) {
        tell(message, "table lines must be 2 or 3, not " + std::to_string(o.table_lines));
        return ZENFOLD_ERROR_ARGUMENT;
    }
    if (encoding_for_codeset(o.codeset.c_str(), enc))
        return ZENFOLD_OK;
    tell(message, std::string(zenfold_strerror(ZENFOLD_ERROR_ENCODING)) + " \"" + o.codeset + "\"");
    return ZENFOLD_ERROR_ENCODING;
}

// ZENFOLD_ERROR_MEMORY, told.
static int out_of_memory(std::string* message)
{
    try {
        tell(message, zenfold_strerror(ZENFOLD_ERROR_MEMORY));
    } catch (const std::bad_alloc&) {
    }
    return ZENFOLD_ERROR_MEMORY;
}

int load_set(const std::string& folder, const set_options& o, std::shared_ptr<const set_data>& out,
             std::string* message)
{
    try {
        tell(message, "");
        encoding enc;
        if (int e = read_options(o, enc, message); e != ZENFOLD_OK)
            return e;
        conversion_tables_ptr t = new_conversion_tables();
        if (int e = read_set_folder(folder, enc, o.codeset, o.table_lines, *t, message); e != ZENFOLD_OK)
            return e;
        index_tables(*t, enc);
        out = make_set_data(std::move(t), enc, o.codeset);
        return ZENFOLD_OK;
    } catch (const std::bad_alloc&) {
        return out_of_memory(message);
    }
}

int set_from_bytes(std::string_view zenkaku, std::string_view hankaku, const set_options& o,
                   std::shared_ptr<const set_data>& out, std::string* message)
{
    try {
        tell(message, "");
        encoding enc;
        if (int e = read_options(o, enc, message); e != ZENFOLD_OK)
            return e;
        conversion_tables_ptr t = new_conversion_tables();
        table_places places[2] = {};
        table_from_bytes(reinterpret_cast<const unsigned char*>(zenkaku.data()), zenkaku.size(), t->zenkaku, enc,
                         o.table_lines, &places[0]);
        table_from_bytes(reinterpret_cast<const unsigned char*>(hankaku.data()), hankaku.size(), t->hankaku, enc,
                         o.table_lines, &places[1]);
        const std::string names[2] = {"zenkaku.def", "hankaku.def"};
        if (int e = check_set_text(*t, o.table_lines, places, names, o.codeset, message); e != ZENFOLD_OK)
            return e;
        index_tables(*t, enc);
        out = make_set_data(std::move(t), enc, o.codeset);
        return ZENFOLD_OK;
    } catch (const std::bad_alloc&) {
        return out_of_memory(message);
    }
}

} // namespace zenfold::detail
