// zenfold._zenfold.Tables: a table set loaded in one encoding, from a
// folder or from the two files' bytes; and the library's errors as Python's.
#include <cerrno>
#include <cstring>

#include "module.h"

PyObject* raise_library_error(int error, PyObject* what)
{
    const char* message = zenfold_strerror(error);
    switch (error) {
    case ZENFOLD_ERROR_TABLES: {
        int number = errno;
        PyObject* text = PyUnicode_FromFormat("%s: %s", message, std::strerror(number));
        if (text) {
            // OSError(errno, text, filename) is the subclass errno calls for.
            PyObject* e = PyObject_CallFunction(PyExc_OSError, "iOO", number, text, what ? what : Py_None);
            if (e) {
                PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(e)), e);
                Py_DECREF(e);
            }
            Py_DECREF(text);
        }
        return nullptr;
    }
    case ZENFOLD_ERROR_ENCODING:
        if (what)
            return PyErr_Format(PyExc_ValueError, "%s \"%U\"", message, what);
        return PyErr_Format(PyExc_ValueError, "%s", message);
    case ZENFOLD_ERROR_TABLE_TEXT: // what is the library's message, naming the file and line
        if (what)
            return PyErr_Format(PyExc_ValueError, "%s: %U", message, what);
        return PyErr_Format(PyExc_ValueError, "%s", message);
    case ZENFOLD_ERROR_MEMORY:
    case ZENFOLD_ERROR_WRITE: // the only sinks here fail for want of memory
        return PyErr_NoMemory();
    case ZENFOLD_ERROR_FINISHED:
        return PyErr_Format(PyExc_RuntimeError, "%s", message);
    default:
        return PyErr_Format(PyExc_ValueError, "%s", message);
    }
}

PyObject* wrap_tables(zenfold_tables* tables, const char* encoding)
{
    auto* self = PyObject_New(tables_object, tables_type);
    if (!self) {
        zenfold_tables_free(tables);
        return nullptr;
    }
    self->tables = tables;
    self->idle = nullptr;
    self->encoding = PyUnicode_FromString(encoding);
    if (!self->encoding) {
        Py_DECREF(self);
        return nullptr;
    }
    return reinterpret_cast<PyObject*>(self);
}

static void tables_dealloc(PyObject* op)
{
    auto* self = reinterpret_cast<tables_object*>(op);
    zenfold_converter_free(self->idle);
    zenfold_tables_free(self->tables);
    Py_XDECREF(self->encoding);
    PyTypeObject* type = Py_TYPE(op);
    PyObject_Free(op);
    Py_DECREF(type);
}

static PyObject* tables_repr(PyObject* op)
{
    return PyUnicode_FromFormat("<zenfold tables in %U>", reinterpret_cast<tables_object*>(op)->encoding);
}

static PyObject* tables_get_encoding(PyObject* op, void*)
{
    return Py_NewRef(reinterpret_cast<tables_object*>(op)->encoding);
}

static PyGetSetDef tables_getset[] = {
    {"encoding", tables_get_encoding, nullptr, "The codeset the tables were read in.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject* tables_type = nullptr;

static PyType_Slot tables_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(tables_dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(tables_repr)},
    {Py_tp_getset, tables_getset},
    {Py_tp_doc, const_cast<char*>("A table set loaded in one encoding; made by zenfold's set lookup, never by hand.")},
    {0, nullptr},
};

PyType_Spec tables_spec = {"zenfold._zenfold.Tables", sizeof(tables_object), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, tables_slots};

// The error of a set the library refused, told as Python's; what is the
// folder or codeset the caller gave, and the library's own message says
// where definition files are not text in their encoding.
static PyObject* refused(int e, PyObject* what, const char* told)
{
    if (e != ZENFOLD_ERROR_TABLE_TEXT)
        return raise_library_error(e, what);
    PyObject* text = PyUnicode_DecodeFSDefault(told);
    if (!text)
        return nullptr;
    raise_library_error(e, text);
    Py_DECREF(text);
    return nullptr;
}

// Room for the library's message of a refused set: a path and a place.
constexpr std::size_t message_room = 4096 + 160;

// _load(folder, codeset): the set in folder (zenkaku.def and hankaku.def,
// three table lines), read in codeset.
static PyObject* load(PyObject*, PyObject* const* args, Py_ssize_t n)
{
    PyObject* folder = nullptr;
    const char* codeset = nullptr;
    if (n != 2 || !PyUnicode_FSConverter(args[0], &folder) || !(codeset = PyUnicode_AsUTF8(args[1]))) {
        Py_XDECREF(folder);
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_TypeError, "_load(folder, codeset)");
        return nullptr;
    }
    zenfold_tables* tables = nullptr;
    char told[message_room];
    int e;
    Py_BEGIN_ALLOW_THREADS
    e = zenfold_tables_load_explained(PyBytes_AS_STRING(folder), codeset, ZENFOLD_DEFAULT_TABLE_LINES, &tables, told,
                                      sizeof told);
    Py_END_ALLOW_THREADS
    Py_DECREF(folder);
    if (e != ZENFOLD_OK)
        return refused(e, e == ZENFOLD_ERROR_ENCODING ? args[1] : args[0], told);
    return wrap_tables(tables, codeset);
}

// _from_bytes(zenkaku, hankaku, codeset): the set of the two files' bytes.
static PyObject* from_bytes(PyObject*, PyObject* const* args, Py_ssize_t n)
{
    const char* codeset = nullptr;
    if (n != 3 || !PyBytes_Check(args[0]) || !PyBytes_Check(args[1]) || !(codeset = PyUnicode_AsUTF8(args[2]))) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_TypeError, "_from_bytes(zenkaku: bytes, hankaku: bytes, codeset: str)");
        return nullptr;
    }
    zenfold_tables* tables = nullptr;
    char told[message_room];
    int e = zenfold_tables_from_bytes_explained(PyBytes_AS_STRING(args[0]), PyBytes_GET_SIZE(args[0]),
                                                PyBytes_AS_STRING(args[1]), PyBytes_GET_SIZE(args[1]), codeset,
                                                ZENFOLD_DEFAULT_TABLE_LINES, &tables, told, sizeof told);
    if (e != ZENFOLD_OK)
        return refused(e, args[2], told);
    return wrap_tables(tables, codeset);
}

// _codeset_known(name): whether the library knows the codeset name.
static PyObject* codeset_known(PyObject*, PyObject* name)
{
    Py_ssize_t n = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name, &n);
    if (!text)
        return nullptr;
    return PyBool_FromLong(std::strlen(text) == static_cast<std::size_t>(n) && zenfold_codeset_known(text));
}

PyMethodDef info_methods[] = {
    {"_load", as_method(load), METH_FASTCALL,
     "_load(folder, codeset, /)\n--\n\nThe tables of a folder read in codeset (three table lines)."},
    {"_from_bytes", as_method(from_bytes), METH_FASTCALL,
     "_from_bytes(zenkaku, hankaku, codeset, /)\n--\n\nThe tables of the two files' bytes, read in codeset."},
    {"_codeset_known", codeset_known, METH_O,
     "_codeset_known(name, /)\n--\n\nWhether the library knows the codeset name."},
    {nullptr, nullptr, 0, nullptr},
};
