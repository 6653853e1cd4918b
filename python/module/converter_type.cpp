// zenfold.Converter: one input at a time in pieces, by a set read once.
#include <cstdlib>

#include "module.h"
#include "thread_lock.h"

namespace {

struct converter_object {
    PyObject_HEAD
    zenfold_converter* converter; // null once closed
    PyObject* tables;   // the tables_object it converts by
    PyObject* set;      // the set as given
    PyObject* encoding; // the encoding's folder name
    int keep_line_ends;
    unsigned long long taken; // bytes given since the input began
    bool under_way;          // convert() given a piece since the last finish() or reset()
    PyThread_type_lock lock; // one call at a time, whichever thread makes it
};

converter_object* as_converter(PyObject* op) { return reinterpret_cast<converter_object*>(op); }

// Whether the converter is closed, with ValueError set if it is; called
// holding its lock.
bool closed(converter_object* c)
{
    if (c->converter)
        return false;
    PyErr_SetString(PyExc_ValueError, "the converter is closed");
    return true;
}

PyObject* converter_new(PyTypeObject* type, PyObject* args, PyObject* kwds)
{
    static const char* keywords[] = {"set_or_folder", "encoding", "keep_line_ends", "errors", nullptr};
    PyObject* set = nullptr;
    PyObject* encoding = nullptr;
    PyObject* errors = nullptr;
    int keep_line_ends = 1;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "|OOpO:Converter", const_cast<char**>(keywords), &set, &encoding,
                                     &keep_line_ends, &errors))
        return nullptr;
    zenfold_options o = ZENFOLD_OPTIONS_INIT;
    o.line_ends = keep_line_ends ? ZENFOLD_KEEP_LINE_ENDS : ZENFOLD_CRLF;
    if ((o.invalid = invalid_policy(errors)) < 0)
        return nullptr;
    PyObject* all = nullptr;
    if (!set && !(set = all = PyUnicode_FromString("all")))
        return nullptr;
    auto* self = as_converter(type->tp_alloc(type, 0));
    if (!self) {
        Py_XDECREF(all);
        return nullptr;
    }
    self->set = Py_NewRef(set);
    Py_XDECREF(all);
    self->keep_line_ends = keep_line_ends;
    self->lock = PyThread_allocate_lock();
    if (!self->lock) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    if (encoding && PyUnicode_Check(encoding) && PyUnicode_CompareWithASCIIString(encoding, "auto") == 0) {
        Py_DECREF(self);
        return PyErr_Format(PyExc_ValueError, "a Converter takes its pieces in one encoding: name it, not \"auto\" "
                                              "(zenfold.guess tells the encoding of bytes in hand)");
    }
    if (!(self->encoding = encoding_for(encoding, nullptr)) ||
        !(self->tables = resolve_tables(self->set, self->encoding))) {
        Py_DECREF(self);
        return nullptr;
    }
    auto* t = reinterpret_cast<tables_object*>(self->tables);
    int e = zenfold_converter_new_with(t->tables, &o, &self->converter);
    if (e != ZENFOLD_OK) {
        Py_DECREF(self);
        return raise_library_error(e, t->encoding);
    }
    return reinterpret_cast<PyObject*>(self);
}

int converter_traverse(PyObject* op, visitproc visit, void* arg)
{
    Py_VISIT(Py_TYPE(op));
    Py_VISIT(as_converter(op)->set);
    Py_VISIT(as_converter(op)->tables);
    return 0;
}

int converter_clear(PyObject* op)
{
    Py_CLEAR(as_converter(op)->set);
    Py_CLEAR(as_converter(op)->tables);
    return 0;
}

void converter_dealloc(PyObject* op)
{
    auto* self = as_converter(op);
    PyObject_GC_UnTrack(op);
    zenfold_converter_free(self->converter);
    if (self->lock)
        PyThread_free_lock(self->lock);
    converter_clear(op);
    Py_XDECREF(self->encoding);
    PyTypeObject* type = Py_TYPE(op);
    type->tp_free(op);
    Py_DECREF(type);
}

// The piece finish() is given: none.
Py_buffer nothing_more()
{
    static char none[1];
    Py_buffer empty{};
    empty.buf = none;
    return empty;
}

// The output as bytes, or for an error (UnicodeDecodeError raised already
// for invalid input) none.
PyObject* taken_or_raised(converter_object* self, int e, output_buffer& out)
{
    if (e == ZENFOLD_OK)
        return take_output(out);
    std::free(out.bytes);
    return e == ZENFOLD_ERROR_INVALID_INPUT ? nullptr : raise_library_error(e, self->encoding);
}

PyObject* converter_convert(PyObject* op, PyObject* piece)
{
    auto* self = as_converter(op);
    if (PyUnicode_Check(piece))
        return PyErr_Format(PyExc_TypeError, "a piece is bytes in the converter's encoding (%U), not str; "
                                             "zenfold.convert converts a str",
                            self->encoding);
    input_bytes bytes;
    if (!bytes.take(piece))
        return nullptr;
    const Py_buffer& view = bytes.view;
    output_buffer out;
    int e;
    {
        held lock(self);
        if (closed(self))
            return nullptr;
        self->under_way = true;
        e = without_gil_if(view.len >= release_gil_from, [&] {
            return zenfold_convert(self->converter, view.buf, static_cast<std::size_t>(view.len), append_output,
                                   &out);
        });
        if (e == ZENFOLD_ERROR_INVALID_INPUT)
            raise_invalid_input(self->converter, self->encoding, view, self->taken);
        self->taken += static_cast<unsigned long long>(view.len);
    }
    return taken_or_raised(self, e, out);
}

PyObject* converter_finish(PyObject* op, PyObject*)
{
    auto* self = as_converter(op);
    output_buffer out;
    int e;
    {
        held lock(self);
        if (closed(self))
            return nullptr;
        e = zenfold_finish(self->converter, append_output, &out);
        if (e == ZENFOLD_ERROR_INVALID_INPUT)
            raise_invalid_input(self->converter, self->encoding, nothing_more(), self->taken);
        zenfold_reset(self->converter);
        self->taken = 0;
        self->under_way = false;
    }
    return taken_or_raised(self, e, out);
}

PyObject* converter_reset(PyObject* op, PyObject*)
{
    auto* self = as_converter(op);
    held lock(self);
    if (closed(self))
        return nullptr;
    zenfold_reset(self->converter);
    self->taken = 0;
    self->under_way = false;
    Py_RETURN_NONE;
}

// Frees the library's converter; whether an input was under way.
bool close_converter(converter_object* self)
{
    held lock(self);
    bool under_way = self->converter && self->under_way;
    zenfold_converter_free(self->converter);
    self->converter = nullptr;
    return under_way;
}

PyObject* converter_close(PyObject* op, PyObject*)
{
    close_converter(as_converter(op));
    Py_RETURN_NONE;
}

PyObject* converter_enter(PyObject* op, PyObject*) { return Py_NewRef(op); }

// The end of a with block closes the converter. An input left under way
// when the block ends without an exception is an error: the rest of its
// output would be lost unseen.
PyObject* converter_exit(PyObject* op, PyObject* const* args, Py_ssize_t nargs)
{
    bool under_way = close_converter(as_converter(op));
    if (under_way && (nargs == 0 || args[0] == Py_None))
        return PyErr_Format(PyExc_ValueError, "the converter was closed with an input under way: finish() gives "
                                              "the rest of its output, reset() drops it");
    Py_RETURN_FALSE;
}

PyObject* get_closed(PyObject* op, void*)
{
    held lock(as_converter(op));
    return PyBool_FromLong(as_converter(op)->converter == nullptr);
}
PyObject* get_set(PyObject* op, void*) { return Py_NewRef(as_converter(op)->set); }
PyObject* get_encoding(PyObject* op, void*) { return Py_NewRef(as_converter(op)->encoding); }
PyObject* get_keep_line_ends(PyObject* op, void*) { return PyBool_FromLong(as_converter(op)->keep_line_ends); }

PyMethodDef converter_methods[] = {
    {"convert", converter_convert, METH_O,
     "convert($self, piece, /)\n--\n\n"
     "Converts the next piece of the input (bytes-like, split anywhere) and\n"
     "returns the output that is ready; what a character, a CR LF or a\n"
     "joined pair cut at the piece's end needs waits for the next piece or\n"
     "finish()."},
    {"finish", converter_finish, METH_NOARGS,
     "finish($self, /)\n--\n\n"
     "Ends the input and returns the rest of the output (in text mode, with\n"
     "the two closing CR LF). The pieces returned by convert() and finish(),\n"
     "joined, are the bytes of the whole input converted. The converter then\n"
     "takes a new input."},
    {"reset", converter_reset, METH_NOARGS,
     "reset($self, /)\n--\n\nDrops the input under way, and what waited of it; a new input starts."},
    {"close", converter_close, METH_NOARGS,
     "close($self, /)\n--\n\n"
     "Frees the converter now, and drops an input under way; any call but\n"
     "close() then raises ValueError. Closing twice does nothing."},
    {"__enter__", converter_enter, METH_NOARGS, "__enter__($self, /)\n--\n\nThe converter itself."},
    {"__exit__", as_method(converter_exit), METH_FASTCALL,
     "__exit__($self, type, value, traceback, /)\n--\n\n"
     "Closes the converter. ValueError if the block ended without an\n"
     "exception while an input was under way (convert() given a piece since\n"
     "the last finish() or reset()): its rest is not lost unseen."},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef converter_getset[] = {
    {"closed", get_closed, nullptr, "True once close() or the end of a with block has closed it.", nullptr},
    {"set", get_set, nullptr, "The set as given: a name, a folder or a zenfold.Set.", nullptr},
    {"encoding", get_encoding, nullptr, "The encoding of the input and output, by its folder name (\"cp932\").",
     nullptr},
    {"keep_line_ends", get_keep_line_ends, nullptr,
     "True: line ends and every byte outside the set pass as they are. False: text mode.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

} // namespace

PyTypeObject* converter_type = nullptr;
extern const char converter_doc[];

namespace {

PyType_Slot converter_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(converter_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(converter_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(converter_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(converter_clear)},
    {Py_tp_methods, converter_methods},
    {Py_tp_getset, converter_getset},
    {Py_tp_doc, const_cast<char*>(converter_doc)},
    {0, nullptr},
};

} // namespace

PyType_Spec converter_spec = {"zenfold.Converter", sizeof(converter_object), 0,
                              Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC, converter_slots};
