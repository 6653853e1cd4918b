// decode() and encode(): bytes in any encoding to a str, and a str to bytes
// in any encoding, converted by a set on the way in one pass.
#include "arguments.h"
#include "module.h"

namespace {

// The output of data (bytes in encoding, "auto" guessed) by set, in UTF-8.
PyObject* converted_utf8(PyObject* data, PyObject* set, PyObject* encoding, PyObject* errors)
{
    input_bytes bytes;
    if (!bytes.take(data))
        return nullptr;
    bytes_policy policy;
    policy.to = "UTF-8";
    if (!read_errors(errors, policy))
        return nullptr;
    PyObject* automatic = nullptr;
    if (!encoding || encoding == Py_None)
        encoding = automatic = PyUnicode_FromString("auto");
    PyObject* result = encoding ? convert_in_encoding(bytes.view, set, encoding, policy) : nullptr;
    Py_XDECREF(automatic);
    return result;
}

PyObject* decode(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    static const char* const names[] = {"data", "set", "encoding", "errors"};
    PyObject* values[4];
    if (!parse_arguments("decode", args, nargs, kwnames, names, 4, 2, 1, values))
        return nullptr;
    PyObject* utf8 = converted_utf8(values[0], values[1], values[2], values[3]);
    if (!utf8)
        return nullptr;
    PyObject* text = PyUnicode_DecodeUTF8(PyBytes_AS_STRING(utf8), PyBytes_GET_SIZE(utf8), "strict");
    Py_DECREF(utf8);
    return text;
}

PyObject* encode(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    static const char* const names[] = {"text", "set", "to", "errors"};
    PyObject* values[4];
    if (!parse_arguments("encode", args, nargs, kwnames, names, 4, 2, 1, values))
        return nullptr;
    PyObject* text = values[0];
    if (!PyUnicode_Check(text))
        return PyErr_Format(PyExc_TypeError, "encode() takes a str, not %.100s", Py_TYPE(text)->tp_name);
    bytes_policy policy;
    policy.to = values[2] && values[2] != Py_None ? codeset_name(values[2]) : "UTF-8";
    if (!policy.to || !read_errors(values[3], policy))
        return nullptr;
    Py_ssize_t n = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(text, &n);
    if (!utf8)
        return nullptr;
    PyObject* tables = utf8_tables(values[1]);
    if (!tables)
        return nullptr;
    Py_buffer view{};
    view.buf = const_cast<char*>(utf8);
    view.len = n;
    PyObject* result = convert_bytes(reinterpret_cast<tables_object*>(tables), view, policy);
    Py_DECREF(tables);
    return result;
}

} // namespace

PyMethodDef encoding_methods[] = {
    {"decode", as_method(decode), METH_FASTCALL | METH_KEYWORDS,
     "decode($module, data, set='all', *, encoding='auto', errors='strict')\n--\n\n"
     "Converts bytes in any encoding the library knows by a set and returns\n"
     "the result as a str, in one pass. encoding names the bytes' codeset,\n"
     "or 'auto' (the default) for the one guess() tells. errors: 'strict'\n"
     "raises UnicodeDecodeError at bytes that are no text in the encoding,\n"
     "'replace' reads each as U+FFFD.\n\n"
     "    >>> zenfold.decode(\"ＡＢＣ　カナ\".encode(\"cp932\"))\n"
     "    'ABC ｶﾅ'"},
    {"encode", as_method(encode), METH_FASTCALL | METH_KEYWORDS,
     "encode($module, text, set='all', *, to='utf-8', errors='strict')\n--\n\n"
     "Converts a str by a set and returns it as bytes in the codeset to\n"
     "(\"utf-8-bom\": UTF-8 with a byte order mark first), in one pass.\n"
     "errors: 'strict' raises UnicodeEncodeError for a character to cannot\n"
     "hold, with its line and column; 'replace' writes '?' for it,\n"
     "'xmlcharrefreplace' '&#N;'.\n\n"
     "    >>> zenfold.encode(\"ＡＢＣ　カナ\", to=\"cp932\")\n"
     "    b'ABC \\xb6\\xc5'"},
    {nullptr, nullptr, 0, nullptr},
};
