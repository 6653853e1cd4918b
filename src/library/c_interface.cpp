// The C interface: opaque handles over the C++ classes, errors as ints.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codeset_names.h"
#include "encoding.h"
#include "library_state.h"
#include "stream_convert.h"

struct zenfold_tables {
    zenfold::table_set set;
};

struct zenfold_converter {
    zenfold::converter converter;
};

static int code(zenfold::error e) { return static_cast<int>(e); }

// f's error code, or ZENFOLD_ERROR_MEMORY for an exception (only want of
// memory throws in the library; a sink's exceptions stay in the
// converter): none crosses the C interface.
template <typename F> static int without_exceptions(F f)
{
    return zenfold::without_exceptions(f, int{ZENFOLD_ERROR_MEMORY}, int{ZENFOLD_ERROR_MEMORY});
}

// The message into [message, message + n), cut to fit with its 0 after it.
static void copy_message(const char* text, std::size_t length, char* message, std::size_t n)
{
    if (n == 0)
        return;
    length = length < n - 1 ? length : n - 1;
    std::memcpy(message, text, length);
    message[length] = 0;
}

// The error e, its line of text told in [message, message + n).
static int told(int e, char* message, std::size_t n)
{
    if (message) {
        const char* text = zenfold_strerror(e);
        copy_message(text, std::strlen(text), message, n);
    }
    return e;
}

// A set made by make(options, set, message text), into *out; what it
// refused told in [message, message + message_n). given: whether the
// caller's other arguments are usable.
template <typename F>
static int new_tables(bool given, const char* codeset, int table_lines, zenfold_tables** out, char* message,
                      std::size_t message_n, F make)
{
    if (out)
        *out = nullptr;
    if (!message)
        message_n = 0;
    if (!given || !codeset || !out)
        return told(ZENFOLD_ERROR_ARGUMENT, message, message_n);
    auto* t = new (std::nothrow) zenfold_tables;
    if (!t)
        return told(ZENFOLD_ERROR_MEMORY, message, message_n);
    std::string text;
    int e = without_exceptions([&] {
        zenfold::options o;
        o.encoding = codeset;
        o.table_lines = table_lines;
        return code(make(o, t->set, text));
    });
    int saved = errno;
    if (e == ZENFOLD_OK)
        *out = t;
    else
        delete t;
    if (e != ZENFOLD_OK && text.empty())
        told(e, message, message_n);
    else
        copy_message(text.data(), text.size(), message, message_n);
    errno = saved;
    return e;
}

extern "C" {

const char* zenfold_version(void) { return ZENFOLD_VERSION; }

const char* zenfold_strerror(int error)
{
    if (error < ZENFOLD_OK || error > ZENFOLD_ERROR_TABLE_TEXT)
        return "unknown error";
    return zenfold::message(static_cast<zenfold::error>(error));
}

const char* const* zenfold_codesets(void) { return known_codesets; }

int zenfold_codeset_known(const char* codeset)
{
    encoding enc;
    return codeset && encoding_for_codeset(codeset, enc);
}

const char* zenfold_guess(const void* bytes, size_t n)
{
    static const char* const names[] = {"utf-8", "cp932", "euc-jp"};
    if (!bytes && n != 0)
        return nullptr;
    try {
        std::string g = zenfold::guess({static_cast<const char*>(bytes), n});
        for (const char* name : names)
            if (g == name)
                return name;
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

int zenfold_tables_load(const char* folder, const char* codeset, int table_lines, zenfold_tables** out)
{
    return zenfold_tables_load_explained(folder, codeset, table_lines, out, nullptr, 0);
}

int zenfold_tables_load_explained(const char* folder, const char* codeset, int table_lines, zenfold_tables** out,
                                  char* message, size_t message_n)
{
    return new_tables(folder != nullptr, codeset, table_lines, out, message, message_n,
                      [&](const zenfold::options& o, zenfold::table_set& set, std::string& text) {
                          return zenfold::table_set::load(folder, o, set, text);
                      });
}

int zenfold_tables_from_bytes(const void* zenkaku, size_t zenkaku_n, const void* hankaku, size_t hankaku_n,
                              const char* codeset, int table_lines, zenfold_tables** out)
{
    return zenfold_tables_from_bytes_explained(zenkaku, zenkaku_n, hankaku, hankaku_n, codeset, table_lines, out,
                                               nullptr, 0);
}

int zenfold_tables_from_bytes_explained(const void* zenkaku, size_t zenkaku_n, const void* hankaku, size_t hankaku_n,
                                        const char* codeset, int table_lines, zenfold_tables** out, char* message,
                                        size_t message_n)
{
    bool given = (zenkaku || zenkaku_n == 0) && (hankaku || hankaku_n == 0);
    std::string_view z(static_cast<const char*>(zenkaku), zenkaku ? zenkaku_n : 0);
    std::string_view h(static_cast<const char*>(hankaku), hankaku ? hankaku_n : 0);
    return new_tables(given, codeset, table_lines, out, message, message_n,
                      [&](const zenfold::options& o, zenfold::table_set& set, std::string& text) {
                          return zenfold::table_set::from_bytes(z, h, o, set, text);
                      });
}

void zenfold_tables_free(zenfold_tables* tables) { delete tables; }

int zenfold_converter_new(const zenfold_tables* tables, int line_ends, const char* kernel, zenfold_converter** out)
{
    if (!tables || !out || (line_ends != ZENFOLD_KEEP_LINE_ENDS && line_ends != ZENFOLD_CRLF))
        return ZENFOLD_ERROR_ARGUMENT;
    *out = nullptr;
    auto* c = new (std::nothrow) zenfold_converter;
    if (!c)
        return ZENFOLD_ERROR_MEMORY;
    zenfold::options o;
    o.keep_line_ends = line_ends == ZENFOLD_KEEP_LINE_ENDS;
    zenfold::error e = zenfold::without_exceptions(
        [&] {
            o.kernel = kernel ? kernel : "";
            return zenfold::converter::make(tables->set, o, c->converter);
        },
        zenfold::error::memory, zenfold::error::memory);
    if (e != zenfold::error::none) {
        delete c;
        return code(e);
    }
    *out = c;
    return ZENFOLD_OK;
}

void zenfold_converter_free(zenfold_converter* converter) { delete converter; }

int zenfold_convert(zenfold_converter* converter, const void* piece, size_t n, zenfold_sink sink, void* context)
{
    if (!converter || !sink || (!piece && n != 0))
        return ZENFOLD_ERROR_ARGUMENT;
    auto to = [sink, context](const unsigned char* bytes, std::size_t length) { return sink(context, bytes, length); };
    return without_exceptions([&] {
        return code(converter->converter.convert({static_cast<const char*>(piece), piece ? n : 0}, to));
    });
}

int zenfold_finish(zenfold_converter* converter, zenfold_sink sink, void* context)
{
    if (!converter || !sink)
        return ZENFOLD_ERROR_ARGUMENT;
    auto to = [sink, context](const unsigned char* bytes, std::size_t length) { return sink(context, bytes, length); };
    return without_exceptions([&] { return code(converter->converter.finish(to)); });
}

void zenfold_reset(zenfold_converter* converter)
{
    if (converter)
        converter->converter.reset();
}

int zenfold_convert_all(zenfold_converter* converter, const void* in, size_t n, char** out, size_t* out_n)
{
    if (!converter || !out || !out_n || (!in && n != 0))
        return ZENFOLD_ERROR_ARGUMENT;
    *out = nullptr;
    *out_n = 0;
    return without_exceptions([&] {
        std::string result;
        zenfold::error e = converter->converter.convert_all({static_cast<const char*>(in), in ? n : 0}, result);
        if (e != zenfold::error::none)
            return code(e);
        char* copy = static_cast<char*>(std::malloc(result.size() + 1));
        if (!copy)
            return int{ZENFOLD_ERROR_MEMORY};
        std::memcpy(copy, result.data(), result.size());
        copy[result.size()] = 0;
        *out = copy;
        *out_n = result.size();
        return int{ZENFOLD_OK};
    });
}

const char* const* zenfold_kernels(void)
{
    // Built once, from any thread: the kernels of this build do not change.
    static const struct names {
        const char* list[8] = {};
        names()
        {
            for (int i = 0; i < stream_kernel_count() && i < 7; ++i)
                list[i] = stream_kernel_name(i);
        }
    } kernels;
    return kernels.list;
}

int zenfold_kernel_supported(const char* kernel) { return kernel && *kernel && stream_kernel_usable(kernel); }


int zenfold_units_measure(const zenfold_tables* tables, int width, const void* units, size_t n, size_t* out_n,
                          unsigned long* out_max)
{
    if (!tables || !out_n || !out_max)
        return ZENFOLD_ERROR_ARGUMENT;
    return code(tables->set.measure_units(width, units, n, *out_n, *out_max));
}

int zenfold_units_convert(const zenfold_tables* tables, int width, const void* units, size_t n, int out_width,
                          void* out, size_t out_n)
{
    if (!tables)
        return ZENFOLD_ERROR_ARGUMENT;
    return code(tables->set.convert_units(width, units, n, out_width, out, out_n));
}


int zenfold_units_bounds(const zenfold_tables* tables, int* grows, unsigned long* most)
{
    if (!tables || !grows || !most)
        return ZENFOLD_ERROR_ARGUMENT;
    bool g = false;
    int e = code(tables->set.units_bounds(g, *most));
    *grows = g;
    return e;
}

int zenfold_units_convert_into(const zenfold_tables* tables, int width, const void* units, size_t n, int out_width,
                               void* out, size_t room, size_t* out_n, unsigned long* out_max)
{
    if (!tables || !out_n || !out_max)
        return ZENFOLD_ERROR_ARGUMENT;
    return code(tables->set.convert_units_into(width, units, n, out_width, out, room, *out_n, *out_max));
}

} // extern "C"
