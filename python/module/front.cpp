// zenfold.convert, zenfold.guess and zenfold.codesets, and the way to a
// set's tables: named sets read in UTF-8 are kept here, the rest is asked
// of zenfold._resolve (Python), which finds and keeps sets of every kind.
#include "arguments.h"

namespace {

PyObject* resolve_module = nullptr; // zenfold._resolve, once imported
PyObject* named_utf8 = nullptr;     // set name -> its UTF-8 tables
PyObject* folder_names = nullptr;   // codeset name as given -> encoding folder name
PyObject* utf8_name = nullptr;      // "utf-8"
PyObject* all_name = nullptr;       // "all"

// A dict kept for the module's life, made the first time.
bool have_dict(PyObject*& dict)
{
    return dict || (dict = PyDict_New());
}

} // namespace

// The UTF-8 tables of set (null: "all"), a new reference. A set name's are
// kept: the shipped sets do not change while a program runs.
PyObject* utf8_tables(PyObject* set)
{
    if (!have_dict(named_utf8) || (!utf8_name && !(utf8_name = PyUnicode_InternFromString("utf-8"))) ||
        (!all_name && !(all_name = PyUnicode_InternFromString("all"))))
        return nullptr;
    if (!set)
        set = all_name;
    PyObject* tables = nullptr;
    if (PyUnicode_CheckExact(set) && (tables = PyDict_GetItemWithError(named_utf8, set)))
        return Py_NewRef(tables);
    if (!PyErr_Occurred() && (tables = resolve_tables(set, utf8_name)) && PyUnicode_CheckExact(set)) {
        Py_ssize_t slash = PyUnicode_FindChar(set, '/', 0, PyUnicode_GET_LENGTH(set), 1);
        if (slash == -1 && PyDict_SetItem(named_utf8, set, tables) < 0)
            Py_CLEAR(tables);
    }
    return tables;
}

PyObject* convert_in_encoding(const Py_buffer& data, PyObject* set, PyObject* encoding, const bytes_policy& policy)
{
    PyObject* result = nullptr;
    PyObject* all = nullptr;
    PyObject* folder = encoding_for(encoding, &data);
    if (folder && (set || (set = all = PyUnicode_FromString("all")))) {
        if (PyObject* tables = resolve_tables(set, folder)) {
            result = convert_bytes(reinterpret_cast<tables_object*>(tables), data, policy);
            Py_DECREF(tables);
        }
    }
    Py_XDECREF(all);
    Py_XDECREF(folder);
    return result;
}

PyObject* resolve_function(const char* name)
{
    if (!resolve_module && !(resolve_module = PyImport_ImportModule("zenfold._resolve")))
        return nullptr;
    return PyObject_GetAttrString(resolve_module, name);
}

PyObject* resolve_tables(PyObject* set, PyObject* encoding)
{
    PyObject* find = resolve_function("tables_for");
    if (!find)
        return nullptr;
    PyObject* tables = PyObject_CallFunctionObjArgs(find, set, encoding, nullptr);
    Py_DECREF(find);
    if (tables && !PyObject_TypeCheck(tables, tables_type)) {
        Py_DECREF(tables);
        return PyErr_Format(PyExc_SystemError, "zenfold._resolve.tables_for gave no tables");
    }
    return tables;
}

const char* codeset_name(PyObject* name)
{
    if (!PyUnicode_Check(name)) {
        PyErr_Format(PyExc_TypeError, "an encoding must be a str, not %.100s", Py_TYPE(name)->tp_name);
        return nullptr;
    }
    return PyUnicode_AsUTF8(name);
}

PyObject* encoding_for(PyObject* encoding, const Py_buffer* data)
{
    if (!encoding || encoding == Py_None)
        return PyUnicode_FromString("utf-8");
    if (!PyUnicode_Check(encoding))
        return PyErr_Format(PyExc_TypeError, "encoding must be a str, not %.100s", Py_TYPE(encoding)->tp_name);
    if (data && PyUnicode_CompareWithASCIIString(encoding, "auto") == 0) {
        const char* guessed = without_gil_if(data->len >= release_gil_from, [&] {
            return zenfold_guess(data->buf, static_cast<std::size_t>(data->len));
        });
        if (!guessed)
            return PyErr_Format(PyExc_ValueError, "cannot tell the encoding of the bytes (UTF-8, Shift_JIS or "
                                                  "EUC-JP); name it with encoding=");
        return PyUnicode_FromString(guessed);
    }
    if (!have_dict(folder_names))
        return nullptr;
    if (PyObject* known = PyDict_GetItemWithError(folder_names, encoding))
        return Py_NewRef(known);
    if (PyErr_Occurred())
        return nullptr;
    PyObject* find = resolve_function("encoding_folder");
    if (!find)
        return nullptr;
    PyObject* folder = PyObject_CallOneArg(find, encoding);
    Py_DECREF(find);
    if (folder && PyDict_GET_SIZE(folder_names) < 256 && PyDict_SetItem(folder_names, encoding, folder) < 0)
        Py_CLEAR(folder);
    return folder;
}

namespace {

PyObject* convert(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    static const char* const names[] = {"text", "set", "encoding", "errors", "to"};
    PyObject* values[5];
    if (!parse_arguments("convert", args, nargs, kwnames, names, 5, 2, 1, values))
        return nullptr;
    PyObject* text = values[0];
    PyObject* set = values[1];
    PyObject* encoding = values[2];
    bytes_policy policy;
    if (values[4] && values[4] != Py_None && !(policy.to = codeset_name(values[4])))
        return nullptr;
    if (!read_errors(values[3], policy)) // a str holds no invalid bytes: it has no use for it
        return nullptr;
    if (PyUnicode_Check(text)) {
        if ((encoding && encoding != Py_None) || policy.to)
            return PyErr_Format(PyExc_TypeError, "encoding= is for bytes, and to= too; a str is converted as it is "
                                                 "(encode() writes one in an encoding)");
        PyObject* tables = utf8_tables(set);
        if (!tables)
            return nullptr;
        PyObject* result = convert_str(reinterpret_cast<tables_object*>(tables), text);
        Py_DECREF(tables);
        return result;
    }
    if (!PyObject_CheckBuffer(text))
        return PyErr_Format(PyExc_TypeError, "convert() takes a str, or bytes with encoding=, not %.100s",
                            Py_TYPE(text)->tp_name);
    input_bytes data;
    if (!data.take(text))
        return nullptr;
    return convert_in_encoding(data.view, set, encoding, policy);
}

PyObject* guess(PyObject*, PyObject* data)
{
    input_bytes bytes;
    if (!bytes.take(data))
        return nullptr;
    const Py_buffer& view = bytes.view;
    const char* guessed = without_gil_if(view.len >= release_gil_from, [&] {
        return zenfold_guess(view.buf, static_cast<std::size_t>(view.len));
    });
    if (!guessed)
        Py_RETURN_NONE;
    return PyUnicode_FromString(guessed);
}

PyObject* codesets(PyObject*, PyObject*)
{
    PyObject* list = PyList_New(0);
    for (const char* const* name = zenfold_codesets(); list && *name; ++name) {
        PyObject* item = PyUnicode_FromString(*name);
        if (!item || PyList_Append(list, item) < 0)
            Py_CLEAR(list);
        Py_XDECREF(item);
    }
    return list;
}

} // namespace

PyMethodDef front_methods[] = {
    {"convert", as_method(convert), METH_FASTCALL | METH_KEYWORDS,
     "convert($module, text, set='all', *, encoding=None, errors=None, to=None)\n--\n\n"
     "Converts text by a table set and returns the result.\n\n"
     "text is a str, converted to a str; or bytes (any bytes-like object)\n"
     "in encoding, converted to bytes: a codeset name (\"utf-8\", the\n"
     "default; \"sjis\", \"cp932\", \"euc-jp\", ...; see codesets()), or \"auto\"\n"
     "for the encoding guess() tells, ValueError when it cannot tell. set is\n"
     "a set name (see sets()), a folder (a str with a '/', or a path), or a\n"
     "zenfold.Set. Line ends and every character outside the set are kept\n"
     "as they are. errors says what becomes of bytes that are no text in\n"
     "the encoding: 'pass' writes them as they are; 'strict' raises\n"
     "UnicodeDecodeError at the first (its start is the byte offset);\n"
     "'replace' writes U+FFFD in their place in UTF-8, '?' in other\n"
     "encodings. A str has no such bytes.\n\n"
     "to names the codeset of the output (\"utf-8-bom\": UTF-8 with a byte\n"
     "order mark first): the set converts the text in its encoding, and the\n"
     "result is written in to. Then errors defaults to 'strict', which\n"
     "raises UnicodeEncodeError for a character to cannot hold (its line and\n"
     "column in the reason); 'replace' writes '?' for it, and\n"
     "'xmlcharrefreplace' writes '&#N;'.\n\n"
     "    >>> zenfold.convert(\"ＡＢＣ　カナ\")\n"
     "    'ABC ｶﾅ'\n"
     "    >>> zenfold.convert(\"ｶﾞｯｺｳ\", \"widekana\")\n"
     "    'ガッコウ'\n\n"
     "ValueError for an unknown set or encoding, or definition files that\n"
     "are not text in the encoding; OSError for a folder that cannot be\n"
     "read. A set name's tables are read once; a folder's at each\n"
     "call (a Converter reads them once)."},
    {"guess", guess, METH_O,
     "guess($module, data, /)\n--\n\n"
     "The encoding the bytes are in, as zenfold-with --guess tells it:\n"
     "\"utf-8\", \"cp932\" (Shift_JIS) or \"euc-jp\"; None when the bytes do not\n"
     "tell (a few half-width kana in Shift_JIS are EUC-JP kanji too)."},
    {"codesets", codesets, METH_NOARGS,
     "codesets($module, /)\n--\n\n"
     "The codeset names the library knows, for encoding=. A name is compared\n"
     "without case, '-' and '_' (\"utf8\", \"Shift_JIS\", \"eucJP\")."},
    {nullptr, nullptr, 0, nullptr},
};
