// libzenfold for C++: the library's errors as std::error_code, of its own
// category. Included by <zenfold/zenfold.hpp>.
#pragma once

#include <string>
#include <system_error>

#include "zenfold.h"

namespace zenfold {

// The error codes of the C interface, with the same numbers; success is an
// empty std::error_code.
enum class error {
    tables = ZENFOLD_ERROR_TABLES,
    encoding = ZENFOLD_ERROR_ENCODING,
    write = ZENFOLD_ERROR_WRITE,
    argument = ZENFOLD_ERROR_ARGUMENT,
    memory = ZENFOLD_ERROR_MEMORY,
    finished = ZENFOLD_ERROR_FINISHED,
    not_utf8 = ZENFOLD_ERROR_NOT_UTF8,
    table_text = ZENFOLD_ERROR_TABLE_TEXT,
    no_set = ZENFOLD_ERROR_NO_SET,
    set_encoding = ZENFOLD_ERROR_SET_ENCODING,
    invalid_input = ZENFOLD_ERROR_INVALID_INPUT,
    output_full = ZENFOLD_ERROR_OUTPUT_FULL,
    unmappable = ZENFOLD_ERROR_UNMAPPABLE,
};

namespace detail {

class error_category final : public std::error_category {
public:
    const char* name() const noexcept override { return "zenfold"; }
    std::string message(int e) const override { return zenfold_strerror(e); }
    // Out of memory, and the arguments refused, compare equal to their
    // std::errc; the others are the library's own.
    std::error_condition default_error_condition(int e) const noexcept override
    {
        switch (e) {
        case ZENFOLD_ERROR_MEMORY:
            return std::make_error_condition(std::errc::not_enough_memory);
        case ZENFOLD_ERROR_ARGUMENT:
        case ZENFOLD_ERROR_ENCODING:
            return std::make_error_condition(std::errc::invalid_argument);
        }
        return {e, *this};
    }
};

} // namespace detail

// The category of the library's errors, named "zenfold".
[[nodiscard]] inline const std::error_category& category() noexcept
{
    static const detail::error_category c;
    return c;
}

[[nodiscard]] inline std::error_code make_error_code(error e) noexcept { return {static_cast<int>(e), category()}; }

namespace detail {

// The result of a C call: empty for ZENFOLD_OK.
[[nodiscard]] inline std::error_code code(int e) noexcept
{
    return e == ZENFOLD_OK ? std::error_code() : std::error_code(e, category());
}

} // namespace detail

} // namespace zenfold

template <> struct std::is_error_code_enum<zenfold::error> : std::true_type {};
