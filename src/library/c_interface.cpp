// The C interface's sets and converters: opaque handles over the core,
// errors as ints; no exception crosses it.
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "c_options.h"
#include "named_sets.h"
#include "table_set.h"

namespace zenfold::detail {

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

// A set made by make(options, data, message text), into *out; what it
// refused told in [message, message + message_n). given: whether the
// caller's other arguments are usable. options: read by read_c_options, or
// for the calls without them, made by set(options).
template <typename Set, typename Make>
static int new_tables(bool given, Set set, zenfold_tables** out, char* message, std::size_t message_n, Make make)
{
    if (out)
        *out = nullptr;
    if (!message)
        message_n = 0;
    if (!given || !out)
        return told(ZENFOLD_ERROR_ARGUMENT, message, message_n);
    auto* t = new (std::nothrow) zenfold_tables;
    if (!t)
        return told(ZENFOLD_ERROR_MEMORY, message, message_n);
    std::string text;
    int e = without_exceptions(
        [&] {
            set_options o;
            int refused = set(o);
            return refused != ZENFOLD_OK ? refused : make(o, t->data, &text);
        },
        int{ZENFOLD_ERROR_MEMORY}, int{ZENFOLD_ERROR_MEMORY});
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

// The options of the calls that take a codeset and table lines.
static auto codeset_and_lines(const char* codeset, int table_lines)
{
    return [=](set_options& o) {
        o.codeset = codeset;
        o.table_lines = table_lines;
        return int{ZENFOLD_OK};
    };
}

static auto given_options(const zenfold_options* options)
{
    return [=](set_options& o) { return read_c_options(options, o); };
}

static auto from_folder(const char* folder)
{
    return [=](const set_options& o, std::shared_ptr<const set_data>& data, std::string* text) {
        return load_set(folder, o, data, text);
    };
}

// The set called name, found as zenfold-with finds it.
static auto from_name(const char* name)
{
    return [=](const set_options& o, std::shared_ptr<const set_data>& data, std::string* text) {
        std::string folder;
        int e = find_set_tables(name, o.codeset, folder, text);
        return e != ZENFOLD_OK ? e : load_set(folder, o, data, text);
    };
}

static auto from_bytes(const void* zenkaku, size_t zenkaku_n, const void* hankaku, size_t hankaku_n)
{
    std::string_view z(static_cast<const char*>(zenkaku), zenkaku ? zenkaku_n : 0);
    std::string_view h(static_cast<const char*>(hankaku), hankaku ? hankaku_n : 0);
    return [=](const set_options& o, std::shared_ptr<const set_data>& data, std::string* text) {
        return set_from_bytes(z, h, o, data, text);
    };
}

static bool bytes_given(const void* zenkaku, size_t zenkaku_n, const void* hankaku, size_t hankaku_n)
{
    return (zenkaku || zenkaku_n == 0) && (hankaku || hankaku_n == 0);
}

} // namespace zenfold::detail

using namespace zenfold::detail;

extern "C" {

int zenfold_tables_load(const char* folder, const char* codeset, int table_lines, zenfold_tables** out)
{
    return zenfold_tables_load_explained(folder, codeset, table_lines, out, nullptr, 0);
}

int zenfold_tables_load_explained(const char* folder, const char* codeset, int table_lines, zenfold_tables** out,
                                  char* message, size_t message_n)
{
    return new_tables(folder && codeset, codeset_and_lines(codeset, table_lines), out, message, message_n,
                      from_folder(folder));
}

int zenfold_tables_load_with(const char* folder, const zenfold_options* options, zenfold_tables** out,
                             char* message, size_t message_n)
{
    return new_tables(folder != nullptr, given_options(options), out, message, message_n, from_folder(folder));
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
    return new_tables(bytes_given(zenkaku, zenkaku_n, hankaku, hankaku_n) && codeset,
                      codeset_and_lines(codeset, table_lines), out, message, message_n,
                      from_bytes(zenkaku, zenkaku_n, hankaku, hankaku_n));
}

int zenfold_tables_from_bytes_with(const void* zenkaku, size_t zenkaku_n, const void* hankaku, size_t hankaku_n,
                                   const zenfold_options* options, zenfold_tables** out, char* message,
                                   size_t message_n)
{
    return new_tables(bytes_given(zenkaku, zenkaku_n, hankaku, hankaku_n), given_options(options), out, message,
                      message_n, from_bytes(zenkaku, zenkaku_n, hankaku, hankaku_n));
}

int zenfold_tables_open(const char* name, const char* codeset, zenfold_tables** out)
{
    return new_tables(name && codeset, codeset_and_lines(codeset, ZENFOLD_DEFAULT_TABLE_LINES), out, nullptr, 0,
                      from_name(name));
}

int zenfold_tables_open_with(const char* name, const zenfold_options* options, zenfold_tables** out, char* message,
                             size_t message_n)
{
    return new_tables(name != nullptr, given_options(options), out, message, message_n, from_name(name));
}

void zenfold_tables_free(zenfold_tables* tables) { delete tables; }

} // extern "C"
