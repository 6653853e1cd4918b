// A str converted with some characters left as they are (ignore=). The
// set is used as it is: the text is cut at each ignored character, the
// pieces between are converted one after another into the result, and
// the ignored characters copied between them. A pair of the set across a
// cut is never joined, and an ignored character never replaced, so the
// result is that of the set built without their entries, with no set
// built for each ignore string.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "helpers.h"

namespace {

// The code points of ignore, sorted and without repeats: on the stack for
// the few a call usually names, in a vector beyond that.
class ignored_set {
public:
    explicit ignored_set(PyObject* ignore)
    {
        Py_ssize_t n = PyUnicode_GET_LENGTH(ignore);
        Py_UCS4* into = few_;
        if (n > few_capacity) {
            many_.resize(static_cast<std::size_t>(n));
            into = many_.data();
        }
        int kind = PyUnicode_KIND(ignore);
        const void* data = PyUnicode_DATA(ignore);
        for (Py_ssize_t i = 0; i < n; ++i)
            into[i] = PyUnicode_READ(kind, data, i);
        std::sort(into, into + n);
        begin_ = into;
        end_ = std::unique(into, into + n);
        low_ = n ? begin_[0] : 1;
        high_ = n ? end_[-1] : 0;
    }
    ignored_set(const ignored_set&) = delete;
    ignored_set& operator=(const ignored_set&) = delete;

    bool has(Py_UCS4 c) const { return c >= low_ && c <= high_ && std::binary_search(begin_, end_, c); }

private:
    static constexpr Py_ssize_t few_capacity = 32;
    Py_UCS4 few_[few_capacity];
    std::vector<Py_UCS4> many_;
    const Py_UCS4* begin_ = nullptr;
    const Py_UCS4* end_ = nullptr;
    Py_UCS4 low_ = 1, high_ = 0;
};

// The index of the first ignored unit at or after from, or n.
template <typename Unit> std::size_t next_ignored(const Unit* units, std::size_t from, std::size_t n, const ignored_set& s)
{
    while (from < n && !s.has(units[from]))
        ++from;
    return from;
}

std::size_t next_ignored(int width, const void* units, std::size_t from, std::size_t n, const ignored_set& s)
{
    switch (width) {
    case 1: return next_ignored(static_cast<const Py_UCS1*>(units), from, n, s);
    case 2: return next_ignored(static_cast<const Py_UCS2*>(units), from, n, s);
    default: return next_ignored(static_cast<const Py_UCS4*>(units), from, n, s);
    }
}

// The text and where it is cut: each piece between ignored characters is
// handed to a function, and each ignored character to another.
struct cut_text {
    const zenfold_tables* tables;
    int width;
    const char* units;
    std::size_t n;
    const ignored_set& ignored;

    template <typename Piece, typename Kept> int each(Piece piece, Kept kept) const
    {
        std::size_t at = 0;
        while (at < n) {
            std::size_t cut = next_ignored(width, units, at, n, ignored);
            if (cut > at)
                if (int e = piece(units + at * static_cast<std::size_t>(width), cut - at); e != ZENFOLD_OK)
                    return e;
            if (cut < n)
                kept(PyUnicode_READ(width, units, cut));
            at = cut + 1;
        }
        return ZENFOLD_OK;
    }
};

// The result's length and greatest code point.
int measure(const cut_text& text, std::size_t& length, Py_UCS4& most)
{
    return text.each(
        [&](const char* piece, std::size_t n) {
            std::size_t piece_n = 0;
            unsigned long piece_most = 0;
            int e = zenfold_units_measure(text.tables, text.width, piece, n, &piece_n, &piece_most);
            length += piece_n;
            most = std::max(most, static_cast<Py_UCS4>(piece_most));
            return e;
        },
        [&](Py_UCS4 c) {
            ++length;
            most = std::max(most, c);
        });
}

// Writes the result into the str made for it, `room` units.
int write(const cut_text& text, PyObject* result, std::size_t room)
{
    int out_width = PyUnicode_KIND(result);
    auto* out = static_cast<char*>(PyUnicode_DATA(result));
    std::size_t at = 0;
    int e = text.each(
        [&](const char* piece, std::size_t n) {
            std::size_t written = 0;
            unsigned long piece_most = 0;
            int r = zenfold_units_convert_into(text.tables, text.width, piece, n, out_width,
                                               out + at * static_cast<std::size_t>(out_width), room - at, &written,
                                               &piece_most);
            at += written;
            return r;
        },
        [&](Py_UCS4 c) {
            if (at < room)
                PyUnicode_WRITE(out_width, out, at, c);
            ++at;
        });
    return e == ZENFOLD_OK && at != room ? ZENFOLD_ERROR_ARGUMENT : e;
}

} // namespace

PyObject* convert_str_ignoring(tables_object* t, PyObject* text, PyObject* ignore)
{
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(text) < 0 || PyUnicode_READY(ignore) < 0)
        return nullptr;
#endif
    ignored_set ignored(ignore);
    auto n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
    cut_text cut{t->tables, PyUnicode_KIND(text), static_cast<const char*>(PyUnicode_DATA(text)), n, ignored};
    bool release = n >= static_cast<std::size_t>(release_gil_from);
    if (without_gil_if(release, [&] { return next_ignored(cut.width, cut.units, 0, n, ignored); }) == n)
        return convert_str(t, text); // nothing to leave: the set's own way
    std::size_t length = 0;
    Py_UCS4 most = 0;
    int e = without_gil_if(release, [&] { return measure(cut, length, most); });
    if (e != ZENFOLD_OK)
        return raise_library_error(e, t->encoding);
    if (length > static_cast<std::size_t>(PY_SSIZE_T_MAX))
        return PyErr_Format(PyExc_SystemError, "zenfold measured a result Python cannot hold");
    PyObject* result = PyUnicode_New(static_cast<Py_ssize_t>(length), most);
    if (!result)
        return nullptr;
    e = without_gil_if(release, [&] { return write(cut, result, length); });
    if (e != ZENFOLD_OK) {
        Py_DECREF(result);
        return raise_library_error(e, t->encoding);
    }
    return result;
}
