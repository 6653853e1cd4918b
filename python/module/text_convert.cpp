// A str converted in place of its code units: the library measures the
// result (its length and greatest character), the result's storage is made
// for exactly that, and the library writes its code units there. The text
// is never copied into another form.
#include "module.h"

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
