// libzenfold for C++: a converter, input in pieces split anywhere, its
// output to a callable, a string or the caller's buffer. Included by <zenfold/zenfold.hpp>.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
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

// Asks for huge pages under the large room of a result, before its first
// writes: they fault in 2 MiB at a time rather than 4 KiB, where the
// system allows it.
inline void prefer_huge_pages([[maybe_unused]] char* p, [[maybe_unused]] std::size_t n) noexcept
{
#if defined(MADV_HUGEPAGE)
    const std::uintptr_t huge = std::uintptr_t{2} << 20;
    std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
    std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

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
    // What was found of characters the output encoding cannot hold (with
    // options::to): how many, and the first: its code point, line and
    // column in the converted text; all 0 for none.
    struct unmappable_found {
        unsigned long long count = 0;
        unsigned long code_point = 0;
        unsigned long long line = 0;
        unsigned long long column = 0;
    };
    [[nodiscard]] unmappable_found unmappable() const noexcept
    {
        unmappable_found f;
        if (c_)
            (void)zenfold_converter_unmappable(c_.get(), &f.count, &f.code_point, &f.line, &f.column);
        return f;
    }
    [[nodiscard]] invalid_found invalid() const noexcept
    {
        invalid_found f;
        if (c_)
            (void)zenfold_converter_invalid(c_.get(), &f.count, &f.first_offset, &f.first_line);
        return f;
    }
    // From the front of in into the front of out, as zenfold_convert_buffer:
    // each is left as what remains of it. last: whether the input ends with
    // in. error::output_full when out ran out first: call again with more
    // room and what is left of in (output already taken is written first).
    // Not to be mixed with convert and finish within one input.
    [[nodiscard]] std::error_code convert_into(std::string_view& in, std::span<char>& out, bool last) noexcept
    {
        const char* from = in.data();
        std::size_t from_left = in.size();
        char* to = out.data();
        std::size_t room = out.size();
        int e = zenfold_convert_buffer(c_.get(), &from, &from_left, &to, &room, last);
        in = std::string_view(from, from_left);
        out = std::span<char>(to, room);
        return detail::code(e);
    }
    // The length of the output of the whole input into n, as a new input
    // (the converter is reset before and after); with an error (such as
    // error::invalid_input), that of the output before it.
    [[nodiscard]] std::error_code measure(std::string_view input, std::size_t& n) noexcept
    {
        n = 0;
        return detail::code(zenfold_convert_measure(c_.get(), input.data(), input.size(), &n));
    }
    // A whole input, after reset: its output appended to out, which grows
    // once, to the length measured first. With an error, out holds the
    // output before it.
    [[nodiscard]] std::error_code convert_all(std::string_view input, std::string& out) noexcept
    {
        std::size_t n = 0;
        std::error_code e = measure(input, n);
        if (e && e != error::invalid_input)
            return e;
        try {
            out.reserve(out.size() + n); // appended to without growing again, nothing written twice
        } catch (...) { // std::bad_alloc, or std::length_error past max_size()
            return error::memory;
        }
        detail::prefer_huge_pages(out.data() + out.size(), n);
        e = convert(input, out);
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
