// libzenfold for C++: table sets and converters as values, errors as
// std::error_code. Inline classes over the C interface (zenfold.h, whose
// comments say what each call does): the library exports the C interface
// alone, so a program built with these headers depends on nothing of the
// library's but the C calls. Needs C++20.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "converter.hpp"
#include "error.hpp"
#include "table_set.hpp"
#include "units.hpp"
#include "zenfold.h"

namespace zenfold {

namespace detail {

// One whole input by a loaded set, its output appended to out.
[[nodiscard]] inline std::error_code convert_whole(const table_set& set, std::string_view input, const options& o,
                                                   std::string& out) noexcept
{
    converter c;
    std::error_code e = converter::make(set, o, c);
    return e ? e : c.convert_all(input, out);
}

} // namespace detail

// One whole input by the set in folder, its output appended to out.
[[nodiscard]] inline std::error_code convert(std::string_view input, std::string_view folder, const options& o,
                                             std::string& out) noexcept
{
    table_set set;
    std::error_code e = table_set::load(folder, o, set);
    return e ? e : detail::convert_whole(set, input, o, out);
}

// One whole input by the set called name, found as table_set::open finds it.
[[nodiscard]] inline std::error_code convert_by_name(std::string_view input, std::string_view name,
                                                     const options& o, std::string& out) noexcept
{
    table_set set;
    std::error_code e = table_set::open(name, o, set);
    return e ? e : detail::convert_whole(set, input, o, out);
}

// A set that table_set::open finds by name, and the encodings it has
// tables for: its encoding folders ("cp932", "euc-jp", "utf-8").
struct set_info {
    std::string name;
    std::vector<std::string> encodings;
};

// The sets table_set::open finds by name, sorted, into out (left as it
// was on failure), as zenfold_sets lists them.
[[nodiscard]] inline std::error_code sets(std::vector<set_info>& out) noexcept
{
    struct listing {
        std::vector<set_info> found;
        bool failed = false;
    } listed;
    auto each = [](void* context, const char* name, const char* const* encodings) noexcept -> int {
        auto& l = *static_cast<listing*>(context);
        try {
            set_info set{name, {}};
            for (; *encodings; ++encodings)
                set.encodings.emplace_back(*encodings);
            l.found.push_back(std::move(set));
            return 0;
        } catch (const std::bad_alloc&) {
            l.failed = true;
            return 1;
        }
    };
    int e = zenfold_sets(each, &listed);
    if (e == ZENFOLD_OK && listed.failed)
        return error::memory;
    if (e == ZENFOLD_OK)
        out = std::move(listed.found);
    return detail::code(e);
}

// "utf-8", "cp932" or "euc-jp", or none when the bytes do not tell.
[[nodiscard]] inline std::optional<std::string_view> guess(std::string_view bytes) noexcept
{
    const char* name = zenfold_guess(bytes.data(), bytes.size());
    if (!name)
        return std::nullopt;
    return name;
}

// The codeset names the library knows.
[[nodiscard]] inline std::vector<std::string_view> codesets()
{
    std::vector<std::string_view> names;
    for (const char* const* name = zenfold_codesets(); *name; ++name)
        names.emplace_back(*name);
    return names;
}

// The library's version at run time, as "0.6.0".
[[nodiscard]] inline std::string_view version() noexcept { return zenfold_version(); }

} // namespace zenfold
