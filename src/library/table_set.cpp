// Loading a table set: from a folder's two definition files, or from their
// bytes in memory.
#include <new>

#include "codeset_names.h"
#include "library_state.h"
#include "table_files.h"

namespace zenfold {

std::shared_ptr<const set_data> make_set_data(std::shared_ptr<const conversion_tables> tables, const encoding& enc)
{
    auto data = std::make_shared<set_data>();
    data->tables = std::move(tables);
    data->enc = enc;
    if (enc.kind == encoding_kind::utf8) {
        data->units = std::make_unique<unit_tables>();
        if (!prepare_unit_tables(*data->tables, *data->units))
            data->units.reset();
    }
    return data;
}

// The encoding of o, or error::encoding; error::argument for table lines
// other than 2 or 3. *message, if given, says which.
static error read_options(const options& o, encoding& enc, std::string* message)
{
    if (o.table_lines != 2 && o.table_lines != 3) {
        tell(message, "table lines must be 2 or 3, not " + std::to_string(o.table_lines));
        return error::argument;
    }
    if (encoding_for_codeset(o.encoding.c_str(), enc))
        return error::none;
    tell(message, std::string(zenfold::message(error::encoding)) + " \"" + o.encoding + "\"");
    return error::encoding;
}

// error::memory, told.
static error out_of_memory(std::string* message)
{
    try {
        tell(message, zenfold::message(error::memory));
    } catch (const std::bad_alloc&) {
    }
    return error::memory;
}

static error load_set(const std::string& folder, const options& o, std::shared_ptr<const set_data>& out,
                      std::string* message)
{
    try {
        tell(message, "");
        encoding enc;
        if (error e = read_options(o, enc, message); e != error::none)
            return e;
        conversion_tables_ptr t = new_conversion_tables();
        if (error e = read_set_folder(folder, enc, o.encoding, o.table_lines, *t, message); e != error::none)
            return e;
        index_tables(*t, enc);
        out = make_set_data(std::move(t), enc);
        return error::none;
    } catch (const std::bad_alloc&) {
        return out_of_memory(message);
    }
}

static error set_from_bytes(std::string_view zenkaku, std::string_view hankaku, const options& o,
                            std::shared_ptr<const set_data>& out, std::string* message)
{
    try {
        tell(message, "");
        encoding enc;
        if (error e = read_options(o, enc, message); e != error::none)
            return e;
        conversion_tables_ptr t = new_conversion_tables();
        table_places places[2] = {};
        table_from_bytes(reinterpret_cast<const unsigned char*>(zenkaku.data()), zenkaku.size(), t->zenkaku, enc,
                         o.table_lines, &places[0]);
        table_from_bytes(reinterpret_cast<const unsigned char*>(hankaku.data()), hankaku.size(), t->hankaku, enc,
                         o.table_lines, &places[1]);
        const std::string names[2] = {"zenkaku.def", "hankaku.def"};
        if (error e = check_set_text(*t, o.table_lines, places, names, o.encoding, message); e != error::none)
            return e;
        index_tables(*t, enc);
        out = make_set_data(std::move(t), enc);
        return error::none;
    } catch (const std::bad_alloc&) {
        return out_of_memory(message);
    }
}

error table_set::load(const std::string& folder, const options& o, table_set& out)
{
    return load_set(folder, o, out.data_, nullptr);
}

error table_set::load(const std::string& folder, const options& o, table_set& out, std::string& message)
{
    return load_set(folder, o, out.data_, &message);
}

error table_set::from_bytes(std::string_view zenkaku, std::string_view hankaku, const options& o, table_set& out)
{
    return set_from_bytes(zenkaku, hankaku, o, out.data_, nullptr);
}

error table_set::from_bytes(std::string_view zenkaku, std::string_view hankaku, const options& o, table_set& out,
                            std::string& message)
{
    return set_from_bytes(zenkaku, hankaku, o, out.data_, &message);
}

} // namespace zenfold

namespace zenfold {

// Whether the set and the arguments make a code-unit conversion.
static error units_usable(const set_data* data, int width, const void* units, std::size_t n)
{
    if (!data || (width != 1 && width != 2 && width != 4) || (!units && n != 0))
        return error::argument;
    if (data->enc.kind != encoding_kind::utf8)
        return error::not_utf8;
    // A set read as UTF-8 has its code-unit tables: its replacements are
    // characters, or it would have been refused.
    return data->units ? error::none : error::table_text;
}

error table_set::measure_units(int width, const void* units, std::size_t n, std::size_t& out_n,
                               unsigned long& out_max) const
{
    if (error e = units_usable(data_.get(), width, units, n); e != error::none)
        return e;
    unit_measure m = ::measure_units(*data_->tables, *data_->units, width, units, n);
    out_n = m.length;
    out_max = m.most;
    return error::none;
}

error table_set::convert_units(int width, const void* units, std::size_t n, int out_width, void* out,
                               std::size_t out_n) const
{
    // Exactly out_n units: a room the text does not fill is refused too.
    std::size_t written = 0;
    unsigned long most = 0;
    error e = convert_units_into(width, units, n, out_width, out, out_n, written, most);
    return e == error::none && written != out_n ? error::argument : e;
}

error table_set::convert_units_into(int width, const void* units, std::size_t n, int out_width, void* out,
                                    std::size_t room, std::size_t& out_n, unsigned long& out_max) const
{
    if (error e = units_usable(data_.get(), width, units, n); e != error::none)
        return e;
    if ((out_width != 1 && out_width != 2 && out_width != 4) || (!out && room != 0))
        return error::argument;
    // Never past the room given: a room or width that does not fit the text is refused.
    unit_measure written;
    bool fits = ::convert_units(*data_->tables, *data_->units, width, units, n, out_width, out, room, written);
    out_n = written.length;
    out_max = written.most;
    return fits ? error::none : error::argument;
}

error table_set::units_bounds(bool& grows, unsigned long& most) const
{
    if (error e = units_usable(data_.get(), 1, nullptr, 0); e != error::none)
        return e;
    grows = data_->units->grows;
    most = data_->units->most;
    return error::none;
}

} // namespace zenfold
