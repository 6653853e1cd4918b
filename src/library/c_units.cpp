// Code-unit text, a Python str's forms, by a UTF-8 set: measured, then
// written into the caller's room; or written into room known to hold it.
#include "library_state.h"

namespace zenfold::detail {

// Whether the set and the arguments make a code-unit conversion.
static int units_usable(const zenfold_tables* tables, int width, const void* units, std::size_t n)
{
    if (!tables || !tables->data || (width != 1 && width != 2 && width != 4) || (!units && n != 0))
        return ZENFOLD_ERROR_ARGUMENT;
    const set_data& data = *tables->data;
    if (data.enc.kind != encoding_kind::utf8)
        return ZENFOLD_ERROR_NOT_UTF8;
    // A set read as UTF-8 has its code-unit tables: its replacements are
    // characters, or it would have been refused.
    return data.units ? ZENFOLD_OK : ZENFOLD_ERROR_TABLE_TEXT;
}

} // namespace zenfold::detail

using namespace zenfold::detail;

extern "C" {

int zenfold_units_measure(const zenfold_tables* tables, int width, const void* units, size_t n, size_t* out_n,
                          unsigned long* out_max)
{
    if (!out_n || !out_max)
        return ZENFOLD_ERROR_ARGUMENT;
    if (int e = units_usable(tables, width, units, n); e != ZENFOLD_OK)
        return e;
    unit_measure m = measure_units(*tables->data->tables, *tables->data->units, width, units, n);
    *out_n = m.length;
    *out_max = m.most;
    return ZENFOLD_OK;
}

int zenfold_units_convert_into(const zenfold_tables* tables, int width, const void* units, size_t n, int out_width,
                               void* out, size_t room, size_t* out_n, unsigned long* out_max)
{
    if (!out_n || !out_max)
        return ZENFOLD_ERROR_ARGUMENT;
    if (int e = units_usable(tables, width, units, n); e != ZENFOLD_OK)
        return e;
    if ((out_width != 1 && out_width != 2 && out_width != 4) || (!out && room != 0))
        return ZENFOLD_ERROR_ARGUMENT;
    // Never past the room given: a room or width that does not fit the text is refused.
    unit_measure written;
    bool fits = convert_units(*tables->data->tables, *tables->data->units, width, units, n, out_width, out, room,
                              written);
    *out_n = written.length;
    *out_max = written.most;
    return fits ? ZENFOLD_OK : ZENFOLD_ERROR_ARGUMENT;
}

int zenfold_units_convert(const zenfold_tables* tables, int width, const void* units, size_t n, int out_width,
                          void* out, size_t out_n)
{
    // Exactly out_n units: a room the text does not fill is refused too.
    std::size_t written = 0;
    unsigned long most = 0;
    int e = zenfold_units_convert_into(tables, width, units, n, out_width, out, out_n, &written, &most);
    return e == ZENFOLD_OK && written != out_n ? ZENFOLD_ERROR_ARGUMENT : e;
}

int zenfold_units_room(const zenfold_tables* tables, int width, const void* units, size_t n, size_t* room)
{
    if (!room)
        return ZENFOLD_ERROR_ARGUMENT;
    if (int e = units_usable(tables, width, units, n); e != ZENFOLD_OK)
        return e;
    *room = unit_room(*tables->data->units, width, units, n);
    return ZENFOLD_OK;
}

int zenfold_units_bounds(const zenfold_tables* tables, int* grows, unsigned long* most)
{
    if (!grows || !most)
        return ZENFOLD_ERROR_ARGUMENT;
    if (int e = units_usable(tables, 1, nullptr, 0); e != ZENFOLD_OK)
        return e;
    *grows = tables->data->units->grows;
    *most = tables->data->units->most;
    return ZENFOLD_OK;
}

} // extern "C"
