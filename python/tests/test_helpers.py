"""The helpers against the shipped sets, flag by flag; ignore; str of each
code-unit width; the helpers' sets built once."""
import itertools
import threading

import pytest
import zenfold
from zenfold import jaconv
from conftest import FULL, HALF, HIRAGANA, KATAKANA, mixed

FLAGS = list(itertools.product([True, False], repeat=3))  # ascii, digit, kana
WIDE_ASCII_CLASS = {chr(c) for c in range(0x20, 0x7F)} - set("0123456789") | set("¢£¬¯¦¥₩")


def in_turn(text, *sets):
    for name in sets:
        text = zenfold.convert(text, name)
    return text


def zen_to_han_expected(text, ascii, digit, kana):
    """The shipped sets of the flags' groups, one after the other (no group
    converts what another writes)."""
    sets = (["digit"] if digit else []) + (["alpha", "symbol", "space", "sign"] if ascii else [])
    return in_turn(text, *sets, *(["kana"] if kana else []))


def han_to_zen_expected(text, ascii, digit, kana):
    """wideall character by character for the classes of ascii and digit,
    then widekana, the only one with joined pairs."""
    out = "".join(zenfold.convert(c, "wideall") if (digit and "0" <= c <= "9") or (ascii and c in WIDE_ASCII_CLASS)
                  else c for c in text)
    return zenfold.convert(out, "widekana") if kana else out


@pytest.mark.parametrize("ascii,digit,kana", FLAGS)
def test_zen_to_han_flags(ascii, digit, kana):
    for text in ("".join(FULL), mixed(FULL, HALF, seed=2)):
        assert zenfold.zen_to_han(text, ascii=ascii, digit=digit, kana=kana) == \
            zen_to_han_expected(text, ascii, digit, kana)


@pytest.mark.parametrize("ascii,digit,kana", FLAGS)
def test_han_to_zen_flags(ascii, digit, kana):
    for text in ("".join(HALF), mixed(HALF, FULL, seed=3)):
        assert zenfold.han_to_zen(text, ascii=ascii, digit=digit, kana=kana) == \
            han_to_zen_expected(text, ascii, digit, kana)


@pytest.mark.parametrize("helper,set_name,pools", [
    (zenfold.zen_to_han, "all", (FULL, HALF)),
    (zenfold.han_to_zen, "wideall", (HALF, FULL)),
    (zenfold.hira_to_kata, "hira2kata", (HIRAGANA, KATAKANA)),
    (zenfold.kata_to_hira, "kata2hira", (KATAKANA, HIRAGANA)),
])
def test_helper_is_its_set(helper, set_name, pools):
    for text in ("".join(pools[0]), mixed(*pools, seed=4)):
        assert helper(text) == zenfold.convert(text, set_name) != text


def test_known_words():
    assert zenfold.han_to_zen("ﾃﾞｰﾀﾍﾞｰｽ") == "データベース"
    assert zenfold.zen_to_han("データベース") == "ﾃﾞｰﾀﾍﾞｰｽ"
    assert zenfold.han_to_zen("ﾊﾟﾊﾟ ｳﾞｧｲｵﾘﾝ ﾞ") == "パパ　ヴァイオリン　゛"
    assert zenfold.zen_to_han("ＡＢＣ１２３　ガギグ", kana=False) == "ABC123 ガギグ"


@pytest.mark.parametrize("helper,text,flags,expected", [
    (zenfold.zen_to_han, "ＡＢＣ", {"ignore": "Ｂ"}, "AＢC"),
    (zenfold.zen_to_han, "ガカ", {"ignore": "ガ"}, "ガｶ"),
    (zenfold.zen_to_han, "ＡＢＣ", {"ignore": "xyz"}, "ABC"),
    (zenfold.han_to_zen, "ｶﾞｷﾞ", {"ignore": "ﾞ"}, "カﾞキﾞ"),  # the mark: no pair, no mark of its own
    (zenfold.han_to_zen, "ｶﾞｷﾞ", {"ignore": "ｶ"}, "ｶ゛ギ"),  # the base: its pair goes with it
    (zenfold.han_to_zen, "a1ｱ", {"ignore": "1", "kana": False}, "ａ1ｱ"),
    (zenfold.hira_to_kata, "ひらがな", {"ignore": "が"}, "ヒラがナ"),
    (zenfold.kata_to_hira, "カタカナ", {"ignore": "カ"}, "カたカな"),
])
def test_ignore(helper, text, flags, expected):
    assert helper(text, **flags) == expected
    assert helper(text, **flags) == expected  # and again, from the kept set


@pytest.mark.parametrize("helper,text,expected", [
    (zenfold.zen_to_han, "", ""),
    (zenfold.han_to_zen, "", ""),
    (zenfold.zen_to_han, "café ÿ naïve", "café ÿ naïve"),  # Latin-1, unchanged
    (zenfold.han_to_zen, "café", "ｃａｆé"),  # Latin-1 to UCS-2
    (zenfold.zen_to_han, "ＡＢＣ", "ABC"),  # UCS-2 to ASCII
    (zenfold.zen_to_han, "ＡＢé", "ABé"),  # UCS-2 to Latin-1
    (zenfold.zen_to_han, "𠮷ＡＢ😀", "𠮷AB😀"),  # UCS-4 stays
    (zenfold.han_to_zen, "😀ab", "😀ａｂ"),
    (zenfold.zen_to_han, "𠮷\U0010fffdＡ", "𠮷\U0010fffdA"),  # characters far apart above the BMP
    (zenfold.zen_to_han, "\ud800Ａ\udfff\ud83d\ude00", "\ud800A\udfff\ud83d\ude00"),  # lone surrogates, even in a row
    (zenfold.han_to_zen, "\udcffa\ud800", "\udcffａ\ud800"),
    (zenfold.zen_to_han, "Ａ\r\nＢ\rＣ\n", "A\r\nB\rC\n"),  # line ends as they are
])
def test_code_unit_widths(helper, text, expected):
    result = helper(text)
    # equal strings of the same width: a result in a wider form than its
    # characters need would not compare equal, nor hash the same
    assert type(result) is str and result == expected and hash(result) == hash(expected)


@pytest.mark.parametrize("add,text,expected", [
    ({"😀": "a"}, "😀x😀", "axa"),  # UCS-4 to ASCII
    ({"a": "😀"}, "abc", "😀bc"),  # ASCII to UCS-4
    ({"é": "ｅ"}, "éa", "ｅa"),  # Latin-1 to UCS-2
    ({"ｅ": "é"}, "ｅｅ", "éé"),  # UCS-2 to Latin-1
    ({"a": "😀😀"}, "a", "😀😀"),  # one to two
    ({"😀a": "b"}, "😀a😀", "b😀"),  # a joined pair
])
def test_width_follows_result(add, text, expected):
    result = zenfold.convert(text, zenfold.Set([], add=add))
    assert result == expected and hash(result) == hash(expected)


def test_helper_sets_built_once(monkeypatch):
    """Threads that call a helper build its set once between them, or not
    at all where an earlier test in the same run built it; their ignore
    strings build none."""
    import zenfold._set
    built = []

    class Counted(zenfold._set.Set):
        def __init__(self, *args, **kwargs):
            built.append(args)
            super().__init__(*args, **kwargs)

    monkeypatch.setattr(zenfold._set, "Set", Counted)
    start = threading.Barrier(8)
    results = []

    def call():
        start.wait()
        for i in range(50):
            results.append(jaconv.enlargesmallkana("きょうのＣ", ignore=f"Ｃ⁂{i}"))

    threads = [threading.Thread(target=call) for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(built) <= 1 and set(results) == {"きようのＣ"}


def test_arguments():
    assert zenfold.zen_to_han(text="Ａ", ascii=0) == "Ａ"  # flags are taken for their truth
    with pytest.raises(TypeError):
        zenfold.zen_to_han(b"A")
    with pytest.raises(TypeError):
        zenfold.zen_to_han("A", True)  # the flags are keywords
    with pytest.raises(TypeError):
        zenfold.hira_to_kata("a", kana=False)
    with pytest.raises(TypeError):
        zenfold.zen_to_han("a", ignore=["a"])
    with pytest.raises(TypeError):
        zenfold.zen_to_han()
