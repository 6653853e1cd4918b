// The functions of zenfold.mojimoji and zenfold.jaconv: the helpers under
// the names, argument order and defaults those libraries' users call them
// by, flags given by position too.
#include "helpers.h"

namespace {

// mojimoji's: the three flags after the text, all on.
constexpr helper_form mojimoji_form(const char* function, helper_kind kind)
{
    return {function, kind, {text_role, ascii_role, digit_role, kana_role}, 4, 4, ascii_flag | digit_flag | kana_flag};
}

// jaconv's: ignore after the text, then the flags, kana alone on.
constexpr helper_form jaconv_width_form(const char* function, helper_kind kind)
{
    return {function, kind, {text_role, ignore_role, kana_role, ascii_role, digit_role}, 5, 5, kana_flag};
}

constexpr helper_form jaconv_kana_form(const char* function, helper_kind kind)
{
    return {function, kind, {text_role, ignore_role}, 2, 2, 0};
}

// A METH_FASTCALL function for each form.
template <const helper_form& form> PyObject* dropin(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return call_helper(form, args, nargs, kwnames);
}

constexpr helper_form mojimoji_zen_to_han = mojimoji_form("zen_to_han", zen_to_han_kind);
constexpr helper_form mojimoji_han_to_zen = mojimoji_form("han_to_zen", han_to_zen_kind);
constexpr helper_form jaconv_z2h = jaconv_width_form("z2h", zen_to_han_kind);
constexpr helper_form jaconv_h2z = jaconv_width_form("h2z", han_to_zen_kind);
constexpr helper_form jaconv_zenkaku2hankaku = jaconv_width_form("zenkaku2hankaku", zen_to_han_kind);
constexpr helper_form jaconv_hankaku2zenkaku = jaconv_width_form("hankaku2zenkaku", han_to_zen_kind);
constexpr helper_form jaconv_hira2kata = jaconv_kana_form("hira2kata", hira_to_kata_kind);
constexpr helper_form jaconv_kata2hira = jaconv_kana_form("kata2hira", kata_to_hira_kind);
constexpr helper_form jaconv_hira2hkata = jaconv_kana_form("hira2hkata", hira_to_hkata_kind);
constexpr helper_form jaconv_enlargesmallkana = jaconv_kana_form("enlargesmallkana", enlarge_small_kana_kind);

#define DROPIN(name, form, doc) {name, as_method(dropin<form>), METH_FASTCALL | METH_KEYWORDS, doc}

} // namespace

PyMethodDef mojimoji_methods[] = {
    DROPIN("zen_to_han", mojimoji_zen_to_han,
           "zen_to_han($module, text, ascii=True, digit=True, kana=True)\n--\n\n"
           "Full-width to half-width: zenfold.zen_to_han with the flags by\n"
           "position too (ascii, digit, kana).\n\n"
           "    >>> mojimoji.zen_to_han(\"アイウａｂｃ０１２\", True, False)\n"
           "    'ｱｲｳabc０１２'"),
    DROPIN("han_to_zen", mojimoji_han_to_zen,
           "han_to_zen($module, text, ascii=True, digit=True, kana=True)\n--\n\n"
           "Half-width to full-width, sound marks joined (ｶﾞ -> ガ):\n"
           "zenfold.han_to_zen with the flags by position too.\n\n"
           "    >>> mojimoji.han_to_zen(\"ｱｲｳabc012\", kana=False)\n"
           "    'ｱｲｳａｂｃ０１２'"),
    {nullptr, nullptr, 0, nullptr},
};

#define Z2H_DOC(name)                                                                                                 \
    name "($module, text, ignore='', kana=True, ascii=False, digit=False)\n--\n\n"                                     \
         "Full-width to half-width, katakana only unless ascii or digit is\n"                                          \
         "given; characters in ignore are left as they are.\n\n"                                                        \
         "    >>> jaconv." name "(\"ティロ・フィナーレ\")\n"                                                           \
         "    'ﾃｨﾛ･ﾌｨﾅｰﾚ'"
#define H2Z_DOC(name)                                                                                                 \
    name "($module, text, ignore='', kana=True, ascii=False, digit=False)\n--\n\n"                                     \
         "Half-width to full-width, sound marks joined (ｶﾞ -> ガ), katakana\n"                                         \
         "only unless ascii or digit is given; characters in ignore are left\n"                                        \
         "as they are.\n\n"                                                                                            \
         "    >>> jaconv." name "(\"ｱabc123\", kana=False, digit=True, ascii=True)\n"                                   \
         "    'ｱａｂｃ１２３'"

PyMethodDef jaconv_methods[] = {
    DROPIN("z2h", jaconv_z2h, Z2H_DOC("z2h")),
    DROPIN("h2z", jaconv_h2z, H2Z_DOC("h2z")),
    DROPIN("zenkaku2hankaku", jaconv_zenkaku2hankaku, Z2H_DOC("zenkaku2hankaku")),
    DROPIN("hankaku2zenkaku", jaconv_hankaku2zenkaku, H2Z_DOC("hankaku2zenkaku")),
    DROPIN("hira2kata", jaconv_hira2kata,
           "hira2kata($module, text, ignore='')\n--\n\n"
           "Hiragana to katakana (ぁ-ゖ -> ァ-ヶ, ゝ ゞ -> ヽ ヾ); characters in ignore\n"
           "are left as they are.\n\n"
           "    >>> jaconv.hira2kata(\"ともえまみ\")\n"
           "    'トモエマミ'"),
    DROPIN("kata2hira", jaconv_kata2hira,
           "kata2hira($module, text, ignore='')\n--\n\n"
           "Katakana to hiragana (ァ-ヶ -> ぁ-ゖ, ヽ ヾ -> ゝ ゞ; ヷ-ヺ stay);\n"
           "characters in ignore are left as they are.\n\n"
           "    >>> jaconv.kata2hira(\"巴マミ\")\n"
           "    '巴まみ'"),
    DROPIN("hira2hkata", jaconv_hira2hkata,
           "hira2hkata($module, text, ignore='')\n--\n\n"
           "Hiragana to half-width katakana (が -> ｶﾞ; ゕ ゖ, which have none,\n"
           "to ヵ ヶ); characters in ignore are left as they are.\n\n"
           "    >>> jaconv.hira2hkata(\"ともえまみ\")\n"
           "    'ﾄﾓｴﾏﾐ'"),
    DROPIN("enlargesmallkana", jaconv_enlargesmallkana,
           "enlargesmallkana($module, text, ignore='')\n--\n\n"
           "Small kana to their full-size letters: each hiragana, katakana and\n"
           "half-width katakana whose Unicode name says SMALL (ぁ -> あ, ッ -> ツ,\n"
           "ヵ -> カ, ｯ -> ﾂ); characters in ignore are left as they are.\n\n"
           "    >>> jaconv.enlargesmallkana(\"さくらきょうこ\")\n"
           "    'さくらきようこ'"),
    {nullptr, nullptr, 0, nullptr},
};
