"""ignore= against the sets it once built, one for each value: the same
results on random text and ignore strings, for every helper and flag; the
edges of joined pairs and code-unit widths; memory flat over many values."""
import random
import tracemalloc

import pytest
import zenfold
from zenfold import jaconv
from zenfold._resolve import HELPERS, helper_set
from conftest import FULL, HALF_KANA, HIRAGANA, OTHERS

# The helper's function by its kind, and whether it takes the flags.
CALLS = {
    "zen_to_han": (zenfold.zen_to_han, True),
    "han_to_zen": (zenfold.han_to_zen, True),
    "hira_to_kata": (zenfold.hira_to_kata, False),
    "kata_to_hira": (zenfold.kata_to_hira, False),
    "hira_to_hkata": (jaconv.hira2hkata, False),
    "enlarge_small_kana": (jaconv.enlargesmallkana, False),
}
# Bases and sound marks of joined pairs, what becomes a pair, characters of
# each width, lone surrogates and line ends, so that ignored characters
# fall inside pairs, beside them and between them.
POOL = (HALF_KANA[:12] + list("ｶｷﾊﾜｦｳﾞﾟﾞﾟ") + FULL[::9] + HIRAGANA[::5] + list("ガヷヴぁッｯゕ")
        + OTHERS + list("aZ1 ¥é") + ["\ud800", "\r"])


def old_way(kind, flags, ignore):
    """The set the old way built for an ignore string: the helper's own
    without the entries of those characters."""
    return helper_set(HELPERS.index(kind), *flags, exclude=ignore)


def call(kind, text, flags, ignore):
    function, takes_flags = CALLS[kind]
    chosen = dict(zip(("ascii", "digit", "kana"), flags)) if takes_flags else {}
    return function(text, ignore=ignore, **chosen)


@pytest.mark.parametrize("kind", list(CALLS))
def test_as_the_set_without_them(kind):
    rng = random.Random(kind)
    for _ in range(12):
        flags = tuple(rng.random() < 0.7 for _ in range(3)) if CALLS[kind][1] else (True, True, True)
        ignore = "".join(rng.choice(POOL) for _ in range(rng.choice([1, 1, 2, 3, 6])))
        by_set = old_way(kind, flags, ignore)
        for _ in range(8):
            text = "".join(rng.choice(POOL) for _ in range(rng.randrange(1, 60)))
            assert call(kind, text, flags, ignore) == zenfold.convert(text, by_set), (text, ignore)


@pytest.mark.parametrize("function,text,ignore,expected", [
    (zenfold.zen_to_han, "ガ", "ｶﾞ", "ｶﾞ"),  # a pair written for one character: its FROM is not ignored
    (zenfold.han_to_zen, "ｶﾞｶﾞ", "ﾞ", "カﾞカﾞ"),  # the mark, never joined nor replaced
    (zenfold.han_to_zen, "ﾞｶﾞｶ", "ｶ", "゛ｶ゛ｶ"),  # the base: the mark after it stands alone
    (zenfold.han_to_zen, "ｶﾞ", "ｶﾞ", "ｶﾞ"),  # the whole text
    (zenfold.han_to_zen, "ｶﾞ", "ｶｶｶ", "ｶ゛"),  # repeated characters
    (zenfold.zen_to_han, "Ａ😀Ｂ", "😀", "A😀B"),  # an ignored character wider than the rest of the result
    (zenfold.zen_to_han, "ＡéＢ", "é", "AéB"),  # Latin-1 kept in an ASCII result
    (zenfold.zen_to_han, "ＡＢ", "😀é", "AB"),  # none in the text
    (zenfold.zen_to_han, "\udc00Ａ\r\n", "\udc00\r", "\udc00A\r\n"),
    (zenfold.zen_to_han, "".join(FULL), "".join(FULL), "".join(FULL)),  # more than a few: all of the set
    (zenfold.zen_to_han, "ＡＢ" * 5000 + "Ｃ", "Ｂ", "AＢ" * 5000 + "C"),  # long: the GIL released
])
def test_edges(function, text, ignore, expected):
    result = function(text, ignore=ignore)
    assert result == expected and hash(result) == hash(expected)  # the narrowest form too


def test_memory_flat_over_many_values():
    """Each ignore string used to build and keep a set of its own; now none
    is built, and 10,000 distinct strings leave nothing behind."""
    text = "ＡＢＣ１２３　データベースｶﾀｶﾅですね"
    values = [chr(0x4E00 + i % 5000) + chr(0x30A1 + i % 90) + str(i) for i in range(10_000)]
    for value in values[:50]:  # the helpers' sets built, and what Python caches on a first call
        zenfold.zen_to_han(text, ignore=value)
        zenfold.han_to_zen(text, ignore=value)
    tracemalloc.start()
    try:
        before, _ = tracemalloc.get_traced_memory()
        for value in values:
            zenfold.zen_to_han(text, ignore=value)
            zenfold.han_to_zen(text, ignore=value)
        after, _ = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert after - before < 64 * 1024
