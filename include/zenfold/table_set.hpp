// libzenfold for C++: the options a set is read with and a converter works
// by, and a loaded table set. Included by <zenfold/zenfold.hpp>.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "error.hpp"
#include "units.hpp"
#include "zenfold.h"

namespace zenfold {

// What a converter does with input that is no text in its encoding (see
// zenfold.h): writes it as it is, stops at it (error::invalid_input), or
// writes the replacement in its place.
enum class invalid { pass = ZENFOLD_INVALID_PASS, stop = ZENFOLD_INVALID_STOP, replace = ZENFOLD_INVALID_REPLACE };

// What a converter whose output is in another encoding does with a
// character that encoding cannot hold: stops (error::unmappable), writes
// the fallback, or writes "&#N;".
enum class unmappable { stop = ZENFOLD_UNMAPPABLE_STOP, replace = ZENFOLD_UNMAPPABLE_REPLACE, html = ZENFOLD_UNMAPPABLE_HTML };

struct options {
    std::string encoding = "UTF-8"; // a codeset name, as zenfold_codesets lists
    bool keep_line_ends = true;     // false: text mode (CR LF)
    int table_lines = ZENFOLD_DEFAULT_TABLE_LINES; // 3, the joined pairs too; or 2
    std::string kernel;             // empty: the fastest this processor runs
    zenfold::invalid invalid = zenfold::invalid::pass;
    // Under invalid::replace, written for each invalid sequence; none: U+FFFD
    // in UTF-8, "?" in other encodings.
    std::optional<std::string> replacement;
    // The output's encoding, a codeset name or "UTF-8-BOM"; empty: the set's.
    std::string to;
    zenfold::unmappable unmappable = zenfold::unmappable::stop;
    // Under unmappable::replace, written for each, in the output encoding; none: "?".
    std::optional<std::string> fallback;
};

namespace detail {

// o as the C interface takes it; o's strings must outlive the call.
[[nodiscard]] inline zenfold_options c_options(const options& o) noexcept
{
    zenfold_options c = ZENFOLD_OPTIONS_INIT;
    c.codeset = o.encoding.c_str();
    c.table_lines = o.table_lines;
    c.line_ends = o.keep_line_ends ? ZENFOLD_KEEP_LINE_ENDS : ZENFOLD_CRLF;
    c.kernel = o.kernel.c_str();
    c.invalid = static_cast<int>(o.invalid);
    if (o.replacement) {
        c.replacement = o.replacement->data();
        c.replacement_n = o.replacement->size();
    }
    c.to = o.to.empty() ? nullptr : o.to.c_str();
    c.unmappable = static_cast<int>(o.unmappable);
    if (o.fallback) {
        c.fallback = o.fallback->data();
        c.fallback_n = o.fallback->size();
    }
    return c;
}

// Room for a message about a set read from a folder or files of
// folder_size bytes in codeset: their path and the name, and its words.
[[nodiscard]] inline std::size_t message_room(std::size_t folder_size, const options& o) noexcept
{
    return folder_size + o.encoding.size() + 256;
}

// Room beside that for a message about a set by name, which names the
// folder of the sets and the sets in it.
inline constexpr std::size_t sets_message_room = 8192;

} // namespace detail

// A loaded table set: cheap to copy, its tables shared and only read.
class table_set {
public:
    table_set() noexcept = default;

    // From the folder's zenkaku.def and hankaku.def, read in o.encoding,
    // into out (left as it was on failure); message, if given, is set as
    // zenfold_tables_load_explained writes it.
    [[nodiscard]] static std::error_code load(std::string_view folder, const options& o, table_set& out) noexcept
    {
        return read(folder, {}, o, out, nullptr, source::folder);
    }
    [[nodiscard]] static std::error_code load(std::string_view folder, const options& o, table_set& out,
                                              std::string& message) noexcept
    {
        return read(folder, {}, o, out, &message, source::folder);
    }
    // The set called name (or a folder, given with a '/'), as
    // zenfold_tables_open finds it, its tables for o.encoding.
    [[nodiscard]] static std::error_code open(std::string_view name, const options& o, table_set& out) noexcept
    {
        return read(name, {}, o, out, nullptr, source::name);
    }
    [[nodiscard]] static std::error_code open(std::string_view name, const options& o, table_set& out,
                                              std::string& message) noexcept
    {
        return read(name, {}, o, out, &message, source::name);
    }
    // From the two files' bytes.
    [[nodiscard]] static std::error_code from_bytes(std::string_view zenkaku, std::string_view hankaku,
                                                    const options& o, table_set& out) noexcept
    {
        return read(zenkaku, hankaku, o, out, nullptr, source::bytes);
    }
    [[nodiscard]] static std::error_code from_bytes(std::string_view zenkaku, std::string_view hankaku,
                                                    const options& o, table_set& out, std::string& message) noexcept
    {
        return read(zenkaku, hankaku, o, out, &message, source::bytes);
    }

    [[nodiscard]] bool loaded() const noexcept { return tables_ != nullptr; }
    // The C interface's set, or null; the table_set keeps it.
    [[nodiscard]] const zenfold_tables* handle() const noexcept { return tables_.get(); }

    // Code-unit text by a UTF-8 set, as zenfold_units_measure,
    // zenfold_units_convert (room exactly the length measured),
    // zenfold_units_bounds, zenfold_units_room and zenfold_units_convert_into.
    [[nodiscard]] std::error_code measure_units(unit_text text, std::size_t& length, unsigned long& most) const noexcept
    {
        return detail::code(zenfold_units_measure(handle(), text.width(), text.data(), text.size(), &length, &most));
    }
    [[nodiscard]] std::error_code convert_units(unit_text text, unit_room out) const noexcept
    {
        return detail::code(zenfold_units_convert(handle(), text.width(), text.data(), text.size(), out.width(),
                                                  out.data(), out.size()));
    }
    [[nodiscard]] std::error_code units_bounds(bool& grows, unsigned long& most) const noexcept
    {
        int g = 0;
        std::error_code e = detail::code(zenfold_units_bounds(handle(), &g, &most));
        grows = g != 0;
        return e;
    }
    [[nodiscard]] std::error_code units_room(unit_text text, std::size_t& room) const noexcept
    {
        return detail::code(zenfold_units_room(handle(), text.width(), text.data(), text.size(), &room));
    }
    [[nodiscard]] std::error_code convert_units_into(unit_text text, unit_room room, std::size_t& length,
                                                     unsigned long& most) const noexcept
    {
        return detail::code(zenfold_units_convert_into(handle(), text.width(), text.data(), text.size(), room.width(),
                                                       room.data(), room.size(), &length, &most));
    }

private:
    enum class source { folder, name, bytes };

    // A set from a folder or by name (first, the folder or name) or from
    // two files' bytes (first and second).
    static std::error_code read(std::string_view first, std::string_view second, const options& o, table_set& out,
                                std::string* message, source from) noexcept
    {
        try {
            std::size_t room = message ? detail::message_room(first.size(), o) : 0;
            if (message && from == source::name)
                room += detail::sets_message_room;
            std::string told(room, '\0');
            zenfold_options c = detail::c_options(o);
            zenfold_tables* t = nullptr;
            int e = from == source::bytes
                        ? zenfold_tables_from_bytes_with(first.data(), first.size(), second.data(), second.size(), &c,
                                                         &t, told.data(), told.size())
                    : from == source::name
                        ? zenfold_tables_open_with(std::string(first).c_str(), &c, &t, told.data(), told.size())
                        : zenfold_tables_load_with(std::string(first).c_str(), &c, &t, told.data(), told.size());
            std::shared_ptr<zenfold_tables> made;
            if (e == ZENFOLD_OK)
                made.reset(t, zenfold_tables_free); // frees t if it throws
            if (message)
                message->assign(told.c_str());
            if (made)
                out.tables_ = std::move(made);
            return detail::code(e);
        } catch (const std::bad_alloc&) {
            return error::memory;
        }
    }

    std::shared_ptr<zenfold_tables> tables_; // freed by zenfold_tables_free with its last copy
};

} // namespace zenfold
