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

PyObject* convert_bytes(tables_object* t, const Py_buffer& data)
{
    // A converter is worth keeping: making one prepares its scan tables.
    // The one kept is taken while it is in use, so that a second thread
    // converting by the same tables meanwhile makes its own.
    zenfold_converter* c = t->idle;
    t->idle = nullptr;
    int e = ZENFOLD_OK;
    if (c)
        zenfold_reset(c);
    else
        e = zenfold_converter_new(t->tables, ZENFOLD_KEEP_LINE_ENDS, nullptr, &c);
    if (e != ZENFOLD_OK)
        return raise_library_error(e, t->encoding);
    output_buffer out;
    e = without_gil_if(data.len >= release_gil_from, [&] {
        int r = zenfold_convert(c, data.buf, static_cast<std::size_t>(data.len), append_output, &out);
        return r == ZENFOLD_OK ? zenfold_finish(c, append_output, &out) : r;
    });
    if (t->idle)
        zenfold_converter_free(c);
    else
        t->idle = c;
    if (e != ZENFOLD_OK) {
        std::free(out.bytes);
        return raise_library_error(e, t->encoding);
    }
    return take_output(out);
}
