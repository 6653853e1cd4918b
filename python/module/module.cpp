// The extension module zenfold._zenfold: libzenfold for Python. The
// package zenfold (python/zenfold/) is its front, with the manual.
#include "helpers.h"

namespace {

PyModuleDef module_definition = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "zenfold._zenfold",
    .m_doc = "libzenfold for Python: the conversion, converters, the encoding guess. "
             "Use it through the package zenfold.",
    .m_size = -1,
    .m_methods = nullptr,
    .m_slots = nullptr,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = nullptr,
};

// A module object holding a drop-in module's functions, as an attribute of
// the extension; the package's zenfold.mojimoji and zenfold.jaconv take
// them from there.
bool add_dropins(PyObject* module, const char* attribute, const char* name, PyMethodDef* methods)
{
    PyObject* dropins = PyModule_New(name);
    bool added = dropins && PyModule_AddFunctions(dropins, methods) == 0 &&
                 PyModule_AddObjectRef(module, attribute, dropins) == 0;
    Py_XDECREF(dropins);
    return added;
}

} // namespace

PyMODINIT_FUNC PyInit__zenfold(void)
{
    if (!tables_type && !(tables_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&tables_spec))))
        return nullptr;
    if (!converter_type && !(converter_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&converter_spec))))
        return nullptr;
    PyObject* module = PyModule_Create(&module_definition);
    if (!module)
        return nullptr;
    if (PyModule_AddFunctions(module, front_methods) < 0 || PyModule_AddFunctions(module, helper_methods) < 0 ||
        PyModule_AddFunctions(module, info_methods) < 0 || PyModule_AddFunctions(module, encoding_methods) < 0 ||
        PyModule_AddObjectRef(module, "Converter", reinterpret_cast<PyObject*>(converter_type)) < 0 ||
        PyModule_AddObjectRef(module, "Tables", reinterpret_cast<PyObject*>(tables_type)) < 0 ||
        PyModule_AddStringConstant(module, "__version__", zenfold_version()) < 0 ||
        !add_dropins(module, "_mojimoji", "zenfold._zenfold._mojimoji", mojimoji_methods) ||
        !add_dropins(module, "_jaconv", "zenfold._zenfold._jaconv", jaconv_methods)) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
