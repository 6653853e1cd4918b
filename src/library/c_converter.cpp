// The C interface's converters: made from a set, their input in pieces to
// a sink; no exception crosses it.
#include "buffer_convert.h"
#include "c_options.h"
#include "converter.h"

using namespace zenfold::detail;

extern "C" {

int zenfold_converter_new(const zenfold_tables* tables, int line_ends, const char* kernel, zenfold_converter** out)
{
    if (out)
        *out = nullptr;
    return without_exceptions(
        [&] {
            set_options o;
            o.line_ends = line_ends;
            o.kernel = kernel ? kernel : "";
            return make_converter(tables, o, out);
        },
        int{ZENFOLD_ERROR_MEMORY}, int{ZENFOLD_ERROR_MEMORY});
}

int zenfold_converter_new_with(const zenfold_tables* tables, const zenfold_options* options, zenfold_converter** out)
{
    if (out)
        *out = nullptr;
    return without_exceptions(
        [&] {
            set_options o;
            int e = read_c_options(options, o);
            return e != ZENFOLD_OK ? e : make_converter(tables, o, out);
        },
        int{ZENFOLD_ERROR_MEMORY}, int{ZENFOLD_ERROR_MEMORY});
}

void zenfold_converter_free(zenfold_converter* converter) { delete converter; }

int zenfold_convert(zenfold_converter* converter, const void* piece, size_t n, zenfold_sink sink, void* context)
{
    if (!converter || !sink || (!piece && n != 0))
        return ZENFOLD_ERROR_ARGUMENT;
    return convert_input(*converter, {static_cast<const char*>(piece), piece ? n : 0}, true, sink, context);
}

int zenfold_finish(zenfold_converter* converter, zenfold_sink sink, void* context)
{
    if (!converter || !sink)
        return ZENFOLD_ERROR_ARGUMENT;
    return convert_input(*converter, {}, false, sink, context);
}

int zenfold_converter_invalid(const zenfold_converter* converter, unsigned long long* count,
                              unsigned long long* first_offset, unsigned long long* first_line)
{
    if (!converter)
        return ZENFOLD_ERROR_ARGUMENT;
    const invalid_found& found = converter->pieces.found;
    if (count)
        *count = found.count;
    if (first_offset)
        *first_offset = found.first_offset;
    if (first_line)
        *first_line = found.first_line;
    return ZENFOLD_OK;
}

int zenfold_converter_unmappable(const zenfold_converter* converter, unsigned long long* count,
                                 unsigned long* code_point, unsigned long long* line, unsigned long long* column)
{
    if (!converter)
        return ZENFOLD_ERROR_ARGUMENT;
    unmappable_found none;
    const unmappable_found& found = converter->transcoding ? transcoder_unmappable(*converter->transcoding) : none;
    if (count)
        *count = found.count;
    if (code_point)
        *code_point = found.code_point;
    if (line)
        *line = found.line;
    if (column)
        *column = found.column;
    return ZENFOLD_OK;
}

void zenfold_reset(zenfold_converter* converter)
{
    if (converter) {
        reset_converter(*converter);
        clear_held(*converter);
    }
}

} // extern "C"
