// A str converted in place of its code units. The text is never copied
// into another form: the result's storage is made first and the library
// writes its code units there, in one step, into storage as wide as the
// text and the set's replacements together and as long as the text (a set
// that never makes a character two) or as the library's room for it (the
// text's length and its units that may grow, counted in one look at each,
// a small part of measuring the result), which is then cut to the length
// written (or, where the result turns out narrower, made again at its
// width: short texts whose wide characters all went). Cutting it gives
// back the storage's end: pages never touched, where it is large.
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

// The room that holds the result: the text's length, where the set never
// grows; else that and one for each unit that may grow, counted (one look
// at each unit). And the least of 0x7F, 0xFF, 0xFFFF and 0x10FFFF that
// holds what the set writes. False with an exception set on an error.
static bool room_for(tables_object* t, PyObject* text, bool release, std::size_t& room, unsigned long& set_most)
{
    int grows = 1;
    int e = zenfold_units_bounds(t->tables, &grows, &set_most);
    room = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
    if (e == ZENFOLD_OK && grows) {
        e = without_gil_if(release, [&] {
            return zenfold_units_room(t->tables, PyUnicode_KIND(text), PyUnicode_DATA(text), room, &room);
        });
    }
    if (e != ZENFOLD_OK) {
        raise_library_error(e, t->encoding);
        return false;
    }
    if (room > static_cast<std::size_t>(PY_SSIZE_T_MAX)) {
        PyErr_SetString(PyExc_MemoryError, "zenfold: a result too long for a str");
        return false;
    }
    return true;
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
    bool release = n >= release_gil_from;
    std::size_t room = 0;
    unsigned long set_most = 0;
    if (!room_for(t, text, release, room, set_most))
        return nullptr;
    Py_UCS4 most = std::max<Py_UCS4>(PyUnicode_MAX_CHAR_VALUE(text), static_cast<Py_UCS4>(set_most));
    PyObject* result = PyUnicode_New(static_cast<Py_ssize_t>(room), most);
    if (!result)
        return nullptr;
    advise_huge_pages(result);
    std::size_t out_n = 0;
    unsigned long out_max = 0;
    int e = without_gil_if(release, [&] {
        return zenfold_units_convert_into(t->tables, PyUnicode_KIND(text), PyUnicode_DATA(text),
                                          static_cast<std::size_t>(n), PyUnicode_KIND(result),
                                          PyUnicode_DATA(result), room, &out_n, &out_max);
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
    if (out_n < room && PyUnicode_Resize(&result, static_cast<Py_ssize_t>(out_n)) < 0)
        return nullptr;
    return result;
}
