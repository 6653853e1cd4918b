// Bytes through a converter: the output gathered in a buffer of our own
// (filled where the GIL may be released), then handed over as bytes.
#include <algorithm>
#include <cstdio>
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

bool read_errors(PyObject* errors, bytes_policy& p)
{
    bool transcoding = p.to != nullptr;
    if (!errors || errors == Py_None) {
        p.invalid = transcoding ? ZENFOLD_INVALID_STOP : ZENFOLD_INVALID_PASS;
        return true;
    }
    if (transcoding && PyUnicode_Check(errors) && PyUnicode_CompareWithASCIIString(errors, "xmlcharrefreplace") == 0) {
        p.invalid = ZENFOLD_INVALID_STOP;
        p.unmappable = ZENFOLD_UNMAPPABLE_HTML;
        return true;
    }
    if ((p.invalid = invalid_policy(errors)) < 0)
        return false;
    p.unmappable = p.invalid == ZENFOLD_INVALID_REPLACE ? ZENFOLD_UNMAPPABLE_REPLACE : ZENFOLD_UNMAPPABLE_STOP;
    return true;
}

// UnicodeEncodeError for the character that the output codeset cannot hold.
static PyObject* raise_unmappable(zenfold_converter* c, const char* to)
{
    unsigned long long line = 0, column = 0;
    unsigned long code_point = 0;
    zenfold_converter_unmappable(c, nullptr, &code_point, &line, &column);
    PyObject* character = PyUnicode_FromOrdinal(static_cast<int>(code_point));
    char text[160];
    std::snprintf(text, sizeof text, "line %llu, column %llu: U+%04lX has no code in %s", line, column, code_point,
                  to);
    PyObject* reason = PyUnicode_FromString(text);
    PyObject* error = character && reason ? PyObject_CallFunction(PyExc_UnicodeEncodeError, "sOnnO", to, character,
                                                                  Py_ssize_t{0}, Py_ssize_t{1}, reason)
                                          : nullptr;
    if (error) {
        PyErr_SetObject(PyExc_UnicodeEncodeError, error);
        Py_DECREF(error);
    }
    Py_XDECREF(character);
    Py_XDECREF(reason);
    return nullptr;
}

// A converter of the tables under the policy: the one kept for pass in the
// set's own codeset, taken while in use, else a new one.
static int take_converter(tables_object* t, const bytes_policy& p, zenfold_converter** c)
{
    if (p.invalid == ZENFOLD_INVALID_PASS && !p.to && t->idle) {
        *c = t->idle;
        t->idle = nullptr;
        zenfold_reset(*c);
        return ZENFOLD_OK;
    }
    zenfold_options o = ZENFOLD_OPTIONS_INIT;
    o.invalid = p.invalid;
    o.to = p.to;
    o.unmappable = p.unmappable;
    return zenfold_converter_new_with(t->tables, &o, c);
}

PyObject* convert_bytes(tables_object* t, const Py_buffer& data, const bytes_policy& policy)
{
    // A converter is worth keeping: making one prepares its scan tables.
    // The one kept is taken while it is in use, so that a second thread
    // converting by the same tables meanwhile makes its own.
    zenfold_converter* c = nullptr;
    int e = take_converter(t, policy, &c);
    if (e == ZENFOLD_ERROR_ENCODING && policy.to)
        return PyErr_Format(PyExc_ValueError, "cannot write the encoding \"%s\"", policy.to);
    if (e != ZENFOLD_OK)
        return raise_library_error(e, t->encoding);
    output_buffer out;
    e = without_gil_if(data.len >= release_gil_from, [&] {
        int r = zenfold_convert(c, data.buf, static_cast<std::size_t>(data.len), append_output, &out);
        return r == ZENFOLD_OK ? zenfold_finish(c, append_output, &out) : r;
    });
    PyObject* result = e == ZENFOLD_ERROR_INVALID_INPUT ? raise_invalid_input(c, t->encoding, data, 0)
                       : e == ZENFOLD_ERROR_UNMAPPABLE  ? raise_unmappable(c, policy.to)
                       : e != ZENFOLD_OK                ? raise_library_error(e, t->encoding)
                                                        : take_output(out);
    if (result == nullptr)
        std::free(out.bytes);
    if (policy.invalid != ZENFOLD_INVALID_PASS || policy.to || t->idle)
        zenfold_converter_free(c);
    else
        t->idle = c;
    return result;
}
