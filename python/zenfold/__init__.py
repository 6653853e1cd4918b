"""zenfold: full-width to half-width and back, on Python's own strings.

zenfold rewrites the characters of a text by a table set: full-width
letters, digits, symbols and katakana to half-width (ＡＢＣ１２３ カナ ->
ABC123 ｶﾅ), half-width back to full-width with the sound marks joined
(ﾃﾞｰﾀ -> データ), hiragana to katakana and back. Every character outside
the set, and every line end, is kept as it is. A str is converted in place
of its code units, with no detour through UTF-8; long texts are converted
with the GIL released.

The helpers
    zen_to_han(text, *, ascii=True, digit=True, kana=True, ignore="")
    han_to_zen(text, *, ascii=True, digit=True, kana=True, ignore="")
    hira_to_kata(text, *, ignore="")
    kata_to_hira(text, *, ignore="")

    >>> import zenfold
    >>> zenfold.zen_to_han("ＡＢＣ１２３　カタカナ")
    'ABC123 ｶﾀｶﾅ'
    >>> zenfold.zen_to_han("ＡＢＣ１２３　カタカナ", kana=False)
    'ABC123 カタカナ'
    >>> zenfold.han_to_zen("ﾃﾞｰﾀﾍﾞｰｽ")
    'データベース'
    >>> zenfold.hira_to_kata("ひらがな")
    'ヒラガナ'

The flags choose groups of characters: ascii the letters, symbols, the
ideographic space and the full-width signs (￥ -> ¥), digit the digits,
kana the katakana and Japanese punctuation. zen_to_han(text) is the set
"all", han_to_zen(text) the set "wideall". Each choice's set is built
once, the first time it is used. ignore lists characters left as they
are, never replaced and never joined into a pair (han_to_zen("ｶﾞ",
ignore="ﾞ") is 'カﾞ'); it builds no set of its own, so any number of
different ignore strings cost no memory and a call no more than a look
at each character.

Drop-ins for mojimoji and jaconv
    from zenfold import mojimoji    # zen_to_han, han_to_zen
    from zenfold import jaconv      # z2h, h2z, hira2kata, kata2hira, hira2hkata, enlargesmallkana

take those libraries' names, argument order and defaults (flags, and
jaconv's ignore, by position too), so that changing the import is all a
program needs: mojimoji.zen_to_han(text, False) converts all but ASCII,
jaconv.z2h(text) only katakana. help(zenfold.jaconv) says where zenfold's
answers are its own (ﾜﾞ -> ヷ).

Sets
    convert(text, set="all", *, encoding=None)

converts by any set: a name (sets() lists them: "all", "ascii", "kana",
"wideall", "hira2kata", ...), a folder of zenfold's definition files
(zenkaku.def and hankaku.def, or a folder for each encoding, as
zenfold-tables writes them), or a Set built in memory from groups:

    >>> zenfold.convert("ＡＢＣ～", zenfold.Set(["ascii"], exclude="～"))
    'ABC～'

A str gives a str. Bytes give bytes, in encoding: a codeset name ("utf-8",
the default; "sjis", "cp932", "euc-jp" and more: see codesets()) or
"auto", the encoding guess() tells, as zenfold-with -e auto does:

    >>> zenfold.convert("ＡＢＣ".encode("cp932"), encoding="auto")
    b'ABC'

Streams
    Converter(set_or_folder="all", encoding="utf-8", keep_line_ends=True)

converts bytes given in pieces, split anywhere: each convert(piece) returns
the output that is ready, finish() the rest; joined, they are the bytes of
the whole, byte for byte what zenfold-with writes. In a with block, its end
closes the converter; an input not finished by then is a ValueError
(unless the block raised), as its rest would be lost:

    with zenfold.Converter("all", encoding="cp932") as c:
        out = c.convert(first) + c.convert(second) + c.finish()

Bytes are bytes, bytearray, memoryview or any buffer, wherever bytes are
taken.

The encoding guess
    guess(data) -> "utf-8", "cp932", "euc-jp" or None

names an encoding that the bytes are valid in, never one with an invalid
byte while another reads them with none; None when the bytes do not tell.

Errors
    ValueError for an unknown set, group or encoding, bytes whose encoding
    cannot be told, a closed Converter, or a set whose definition files are
    not text in the encoding (the message names the file, line and
    character); OSError for
    a folder that cannot be read, that holds neither zenkaku.def nor
    hankaku.def, or whose table file is no regular file; TypeError for
    arguments of the wrong type.

Threads
    Sets, their tables and the helpers may be used from any number of
    threads at once. A Converter takes one call at a time (others wait);
    give each thread its own for conversions at the same moment.

Where the sets are
    ZENFOLD_TABLES if set, else the sets installed beside the module
    (share/zenfold/tables), or for a build tree, the checkout's tables/.

Types
    The package is typed (py.typed, with stubs for the extension and
    the drop-in modules) for mypy and other type checkers.
"""
from . import _zenfold
from ._resolve import sets
from ._set import Set, groups
from ._zenfold import (Converter, codesets, convert, decode, encode, guess, han_to_zen, hira_to_kata,
                       kata_to_hira, zen_to_han)

__version__ = _zenfold.__version__
__all__ = ["zen_to_han", "han_to_zen", "hira_to_kata", "kata_to_hira", "convert", "Converter", "Set", "guess",
           "sets", "groups", "codesets", "decode", "encode"]

for _function in (codesets, convert, decode, encode, guess, han_to_zen, hira_to_kata, kata_to_hira, zen_to_han, sets,
                  groups):
    _function.__module__ = __name__
Set.__module__ = __name__
del _function
