// A str converted in place of its code units. The text is never copied
// into another form: the result's storage is made first and the library
// writes its code units there. A set that never makes a character two
// writes in one step into storage as long as the text and as wide as the
// text and the set's replacements together, which is then cut to the
// length written (or, where the result turns out narrower, made again at
// its width: short texts whose wide characters all went); any other set
// has the result measured first (its length and greatest character).
// A large result's storage is asked to be of huge pages, where the system
// has them: its pages are usually new (a block of that size is the C
// library's own mapping at first), and faulting them in 4 KiB at a time
// takes longer than writing them.
#include "module.h"

#include <algorithm>
#include <cstdint>
#if defined(__linux__)
#include <sys/mman.h>
#endif

// Asks for the result's storage in huge pages (2 MiB, as on x86-64 and
// arm64 with 4 KiB pages), those wholly within it, before it is written:
// a fault then brings in 2 MiB rather than 4 KiB. Where the system has
// none, or gives them only when asked and is told never, nothing changes;
// the pages are the result's own and hold nothing yet.
static void advise_huge_pages(PyObject* result)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = 2u << 20;
    auto from = reinterpret_cast<std::uintptr_t>(PyUnicode_DATA(result));
    std::uintptr_t to = from + static_cast<std::uintptr_t>(PyUnicode_GET_LENGTH(result)) * PyUnicode_KIND(result);
    from = (from + huge - 1) & ~(huge - 1);
    to &= ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // advice: a failure changes nothing
#else
    (void)result;
#endif
}

// In one step, for a set that never grows: the result, or null with an
// exception set; *done false (nothing set) where the set may grow.
static PyObject* convert_in_one_step(tables_object* t, PyObject* text, bool release, bool& done)
{
    done = false;
    int grows = 1;
    unsigned long set_most = 0;
    if (zenfold_units_bounds(t->tables, &grows, &set_most) != ZENFOLD_OK || grows)
        return nullptr;
    done = true;
    Py_ssize_t n = PyUnicode_GET_LENGTH(text);
    int width = PyUnicode_KIND(text);
    const void* units = PyUnicode_DATA(text);
    Py_UCS4 most = std::max<Py_UCS4>(PyUnicode_MAX_CHAR_VALUE(text), static_cast<Py_UCS4>(set_most));
    PyObject* result = PyUnicode_New(n, most);
    if (!result)
        return nullptr;
    advise_huge_pages(result);
    std::size_t out_n = 0;
    unsigned long out_max = 0;
    int e = without_gil_if(release, [&] {
        return zenfold_units_convert_into(t->tables, width, units, static_cast<std::size_t>(n),
                                          PyUnicode_KIND(result), PyUnicode_DATA(result), static_cast<std::size_t>(n),
                                          &out_n, &out_max);
    });
    if (e != ZENFOLD_OK) {
        Py_DECREF(result);
        return raise_library_error(e, t->encoding);
    }
    if (out_max < PyUnicode_MAX_CHAR_VALUE(result)) {
        // Narrower than made for: made again, canonical, at its width.
        PyObject* narrow = PyUnicode_FromKindAndData(PyUnicode_KIND(result), PyUnicode_DATA(result),
                                                     static_cast<Py_ssize_t>(out_n));
        Py_DECREF(result);
        return narrow;
    }
    if (out_n < static_cast<std::size_t>(n) && PyUnicode_Resize(&result, static_cast<Py_ssize_t>(out_n)) < 0)
        return nullptr;
    return result;
}

PyObject* convert_str(tables_object* t, PyObject* text)
{
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(text) < 0)
        return nullptr;
#endif
    Py_ssize_t n = PyUnicode_GET_LENGTH(text);
    if (n == 0)
        return PyUnicode_New(0, 0);
    int width = PyUnicode_KIND(text);
    const void* units = PyUnicode_DATA(text);
    bool release = n >= release_gil_from;
    bool done;
    PyObject* one_step = convert_in_one_step(t, text, release, done);
    if (done)
        return one_step;
    std::size_t out_n = 0;
    unsigned long out_max = 0;
    int e = without_gil_if(release, [&] {
        return zenfold_units_measure(t->tables, width, units, static_cast<std::size_t>(n), &out_n, &out_max);
    });
    if (e != ZENFOLD_OK)
        return raise_library_error(e, t->encoding);
    if (out_max > 0x10FFFF || out_n > static_cast<std::size_t>(PY_SSIZE_T_MAX))
        return PyErr_Format(PyExc_SystemError, "zenfold measured a result Python cannot hold");
    PyObject* result = PyUnicode_New(static_cast<Py_ssize_t>(out_n), static_cast<Py_UCS4>(out_max));
    if (!result || out_n == 0)
        return result;
    advise_huge_pages(result);
    int out_width = PyUnicode_KIND(result);
    void* out = PyUnicode_DATA(result);
    e = without_gil_if(release, [&] {
        return zenfold_units_convert(t->tables, width, units, static_cast<std::size_t>(n), out_width, out, out_n);
    });
    if (e != ZENFOLD_OK) {
        Py_DECREF(result);
        return raise_library_error(e, t->encoding);
    }
    return result;
}
