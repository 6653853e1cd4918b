// zenfold.Converter: one input at a time in pieces, by a set read once.
#include <cstdlib>

#include "module.h"

namespace {

struct converter_object {
    PyObject_HEAD
    zenfold_converter* converter;
    PyObject* tables;   // the tables_object it converts by
    PyObject* set;      // the set as given
    PyObject* encoding; // the encoding's folder name
    int keep_line_ends;
    PyThread_type_lock lock; // one call at a time, whichever thread makes it
};

converter_object* as_converter(PyObject* op) { return reinterpret_cast<converter_object*>(op); }

// Holds the converter's lock for a call; waits without the GIL if another
// thread holds it.
class held {
public:
    explicit held(converter_object* c) : lock_(c->lock)
    {
        if (!PyThread_acquire_lock(lock_, NOWAIT_LOCK)) {
            Py_BEGIN_ALLOW_THREADS
            PyThread_acquire_lock(lock_, WAIT_LOCK);
            Py_END_ALLOW_THREADS
        }
    }
    ~held() { PyThread_release_lock(lock_); }
    held(const held&) = delete;
    held& operator=(const held&) = delete;

private:
    PyThread_type_lock lock_;
};

PyObject* converter_new(PyTypeObject* type, PyObject* args, PyObject* kwds)
{
    static const char* keywords[] = {"set_or_folder", "encoding", "keep_line_ends", nullptr};
    PyObject* set = nullptr;
    PyObject* encoding = nullptr;
    int keep_line_ends = 1;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "|OOp:Converter", const_cast<char**>(keywords), &set, &encoding,
                                     &keep_line_ends))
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
    int e = zenfold_converter_new(t->tables, keep_line_ends ? ZENFOLD_KEEP_LINE_ENDS : ZENFOLD_CRLF, nullptr,
                                  &self->converter);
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

PyObject* converter_convert(PyObject* op, PyObject* piece)
{
    auto* self = as_converter(op);
    if (PyUnicode_Check(piece))
        return PyErr_Format(PyExc_TypeError, "a piece is bytes in the converter's encoding (%U), not str; "
                                             "zenfold.convert converts a str",
                            self->encoding);
    Py_buffer view;
    if (PyObject_GetBuffer(piece, &view, PyBUF_SIMPLE) < 0)
        return nullptr;
    output_buffer out;
    int e;
    {
        held lock(self);
        e = without_gil_if(view.len >= release_gil_from, [&] {
            return zenfold_convert(self->converter, view.buf, static_cast<std::size_t>(view.len), append_output,
                                   &out);
        });
    }
    PyBuffer_Release(&view);
    if (e != ZENFOLD_OK) {
        std::free(out.bytes);
        return raise_library_error(e, self->encoding);
    }
    return take_output(out);
}

PyObject* converter_finish(PyObject* op, PyObject*)
{
    auto* self = as_converter(op);
    output_buffer out;
    int e;
    {
        held lock(self);
        e = zenfold_finish(self->converter, append_output, &out);
        zenfold_reset(self->converter);
    }
    if (e != ZENFOLD_OK) {
        std::free(out.bytes);
        return raise_library_error(e, self->encoding);
    }
    return take_output(out);
}

PyObject* converter_reset(PyObject* op, PyObject*)
{
    auto* self = as_converter(op);
    held lock(self);
    zenfold_reset(self->converter);
    Py_RETURN_NONE;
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
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef converter_getset[] = {
    {"set", get_set, nullptr, "The set as given: a name, a folder or a zenfold.Set.", nullptr},
    {"encoding", get_encoding, nullptr, "The encoding of the input and output, by its folder name (\"cp932\").",
     nullptr},
    {"keep_line_ends", get_keep_line_ends, nullptr,
     "True: line ends and every byte outside the set pass as they are. False: text mode.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

} // namespace

PyTypeObject* converter_type = nullptr;

namespace {

const char converter_doc[] = "Converter(set_or_folder='all', encoding='utf-8', keep_line_ends=True)\n--\n\n"
              "Converts bytes given in pieces, one input after another, by a set read\n"
              "once: a set name, a folder, or a zenfold.Set. encoding is a codeset\n"
              "name (\"utf-8\", \"sjis\", \"cp932\", \"euc-jp\", ...; see codesets());\n"
              "the set's tables for it are used. With keep_line_ends (the default)\n"
              "the output is the input's bytes with only the set's characters\n"
              "replaced, as zenfold-with writes; keep_line_ends=False is zenfold's\n"
              "text mode: CR LF read as one line end, each line end written as\n"
              "CR LF, and two more closing the output.\n\n"
              "    c = zenfold.Converter(\"all\", encoding=\"cp932\")\n"
              "    with open(\"in.txt\", \"rb\") as f, open(\"out.txt\", \"wb\") as out:\n"
              "        for block in iter(lambda: f.read(1 << 16), b\"\"):\n"
              "            out.write(c.convert(block))\n"
              "        out.write(c.finish())\n\n"
              "A converter may be used from any thread, one call at a time (a call\n"
              "waits for another thread's to end); the GIL is released while a long\n"
              "piece is converted. For threads that convert at once, give each its\n"
              "own converter: they share the set's tables.";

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
