// libzenfold for C++: a converter, input in pieces split anywhere, its
// output to a callable or a string. Included by <zenfold/zenfold.hpp>.
#pragma once

#include <cerrno>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "error.hpp"
#include "table_set.hpp"
#include "zenfold.h"

namespace zenfold {

namespace detail {

// The C sink over a callable: what it returns, or for an exception out of
// it ENOMEM (std::bad_alloc) or ECANCELED, so that none crosses the C
// interface; a thread's cancellation, which unwinds as an exception, goes
// on. (Its handler binds a reference to no object, which UBSan would take
// for a fault.)
template <typename Sink>
#if defined(__GLIBCXX__)
__attribute__((no_sanitize("null")))
#endif
int call_sink(void* context, const unsigned char* bytes, std::size_t n)
{
    try {
        return static_cast<int>(std::invoke(*static_cast<Sink*>(context), bytes, n));
    }
#if defined(__GLIBCXX__)
    catch (abi::__forced_unwind&) {
        throw;
    }
#endif
    catch (const std::bad_alloc&) {
        return ENOMEM;
    } catch (...) {
        return ECANCELED;
    }
}

// Appends to a string, telling a string that cannot grow from a failed write.
struct string_sink {
    std::string& out;
    bool out_of_memory = false;

    int operator()(const unsigned char* bytes, std::size_t n) noexcept
    {
        try {
            out.append(reinterpret_cast<const char*>(bytes), n);
            return 0;
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
            return ENOMEM;
        }
    }
};

struct free_converter {
    void operator()(zenfold_converter* c) const noexcept { zenfold_converter_free(c); }
};

} // namespace detail

// A callable that takes each piece of output, (const unsigned char*,
// std::size_t), and returns 0 or an errno value.
template <typename Sink>
concept sink = std::is_invocable_r_v<int, Sink&, const unsigned char*, std::size_t>;

// Converts one input at a time by a set, in pieces split anywhere. It can
// be moved, not copied; it keeps its set.
class converter {
public:
    converter() noexcept = default;

    // Line ends and kernel from o (its encoding and table lines are the set's).
    [[nodiscard]] static std::error_code make(const table_set& set, const options& o, converter& out) noexcept
    {
        zenfold_options c = detail::c_options(o);
        zenfold_converter* made = nullptr;
        int e = zenfold_converter_new_with(set.handle(), &c, &made);
        if (e == ZENFOLD_OK)
            out.c_.reset(made);
        return detail::code(e);
    }

    // The next piece, what is ready given to `to`: a sink that returns an
    // errno value or throws has failed, error::write (errno its value, or
    // ENOMEM for std::bad_alloc, else ECANCELED), and the converter refuses
    // more input until reset.
    template <sink Sink> [[nodiscard]] std::error_code convert(std::string_view piece, Sink&& to)
    {
        return detail::code(zenfold_convert(c_.get(), piece.data(), piece.size(), call<Sink>, context(to)));
    }
    template <sink Sink> [[nodiscard]] std::error_code finish(Sink&& to)
    {
        return detail::code(zenfold_finish(c_.get(), call<Sink>, context(to)));
    }
    // The same, appending the output to out (out failing to grow is
    // error::memory).
    [[nodiscard]] std::error_code convert(std::string_view piece, std::string& out) noexcept
    {
        detail::string_sink s{out};
        return appended(s, convert(piece, s));
    }
    [[nodiscard]] std::error_code finish(std::string& out) noexcept
    {
        detail::string_sink s{out};
        return appended(s, finish(s));
    }
    // A new input from the start, whatever the last one left.
    void reset() noexcept { zenfold_reset(c_.get()); }

    // What was found of invalid input since the input began, under
    // invalid::stop or invalid::replace (invalid::pass does not look): how
    // many sequences, and where the first began (its byte offset in the
    // input, and its line, 1 for the first); all 0 for none.
    struct invalid_found {
        unsigned long long count = 0;
        unsigned long long first_offset = 0;
        unsigned long long first_line = 0;
    };
    [[nodiscard]] invalid_found invalid() const noexcept
    {
        invalid_found f;
        if (c_)
            (void)zenfold_converter_invalid(c_.get(), &f.count, &f.first_offset, &f.first_line);
        return f;
    }
    // A whole input, after reset: its output appended to out.
    [[nodiscard]] std::error_code convert_all(std::string_view input, std::string& out) noexcept
    {
        reset();
        std::error_code e = convert(input, out);
        return e ? e : finish(out);
    }

    // The C interface's converter, or null; the converter keeps it.
    [[nodiscard]] zenfold_converter* handle() const noexcept { return c_.get(); }

private:
    template <typename Sink> static constexpr zenfold_sink call = &detail::call_sink<std::remove_reference_t<Sink>>;

    template <typename Sink> static void* context(Sink& to) noexcept
    {
        return const_cast<std::remove_const_t<Sink>*>(std::addressof(to));
    }

    static std::error_code appended(const detail::string_sink& s, std::error_code e) noexcept
    {
        return s.out_of_memory ? make_error_code(error::memory) : e;
    }

    std::unique_ptr<zenfold_converter, detail::free_converter> c_;
};

} // namespace zenfold
