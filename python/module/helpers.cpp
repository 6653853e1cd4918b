// zen_to_han, han_to_zen, hira_to_kata and kata_to_hira: a str converted by
// the set their flags choose. Each choice's set is built once, by
// zenfold._resolve.helper_tables (under its lock), and kept here in an
// array; ignore= builds none (see ignore_convert.cpp).
#include "arguments.h"
#include "helpers.h"

namespace {

PyObject* kept_tables[helper_kinds][flag_choices]; // kind, flags -> tables

// The tables of a choice: a new reference, or null with an exception set.
PyObject* tables_of(int kind, int flags)
{
    if (PyObject* kept = kept_tables[kind][flags])
        return Py_NewRef(kept);
    PyObject* build = resolve_function("helper_tables");
    PyObject* tables = build ? PyObject_CallFunction(build, "iOOO", kind, flags & ascii_flag ? Py_True : Py_False,
                                                     flags & digit_flag ? Py_True : Py_False,
                                                     flags & kana_flag ? Py_True : Py_False)
                             : nullptr;
    Py_XDECREF(build);
    if (tables && !PyObject_TypeCheck(tables, tables_type)) {
        Py_CLEAR(tables);
        PyErr_SetString(PyExc_SystemError, "zenfold._resolve.helper_tables gave no tables");
    }
    if (tables)
        Py_XSETREF(kept_tables[kind][flags], Py_NewRef(tables));
    return tables;
}

const char* const role_names[] = {"text", "ignore", "ascii", "digit", "kana"};

} // namespace

PyObject* call_helper(const helper_form& form, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    const char* names[5];
    for (int i = 0; i < form.count; ++i)
        names[i] = role_names[form.roles[i]];
    PyObject* values[5];
    if (!parse_arguments(form.function, args, nargs, kwnames, names, form.count, form.positional, 1, values))
        return nullptr;
    PyObject* text = values[0];
    if (!PyUnicode_Check(text))
        return PyErr_Format(PyExc_TypeError, "%s() takes a str, not %.100s (zenfold.convert takes bytes)",
                            form.function, Py_TYPE(text)->tp_name);
    PyObject* ignore = nullptr;
    int flags = form.defaults;
    for (int i = 1; i < form.count; ++i) {
        if (!values[i])
            continue;
        if (form.roles[i] == ignore_role) {
            ignore = values[i];
            if (!PyUnicode_Check(ignore))
                return PyErr_Format(PyExc_TypeError, "ignore must be a str of characters, not %.100s",
                                    Py_TYPE(ignore)->tp_name);
            continue;
        }
        int on = PyObject_IsTrue(values[i]);
        if (on < 0)
            return nullptr;
        int flag = form.roles[i] == ascii_role ? ascii_flag : form.roles[i] == digit_role ? digit_flag : kana_flag;
        flags = on ? flags | flag : flags & ~flag;
    }
    PyObject* tables = tables_of(form.kind, flags);
    if (!tables)
        return nullptr;
    auto* t = reinterpret_cast<tables_object*>(tables);
    PyObject* result = ignore && PyUnicode_GET_LENGTH(ignore) ? convert_str_ignoring(t, text, ignore)
                                                              : convert_str(t, text);
    Py_DECREF(tables);
    return result;
}

namespace {

constexpr helper_form zen_to_han_form = {"zen_to_han", zen_to_han_kind,
                                         {text_role, ignore_role, ascii_role, digit_role, kana_role}, 5, 1,
                                         ascii_flag | digit_flag | kana_flag};
constexpr helper_form han_to_zen_form = {"han_to_zen", han_to_zen_kind,
                                         {text_role, ignore_role, ascii_role, digit_role, kana_role}, 5, 1,
                                         ascii_flag | digit_flag | kana_flag};
constexpr helper_form hira_to_kata_form = {"hira_to_kata", hira_to_kata_kind, {text_role, ignore_role}, 2, 1, 0};
constexpr helper_form kata_to_hira_form = {"kata_to_hira", kata_to_hira_kind, {text_role, ignore_role}, 2, 1, 0};

PyObject* zen_to_han(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return call_helper(zen_to_han_form, args, nargs, kwnames);
}

PyObject* han_to_zen(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return call_helper(han_to_zen_form, args, nargs, kwnames);
}

PyObject* hira_to_kata(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return call_helper(hira_to_kata_form, args, nargs, kwnames);
}

PyObject* kata_to_hira(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return call_helper(kata_to_hira_form, args, nargs, kwnames);
}

} // namespace

PyMethodDef helper_methods[] = {
    {"zen_to_han", as_method(zen_to_han), METH_FASTCALL | METH_KEYWORDS,
     "zen_to_han($module, text, *, ascii=True, digit=True, kana=True, ignore='')\n--\n\n"
     "Full-width to half-width: text with the characters of the groups the\n"
     "flags choose replaced. ascii: the letters, symbols, ideographic space\n"
     "and full-width signs (Ａ -> A, ！ -> !, U+3000 -> space, ￥ -> ¥);\n"
     "digit: the digits (１ -> 1); kana: katakana and Japanese punctuation\n"
     "(カ -> ｶ, ガ -> ｶﾞ, 。 -> ｡). With every flag on it is the set \"all\".\n"
     "Characters in ignore are left as they are.\n\n"
     "    >>> zenfold.zen_to_han(\"ＡＢＣ１２３　ガギグ\", kana=False)\n"
     "    'ABC123 ガギグ'"},
    {"han_to_zen", as_method(han_to_zen), METH_FASTCALL | METH_KEYWORDS,
     "han_to_zen($module, text, *, ascii=True, digit=True, kana=True, ignore='')\n--\n\n"
     "Half-width to full-width, the way back of zen_to_han, by the same\n"
     "flags: a half-width kana and its sound mark become one character\n"
     "(ｶﾞ -> ガ, ﾊﾟ -> パ); a mark that joins nothing becomes ゛ or ゜. With\n"
     "every flag on it is the set \"wideall\". Characters in ignore (a base\n"
     "or a mark of a pair too) are left as they are.\n\n"
     "    >>> zenfold.han_to_zen(\"ﾃﾞｰﾀﾍﾞｰｽ\")\n"
     "    'データベース'"},
    {"hira_to_kata", as_method(hira_to_kata), METH_FASTCALL | METH_KEYWORDS,
     "hira_to_kata($module, text, *, ignore='')\n--\n\n"
     "Hiragana to katakana (ぁ-ゖ -> ァ-ヶ, ゝ ゞ -> ヽ ヾ), the set \"hira2kata\";\n"
     "characters in ignore are left as they are."},
    {"kata_to_hira", as_method(kata_to_hira), METH_FASTCALL | METH_KEYWORDS,
     "kata_to_hira($module, text, *, ignore='')\n--\n\n"
     "Katakana to hiragana (ァ-ヶ -> ぁ-ゖ, ヽ ヾ -> ゝ ゞ; ヷ-ヺ have no hiragana\n"
     "and stay), the set \"kata2hira\"; characters in ignore are left as they are."},
    {nullptr, nullptr, 0, nullptr},
};
