// libzenfold for C++: table sets and converters as values, errors as
// values. The same library as zenfold.h, whose comments say what each call
// does; these are its C++ forms.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zenfold.h"

namespace zenfold {

enum class error {
    none = ZENFOLD_OK,
    tables = ZENFOLD_ERROR_TABLES,
    encoding = ZENFOLD_ERROR_ENCODING,
    write = ZENFOLD_ERROR_WRITE,
    argument = ZENFOLD_ERROR_ARGUMENT,
    memory = ZENFOLD_ERROR_MEMORY,
    finished = ZENFOLD_ERROR_FINISHED,
    not_utf8 = ZENFOLD_ERROR_NOT_UTF8,
    table_text = ZENFOLD_ERROR_TABLE_TEXT,
};

// A line of text for an error.
ZENFOLD_API const char* message(error e);

struct options {
    std::string encoding = "UTF-8"; // a codeset name, as zenfold_codesets lists
    bool keep_line_ends = true;     // false: text mode (CR LF)
    int table_lines = ZENFOLD_DEFAULT_TABLE_LINES; // 3, the joined pairs too; or 2
    std::string kernel;             // empty: the fastest this processor runs
};

struct set_data;
struct converter_state;

// A loaded table set: cheap to copy, its tables shared and only read.
class ZENFOLD_API table_set {
public:
    // From the folder's zenkaku.def and hankaku.def, read in options.encoding.
    static error load(const std::string& folder, const options& o, table_set& out);
    // From the two files' bytes.
    static error from_bytes(std::string_view zenkaku, std::string_view hankaku, const options& o, table_set& out);
    // The same, message set to what was refused and where (empty on success),
    // as zenfold_tables_load_explained writes it.
    static error load(const std::string& folder, const options& o, table_set& out, std::string& message);
    static error from_bytes(std::string_view zenkaku, std::string_view hankaku, const options& o, table_set& out,
                            std::string& message);
    bool loaded() const { return data_ != nullptr; }

    // Code-unit text, as zenfold_units_measure and zenfold_units_convert.
    error measure_units(int width, const void* units, std::size_t n, std::size_t& out_n,
                        unsigned long& out_max) const;
    error convert_units(int width, const void* units, std::size_t n, int out_width, void* out,
                        std::size_t out_n) const;
    // As zenfold_units_bounds and zenfold_units_convert_into.
    error units_bounds(bool& grows, unsigned long& most) const;
    error convert_units_into(int width, const void* units, std::size_t n, int out_width, void* out,
                             std::size_t room, std::size_t& out_n, unsigned long& out_max) const;

private:
    std::shared_ptr<const set_data> data_;
    friend class converter;
};

// Converts one input at a time by a set, in pieces split anywhere.
class ZENFOLD_API converter {
public:
    // Takes the next n bytes of output; returns 0 or an errno value. One
    // that throws is taken as one that failed: the exception stays inside
    // the call, which returns error::write (errno ENOMEM for
    // std::bad_alloc, else ECANCELED).
    using sink = std::function<int(const unsigned char* bytes, std::size_t n)>;

    converter();
    ~converter();
    converter(converter&&) noexcept;
    converter& operator=(converter&&) noexcept;

    // Line ends and kernel from o (its encoding and table lines are the set's).
    static error make(const table_set& set, const options& o, converter& out);

    error convert(std::string_view piece, const sink& to);
    error finish(const sink& to);
    // The same, appending the output to out (out failing to grow is
    // error::write, errno ENOMEM).
    error convert(std::string_view piece, std::string& out);
    error finish(std::string& out);
    // A new input from the start, whatever the last one left.
    void reset();
    // A whole input, after reset: its output appended to out.
    error convert_all(std::string_view input, std::string& out);

private:
    std::unique_ptr<converter_state> state_;
};

// One whole input by the set in folder.
ZENFOLD_API error convert(std::string_view input, const std::string& folder, const options& o, std::string& out);

// "utf-8", "cp932", "euc-jp", or empty when the bytes do not tell.
ZENFOLD_API std::string guess(std::string_view bytes);

// The codeset names the library knows.
ZENFOLD_API std::vector<std::string> codesets();

} // namespace zenfold
