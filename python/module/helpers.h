// The helpers: a str converted by the set a kind and its flags choose,
// characters in ignore left as they are. Each function of the package and
// of its drop-in modules (zenfold.mojimoji, zenfold.jaconv) is one form of
// the same call: which kind, which arguments in which order, and which
// flags are on unless given.
#pragma once

#include "module.h"

// The kinds, by the number zenfold._resolve.helper_set takes.
enum helper_kind {
    zen_to_han_kind,
    han_to_zen_kind,
    hira_to_kata_kind,
    kata_to_hira_kind,
    hira_to_hkata_kind,
    enlarge_small_kana_kind,
    helper_kinds
};
enum helper_flag { ascii_flag = 1, digit_flag = 2, kana_flag = 4, flag_choices = 8 };
// What an argument is; its name is the role's ("text", "ignore", ...).
enum helper_role { text_role, ignore_role, ascii_role, digit_role, kana_role };

struct helper_form {
    const char* function;
    helper_kind kind;
    helper_role roles[5]; // in the order the function takes them, text first
    int count;
    int positional; // how many may be given by position
    int defaults;   // the flags on when not given
};

// One call of a form: the converted str, or null with an exception set.
PyObject* call_helper(const helper_form& form, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// text converted by tables with the characters of ignore (a str) left as
// they are: never replaced, never joined with a neighbour into a pair. The
// same as converting by the set built without their entries.
PyObject* convert_str_ignoring(tables_object* tables, PyObject* text, PyObject* ignore);

extern PyMethodDef mojimoji_methods[];
extern PyMethodDef jaconv_methods[];
