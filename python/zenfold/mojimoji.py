"""zenfold.mojimoji: zen_to_han and han_to_zen as mojimoji's users call
them, so that changing the import is all a program needs:

    from zenfold import mojimoji

    mojimoji.zen_to_han("アイウａｂｃ０１２")               # 'ｱｲｳabc012'
    mojimoji.zen_to_han("アイウａｂｃ０１２", kana=False)   # 'アイウabc012'
    mojimoji.zen_to_han("アイウａｂｃ０１２", True, False)  # 'ｱｲｳabc０１２': flags by position too
    mojimoji.han_to_zen("ｱｲｳabc012")                       # 'アイウａｂｃ０１２'

    zen_to_han(text, ascii=True, digit=True, kana=True)
    han_to_zen(text, ascii=True, digit=True, kana=True)

They are zenfold.zen_to_han and zenfold.han_to_zen (the sets "all" and
"wideall" with every flag on), with the flags by position as well as by
name: the same groups, the same speed. ascii is the letters, symbols, the
space and the full-width signs (￥ <-> ¥), digit the digits, kana the
katakana and Japanese punctuation.

Where zenfold's answer is its own: han_to_zen joins every half-width kana
and sound mark that Unicode has one character for, ﾜﾞ -> ヷ and ｦﾞ -> ヺ
among them, and zen_to_han writes ヷ and ヺ as ﾜﾞ and ｦﾞ; a sound mark that
joins nothing becomes ゛ or ゜. A str is all they take (TypeError for
bytes; zenfold.convert converts bytes).
"""
from ._zenfold import _mojimoji

zen_to_han = _mojimoji.zen_to_han
han_to_zen = _mojimoji.han_to_zen

__all__ = ["zen_to_han", "han_to_zen"]

for _function in (zen_to_han, han_to_zen):
    _function.__module__ = __name__
del _function
