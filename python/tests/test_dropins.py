"""zenfold.mojimoji and zenfold.jaconv on the cases of those libraries'
public documentation, their argument order and defaults, and where
zenfold's answer is its own."""
import doctest
import inspect

import pytest
from zenfold import jaconv, mojimoji

DOCUMENTED = [
    # mojimoji's README
    (mojimoji.zen_to_han, ("アイウａｂｃ０１２",), {}, "ｱｲｳabc012"),
    (mojimoji.zen_to_han, ("アイウａｂｃ０１２",), {"kana": False}, "アイウabc012"),
    (mojimoji.zen_to_han, ("アイウａｂｃ０１２",), {"digit": False}, "ｱｲｳabc０１２"),
    (mojimoji.zen_to_han, ("アイウａｂｃ０１２",), {"ascii": False}, "ｱｲｳａｂｃ012"),
    (mojimoji.han_to_zen, ("ｱｲｳabc012",), {}, "アイウａｂｃ０１２"),
    (mojimoji.han_to_zen, ("ｱｲｳabc012",), {"kana": False}, "ｱｲｳａｂｃ０１２"),
    (mojimoji.han_to_zen, ("ｱｲｳabc012",), {"digit": False}, "アイウａｂｃ012"),
    (mojimoji.han_to_zen, ("ｱｲｳabc012",), {"ascii": False}, "アイウabc０１２"),
    # jaconv's README
    (jaconv.hira2kata, ("ともえまみ",), {}, "トモエマミ"),
    (jaconv.hira2hkata, ("ともえまみ",), {}, "ﾄﾓｴﾏﾐ"),
    (jaconv.kata2hira, ("巴マミ",), {}, "巴まみ"),
    (jaconv.h2z, ("ﾃｨﾛ･ﾌｨﾅｰﾚ",), {}, "ティロ・フィナーレ"),
    (jaconv.h2z, ("abc",), {"kana": False, "ascii": True, "digit": False}, "ａｂｃ"),
    (jaconv.h2z, ("123",), {"kana": False, "ascii": False, "digit": True}, "１２３"),
    (jaconv.h2z, ("ｱabc123",), {"kana": False, "digit": True, "ascii": True}, "ｱａｂｃ１２３"),
    (jaconv.hankaku2zenkaku, ("ﾃｨﾛ･ﾌｨﾅｰﾚabc123",), {}, "ティロ・フィナーレabc123"),
    (jaconv.z2h, ("ティロ・フィナーレ",), {}, "ﾃｨﾛ･ﾌｨﾅｰﾚ"),
    (jaconv.z2h, ("ａｂｃ",), {"kana": False, "ascii": True, "digit": False}, "abc"),
    (jaconv.z2h, ("１２３",), {"kana": False, "ascii": False, "digit": True}, "123"),
    (jaconv.z2h, ("アａｂｃ１２３",), {"kana": False, "digit": True, "ascii": True}, "アabc123"),
    (jaconv.zenkaku2hankaku, ("ティロ・フィナーレａｂｃ１２３",), {}, "ﾃｨﾛ･ﾌｨﾅｰﾚａｂｃ１２３"),
    (jaconv.enlargesmallkana, ("さくらきょうこ",), {}, "さくらきようこ"),
    # jaconv's function documentation, ignore= among them
    (jaconv.hira2kata, ("まどまぎ",), {"ignore": "ど"}, "マどマギ"),
    (jaconv.hira2hkata, ("ともえまみ",), {"ignore": "み"}, "ﾄﾓｴﾏみ"),
    (jaconv.kata2hira, ("マミサン",), {"ignore": "ン"}, "まみさン"),
    (jaconv.h2z, ("ｱｲｳｴｵ",), {}, "アイウエオ"),
    (jaconv.h2z, ("ｱｲｳｴｵ",), {"ignore": "ｱ"}, "ｱイウエオ"),
    (jaconv.h2z, ("abcd",), {"ascii": True}, "ａｂｃｄ"),
    (jaconv.h2z, ("1234",), {"digit": True}, "１２３４"),
    (jaconv.z2h, ("アイウエオ",), {}, "ｱｲｳｴｵ"),
    (jaconv.z2h, ("アイウエオ",), {"ignore": "ア"}, "アｲｳｴｵ"),
    (jaconv.z2h, ("ａｂｃｄ",), {"ascii": True}, "abcd"),
    (jaconv.z2h, ("１２３４",), {"digit": True}, "1234"),
]


@pytest.mark.parametrize("function,args,keywords,expected", DOCUMENTED)
def test_documented(function, args, keywords, expected):
    assert function(*args, **keywords) == expected


@pytest.mark.parametrize("call,expected", [
    (lambda: mojimoji.zen_to_han("アａ０", False), "ｱａ0"),  # ascii, digit, kana by position
    (lambda: mojimoji.zen_to_han("アａ０", True, False), "ｱa０"),
    (lambda: mojimoji.han_to_zen("ｱa0", True, True, False), "ｱａ０"),
    (lambda: jaconv.z2h("アイａ１", "イ"), "ｱイａ１"),  # ignore by position; kana alone by default
    (lambda: jaconv.z2h("アイａ１", "", False, True), "アイa１"),  # then kana, ascii, digit
    (lambda: jaconv.h2z("ｱa1", "", True, False, True), "アa１"),
    (lambda: jaconv.h2z("ｶﾞ", "ﾞ"), "カﾞ"),  # an ignored mark is never joined
    (lambda: jaconv.hira2kata("ゝゞゔ"), "ヽヾヴ"),
    (lambda: jaconv.kata2hira("ヷヽ"), "ヷゝ"),  # no hiragana for ヷ
    (lambda: jaconv.hira2hkata("がゔゕカ"), "ｶﾞｳﾞヵカ"),  # hiragana only; ゕ has no half-width form
    (lambda: jaconv.enlargesmallkana("ぁァｧㇰゎヮヵゖ", "ゎ"), "あアｱクゎワカけ"),
])
def test_argument_order(call, expected):
    assert call() == expected


@pytest.mark.parametrize("call,expected", [
    (lambda: jaconv.h2z("ﾜﾞｦﾞ"), "ヷヺ"),  # joined, as Unicode has them
    (lambda: jaconv.z2h("ヷヺ"), "ﾜﾞｦﾞ"),
    (lambda: mojimoji.han_to_zen("ﾜﾞ ﾞ"), "ヷ　゛"),  # a mark that joins nothing: ゛
    (lambda: mojimoji.zen_to_han("ヷ"), "ﾜﾞ"),
])
def test_zenfold_own(call, expected):
    assert call() == expected


@pytest.mark.parametrize("call", [
    lambda: mojimoji.zen_to_han(b"a"),
    lambda: mojimoji.zen_to_han("a", True, True, True, True),  # too many
    lambda: mojimoji.zen_to_han("a", ignore="a"),  # mojimoji has no ignore
    lambda: jaconv.z2h("a", ["a"]),
    lambda: jaconv.hira2kata("a", "", True),
    lambda: jaconv.kata2hira(text="a", kana=True),
    lambda: jaconv.h2z(),
])
def test_wrong_arguments(call):
    with pytest.raises(TypeError):
        call()


def test_manual():
    """The examples of each function's help give what they show."""
    for module in (mojimoji, jaconv):
        tried = doctest.testmod(module, extraglobs={module.__name__.split(".")[-1]: module})
        assert tried.failed == 0 and tried.attempted >= 2


def test_names():
    assert mojimoji.__all__ == ["zen_to_han", "han_to_zen"]
    for module in (mojimoji, jaconv):
        for name in module.__all__:
            function = getattr(module, name)
            assert function.__module__ == module.__name__ and function.__name__ == name
    assert str(inspect.signature(jaconv.h2z)) == \
        "(text, ignore='', kana=True, ascii=False, digit=False)"
