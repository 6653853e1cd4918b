// zen_to_han, han_to_zen, hira_to_kata and kata_to_hira: a str converted by
// the set their flags choose. Each choice's set is built once, by
// zenfold._resolve.helper_tables (under its lock), and kept here too: a
// call with the default ignore="" finds its tables in an array, others in a
// dict.
#include "arguments.h"

namespace {

enum helper_kind { zen_to_han_kind, han_to_zen_kind, hira_to_kata_kind, kata_to_hira_kind, helper_kinds };
enum flag { ascii_flag = 1, digit_flag = 2, kana_flag = 4, flag_choices = 8 };

PyObject* plain_tables[helper_kinds][flag_choices]; // ignore="": kind, flags -> tables
PyObject* ignoring_tables = nullptr;                // (kind, flags, ignore) -> tables
constexpr Py_ssize_t most_ignoring = 256;           // choices kept in the dict before it starts again

// The tables of a choice: a new reference, or null with an exception set.
PyObject* tables_of(int kind, int flags, PyObject* ignore)
{
    bool plain = PyUnicode_GET_LENGTH(ignore) == 0;
    PyObject* key = nullptr;
    if (plain) {
        if (PyObject* kept = plain_tables[kind][flags])
            return Py_NewRef(kept);
    } else {
        if (!ignoring_tables && !(ignoring_tables = PyDict_New()))
            return nullptr;
        if (!(key = Py_BuildValue("(iiO)", kind, flags, ignore)))
            return nullptr;
        if (PyObject* kept = PyDict_GetItemWithError(ignoring_tables, key)) {
            Py_DECREF(key);
            return Py_NewRef(kept);
        }
        if (PyErr_Occurred()) {
            Py_DECREF(key);
            return nullptr;
        }
    }
    PyObject* build = resolve_function("helper_tables");
    PyObject* tables = build ? PyObject_CallFunction(build, "iOOOO", kind, flags & ascii_flag ? Py_True : Py_False,
                                                     flags & digit_flag ? Py_True : Py_False,
                                                     flags & kana_flag ? Py_True : Py_False, ignore)
                             : nullptr;
    Py_XDECREF(build);
    if (tables && !PyObject_TypeCheck(tables, tables_type)) {
        Py_CLEAR(tables);
        PyErr_SetString(PyExc_SystemError, "zenfold._resolve.helper_tables gave no tables");
    }
    if (tables && plain) {
        Py_XSETREF(plain_tables[kind][flags], Py_NewRef(tables));
    } else if (tables) {
        if (PyDict_GET_SIZE(ignoring_tables) >= most_ignoring)
            PyDict_Clear(ignoring_tables);
        if (PyDict_SetItem(ignoring_tables, key, tables) < 0)
            Py_CLEAR(tables);
    }
    Py_XDECREF(key);
    return tables;
}

// One helper's call: text, the flags its kind takes, ignore.
PyObject* helper(int kind, const char* function, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    static const char* const names[] = {"text", "ignore", "ascii", "digit", "kana"};
    bool widths = kind == zen_to_han_kind || kind == han_to_zen_kind;
    PyObject* values[5];
    if (!parse_arguments(function, args, nargs, kwnames, names, widths ? 5 : 2, 1, 1, values))
        return nullptr;
    PyObject* text = values[0];
    if (!PyUnicode_Check(text))
        return PyErr_Format(PyExc_TypeError, "%s() takes a str, not %.100s (zenfold.convert takes bytes)", function,
                            Py_TYPE(text)->tp_name);
    PyObject* ignore = values[1];
    if (ignore && !PyUnicode_Check(ignore))
        return PyErr_Format(PyExc_TypeError, "ignore must be a str of characters, not %.100s",
                            Py_TYPE(ignore)->tp_name);
    int flags = 0;
    for (int i = 0; widths && i < 3; ++i) {
        int on = values[2 + i] ? PyObject_IsTrue(values[2 + i]) : 1;
        if (on < 0)
            return nullptr;
        flags |= on ? 1 << i : 0;
    }
    static PyObject* nothing = PyUnicode_New(0, 0);
    if (!nothing)
        return nullptr;
    PyObject* tables = tables_of(kind, flags, ignore ? ignore : nothing);
    if (!tables)
        return nullptr;
    PyObject* result = convert_str(reinterpret_cast<tables_object*>(tables), text);
    Py_DECREF(tables);
    return result;
}

PyObject* zen_to_han(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return helper(zen_to_han_kind, "zen_to_han", args, nargs, kwnames);
}

PyObject* han_to_zen(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return helper(han_to_zen_kind, "han_to_zen", args, nargs, kwnames);
}

PyObject* hira_to_kata(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return helper(hira_to_kata_kind, "hira_to_kata", args, nargs, kwnames);
}

PyObject* kata_to_hira(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return helper(kata_to_hira_kind, "kata_to_hira", args, nargs, kwnames);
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
