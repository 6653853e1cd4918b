"""zenfold.jaconv: jaconv's width and kana functions as its users call
them, so that changing the import is all a program needs:

    from zenfold import jaconv

    jaconv.z2h("ティロ・フィナーレ")                          # 'ﾃｨﾛ･ﾌｨﾅｰﾚ'
    jaconv.z2h("アａｂｃ１２３", kana=False, digit=True, ascii=True)   # 'アabc123'
    jaconv.h2z("ﾃｨﾛ･ﾌｨﾅｰﾚ", "ﾌ")                          # 'ティロ・ﾌィナーレ': ignore by position
    jaconv.hira2kata("ともえまみ")                            # 'トモエマミ'
    jaconv.hira2hkata("ともえまみ")                           # 'ﾄﾓｴﾏﾐ'
    jaconv.kata2hira("巴マミ")                                # '巴まみ'
    jaconv.enlargesmallkana("さくらきょうこ")                 # 'さくらきようこ'

    z2h(text, ignore='', kana=True, ascii=False, digit=False)
    h2z(text, ignore='', kana=True, ascii=False, digit=False)
    zenkaku2hankaku, hankaku2zenkaku: z2h and h2z by their other names
    hira2kata(text, ignore='')
    kata2hira(text, ignore='')
    hira2hkata(text, ignore='')
    enlargesmallkana(text, ignore='')

z2h and h2z are zenfold.zen_to_han and zenfold.han_to_zen with jaconv's
order and defaults: katakana (and Japanese punctuation) only, unless ascii
(the letters, symbols, the space and the full-width signs) or digit is
given. hira2kata and kata2hira are zenfold's hira_to_kata and kata_to_hira;
hira2hkata takes hiragana to half-width katakana; enlargesmallkana takes
each small hiragana, katakana and half-width katakana (by its Unicode name)
to its full-size letter. Characters in ignore are left as they are, never
replaced and never joined with a neighbour: h2z("ｶﾞ", "ﾞ") is 'カﾞ'. A new
ignore string costs nothing more than the characters it names.

Where zenfold's answer is its own: h2z joins every half-width kana and
sound mark that Unicode has one character for, ﾜﾞ -> ヷ and ｦﾞ -> ヺ among
them, and z2h writes ヷ and ヺ as ﾜﾞ and ｦﾞ; a sound mark that joins
nothing becomes ゛ or ゜. kata2hira leaves ヷ-ヺ, which have no hiragana;
hira2hkata writes ゕ ゖ, which have no half-width form, as ヵ ヶ. A str is
all they take (TypeError for bytes; zenfold.convert converts bytes).
"""
from ._zenfold import _jaconv

z2h = _jaconv.z2h
h2z = _jaconv.h2z
zenkaku2hankaku = _jaconv.zenkaku2hankaku
hankaku2zenkaku = _jaconv.hankaku2zenkaku
hira2kata = _jaconv.hira2kata
kata2hira = _jaconv.kata2hira
hira2hkata = _jaconv.hira2hkata
enlargesmallkana = _jaconv.enlargesmallkana

__all__ = ["z2h", "h2z", "zenkaku2hankaku", "hankaku2zenkaku", "hira2kata", "kata2hira", "hira2hkata",
           "enlargesmallkana"]

for _function in (z2h, h2z, zenkaku2hankaku, hankaku2zenkaku, hira2kata, kata2hira, hira2hkata, enlargesmallkana):
    _function.__module__ = __name__
del _function
