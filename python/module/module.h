// What the parts of the extension module zenfold._zenfold share: the
// loaded-tables type, the two ways through (str by code units, bytes by a
// converter), the errors, and the Python-side functions that find a set.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <cstddef>
#include <zenfold/zenfold.h>

// A table set loaded in one encoding: what every conversion is given.
struct tables_object {
    PyObject_HEAD
    zenfold_tables* tables;
    PyObject* encoding;      // the codeset name it was read in, a str
    zenfold_converter* idle; // a converter made from it, not in use, for convert() of bytes
};

// The two types, made from their specs when the module is loaded.
extern PyType_Spec tables_spec;
extern PyType_Spec converter_spec;
extern PyTypeObject* tables_type;
extern PyTypeObject* converter_type;

// Longer inputs than this (code units or bytes) are converted with the GIL
// released; shorter ones take less time than releasing it.
constexpr Py_ssize_t release_gil_from = 8192;

// f(), with the GIL released for the call when release is true.
template <typename F> auto without_gil_if(bool release, F f)
{
    if (!release)
        return f();
    decltype(f()) result;
    Py_BEGIN_ALLOW_THREADS
    result = f();
    Py_END_ALLOW_THREADS
    return result;
}

// Sets a Python exception for a library error code: ValueError for an
// encoding, an argument or definition files that are not text in their
// encoding, MemoryError, OSError (from errno) for tables that cannot be
// read, the library's message first. what names the folder or encoding
// concerned, or for definition files the file and line (may be null).
// Returns null.
PyObject* raise_library_error(int error, PyObject* what);

// A new tables object for a set the library made.
PyObject* wrap_tables(zenfold_tables* tables, const char* encoding);

// text converted by a UTF-8 set, a new str.
PyObject* convert_str(tables_object* tables, PyObject* text);

// The bytes of a bytes-like object for the length of a call: bytes,
// bytearray, memoryview, any object with the buffer protocol. A view of
// them where they are contiguous, else of a contiguous copy.
struct input_bytes {
    Py_buffer view{};
    PyObject* copy = nullptr;

    input_bytes() = default;
    input_bytes(const input_bytes&) = delete;
    input_bytes& operator=(const input_bytes&) = delete;
    ~input_bytes()
    {
        PyBuffer_Release(&view);
        Py_XDECREF(copy);
    }
    // False, with an exception set, for an object that has no bytes.
    bool take(PyObject* object);
};

// A whole input of bytes converted by the set, line ends kept, as bytes.
// errors= as the library's invalid-input policy: None or "pass" (written
// as they are), "strict" (stopped at) or "replace"; -1 with ValueError
// raised for any other.
int invalid_policy(PyObject* errors);

// UnicodeDecodeError for the invalid sequence c stopped at, in the piece
// data that followed `before` bytes of its input (the offset within data;
// 0 for a sequence that began before it).
PyObject* raise_invalid_input(zenfold_converter* c, PyObject* encoding, const Py_buffer& data,
                              unsigned long long before);

// What bytes go through: the invalid-input policy, and for an output in
// another codeset, its name and what becomes of a character it cannot hold.
struct bytes_policy {
    int invalid = ZENFOLD_INVALID_PASS;
    const char* to = nullptr; // null: the input's codeset
    int unmappable = ZENFOLD_UNMAPPABLE_STOP;
};

// errors= for bytes, into p (whose to is set): None ("pass" without to,
// "strict" with it), "pass", "strict", "replace", or with to
// "xmlcharrefreplace" ("&#N;" for a character to cannot hold; invalid input
// stops). False with ValueError raised for any other.
bool read_errors(PyObject* errors, bytes_policy& p);

// data through a converter of the tables, under the policy: strict raises
// UnicodeDecodeError at the first invalid sequence, UnicodeEncodeError at
// the first character to cannot hold.
PyObject* convert_bytes(tables_object* tables, const Py_buffer& data, const bytes_policy& policy = {});

// The output of a converter, gathered where the GIL may not be held.
struct output_buffer {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
};
int append_output(void* buffer, const unsigned char* bytes, std::size_t n);
// The buffer's bytes as a bytes object; the buffer is emptied either way.
PyObject* take_output(output_buffer& out);

// The tables of a set (a name, a folder or a zenfold.Set) for an encoding
// folder name ("utf-8", "cp932"), from zenfold._resolve; a new reference,
// or null with an exception set.
PyObject* resolve_tables(PyObject* set, PyObject* encoding);
// A function of zenfold._resolve, imported the first time it is needed.
PyObject* resolve_function(const char* name);

// data, bytes in encoding (a codeset name, "auto" guessed from data, null
// UTF-8), through a converter of set's tables for it (null: "all") under
// the policy; a new reference, or null with an exception set.
PyObject* convert_in_encoding(const Py_buffer& data, PyObject* set, PyObject* encoding, const bytes_policy& policy);

// The UTF-8 tables of set (null: "all"), a new reference; a set name's
// are kept.
PyObject* utf8_tables(PyObject* set);

// A codeset name a caller gave as UTF-8, valid while the object lives; null
// with TypeError for one that is no str.
const char* codeset_name(PyObject* name);

// The encoding folder name for a codeset name a caller gave, "auto" guessed
// from data (may be null otherwise); a new reference or null.
PyObject* encoding_for(PyObject* encoding, const Py_buffer* data);

// A METH_FASTCALL function as the PyCFunction a method table holds.
template <typename F> PyCFunction as_method(F f)
{
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

// Each function of the module, by the file that defines it.
extern PyMethodDef front_methods[];
extern PyMethodDef helper_methods[];
extern PyMethodDef info_methods[];
extern PyMethodDef encoding_methods[];
