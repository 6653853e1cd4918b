// Bytes through a converter: the output gathered in a buffer of our own
// (filled where the GIL may be released), then handed over as bytes.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "module.h"

bool input_bytes::take(PyObject* object)
{
    if (PyObject_GetBuffer(object, &view, PyBUF_SIMPLE) == 0)
        return true;
    if (!PyObject_CheckBuffer(object) || !PyErr_ExceptionMatches(PyExc_BufferError))
        return false;
    // A view with strides (memoryview(b)[::2]): its bytes in order, copied.
    PyErr_Clear();
    copy = PyBytes_FromObject(object);
    return copy && PyObject_GetBuffer(copy, &view, PyBUF_SIMPLE) == 0;
}

int append_output(void* buffer, const unsigned char* bytes, std::size_t n)
{
    auto* out = static_cast<output_buffer*>(buffer);
    if (out->capacity - out->size < n) {
        std::size_t capacity = std::max({out->capacity * 2, out->size + n, std::size_t{4096}});
        auto* grown = static_cast<char*>(std::realloc(out->bytes, capacity));
        if (!grown)
            return ENOMEM;
        out->bytes = grown;
        out->capacity = capacity;
    }
    std::memcpy(out->bytes + out->size, bytes, n);
    out->size += n;
    return 0;
}

PyObject* take_output(output_buffer& out)
{
    PyObject* bytes = PyBytes_FromStringAndSize(out.bytes ? out.bytes : "", static_cast<Py_ssize_t>(out.size));
    std::free(out.bytes);
    out = output_buffer{};
    return bytes;
}

int invalid_policy(PyObject* errors)
{
    static const char* const names[] = {"pass", "strict", "replace"};
    static const int policies[] = {ZENFOLD_INVALID_PASS, ZENFOLD_INVALID_STOP, ZENFOLD_INVALID_REPLACE};
    if (!errors || errors == Py_None)
        return ZENFOLD_INVALID_PASS;
    for (int i = 0; i < 3 && PyUnicode_Check(errors); ++i)
        if (PyUnicode_CompareWithASCIIString(errors, names[i]) == 0)
            return policies[i];
    PyErr_Format(PyExc_ValueError, "errors must be 'strict', 'replace' or 'pass', not %R", errors);
    return -1;
}

PyObject* raise_invalid_input(zenfold_converter* c, PyObject* encoding_name, const Py_buffer& data,
                              unsigned long long before)
{
    unsigned long long offset = 0;
    zenfold_converter_invalid(c, nullptr, &offset, nullptr);
    const char* encoding = PyUnicode_AsUTF8(encoding_name);
    if (!encoding)
        return nullptr;
    auto start = static_cast<Py_ssize_t>(offset > before ? offset - before : 0);
    PyObject* error = PyObject_CallFunction(PyExc_UnicodeDecodeError, "sy#nns", encoding,
                                            static_cast<const char*>(data.buf), data.len, start, start + 1,
                                            "invalid input, no text in the encoding");
    if (error) {
        PyErr_SetObject(PyExc_UnicodeDecodeError, error);
        Py_DECREF(error);
    }
    return nullptr;
}

// A converter of the tables under the policy: the one kept for pass, taken
// while in use, else a new one.
static int take_converter(tables_object* t, int invalid, zenfold_converter** c)
{
    if (invalid == ZENFOLD_INVALID_PASS && t->idle) {
        *c = t->idle;
        t->idle = nullptr;
        zenfold_reset(*c);
        return ZENFOLD_OK;
    }
    zenfold_options o = ZENFOLD_OPTIONS_INIT;
    o.invalid = invalid;
    return zenfold_converter_new_with(t->tables, &o, c);
}

PyObject* convert_bytes(tables_object* t, const Py_buffer& data, int invalid)
{
    // A converter is worth keeping: making one prepares its scan tables.
    // The one kept is taken while it is in use, so that a second thread
    // converting by the same tables meanwhile makes its own.
    zenfold_converter* c = nullptr;
    int e = take_converter(t, invalid, &c);
    if (e != ZENFOLD_OK)
        return raise_library_error(e, t->encoding);
    output_buffer out;
    e = without_gil_if(data.len >= release_gil_from, [&] {
        int r = zenfold_convert(c, data.buf, static_cast<std::size_t>(data.len), append_output, &out);
        return r == ZENFOLD_OK ? zenfold_finish(c, append_output, &out) : r;
    });
    PyObject* result = e == ZENFOLD_ERROR_INVALID_INPUT ? raise_invalid_input(c, t->encoding, data, 0)
                       : e != ZENFOLD_OK          ? raise_library_error(e, t->encoding)
                                                  : take_output(out);
    if (result == nullptr)
        std::free(out.bytes);
    if (invalid != ZENFOLD_INVALID_PASS || t->idle)
        zenfold_converter_free(c);
    else
        t->idle = c;
    return result;
}
