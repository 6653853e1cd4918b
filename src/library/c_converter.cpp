// The C interface's converters: made from a set, their input in pieces or
// whole; no exception crosses it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "c_options.h"
#include "converter.h"

namespace zenfold::detail {

// A sink that appends to a string; a string that cannot grow is told apart
// from a failed write.
struct appended {
    std::string text;
    bool out_of_memory = false;
};

static int append(void* context, const unsigned char* bytes, size_t n)
{
    auto* to = static_cast<appended*>(context);
    try {
        to->text.append(reinterpret_cast<const char*>(bytes), n);
        return 0;
    } catch (const std::bad_alloc&) {
        to->out_of_memory = true;
        return ENOMEM;
    }
}

// A copy of text from malloc, a 0 byte after it, into *out and *out_n.
static int copied(const std::string& text, char** out, size_t* out_n)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        return ZENFOLD_ERROR_MEMORY;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    *out = copy;
    *out_n = text.size();
    return ZENFOLD_OK;
}

} // namespace zenfold::detail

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

void zenfold_reset(zenfold_converter* converter)
{
    if (converter)
        reset_converter(*converter);
}

int zenfold_convert_all(zenfold_converter* converter, const void* in, size_t n, char** out, size_t* out_n)
{
    if (!converter || !out || !out_n || (!in && n != 0))
        return ZENFOLD_ERROR_ARGUMENT;
    *out = nullptr;
    *out_n = 0;
    appended result;
    reset_converter(*converter);
    int e = convert_input(*converter, {static_cast<const char*>(in), in ? n : 0}, false, append, &result);
    if (result.out_of_memory)
        return ZENFOLD_ERROR_MEMORY;
    return e != ZENFOLD_OK ? e : copied(result.text, out, out_n);
}

} // extern "C"
