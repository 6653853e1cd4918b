// Arguments of the module's fast-call functions: positional ones, then
// keywords by name, as Python's own functions take them.
#pragma once

#include "module.h"

// Fills values[i] (borrowed, or left null when not given) for each of the
// count names from the positional arguments (at most positional of them)
// and the keywords. Returns false with TypeError set for an argument too
// many, unknown or given twice, or one of the first required missing.
bool parse_arguments(const char* function, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                     const char* const* names, int count, int positional, int required, PyObject** values);
