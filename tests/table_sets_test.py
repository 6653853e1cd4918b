#!/usr/bin/env python3
"""The shipped table sets: they are what tools/make_tables.sh makes with
zenfold-tables, zenfold-tables --check finds them clean, and the built filter
converts, in each encoding, exactly the characters each set names by Unicode's
data, leaving every other character unchanged, and `wideall` gives back each
character that `all` changes.

    tests/table_sets_test.py PATH_TO_ZENFOLD
"""
import filecmp
import os
import subprocess
import sys
import tempfile
import unicodedata
import unittest

from companion_support import CODECS, ROOT, SETS, TABLES, convert, plain_env, zenfold_tables

ZENFOLD = None


def nfkc(text):
    return unicodedata.normalize("NFKC", text)


def wide_to_ascii(*ranges):
    return {chr(c): nfkc(chr(c)) for low, high in ranges for c in range(low, high + 1)}


def kana_model():
    """Each katakana or punctuation mark that half-width forms (alone or with
    a sound mark) compose to under NFKC, with those forms."""
    halves = [chr(c) for c in range(0xFF61, 0xFFA0)]
    model = {"\u309B": "\uFF9E", "\u309C": "\uFF9F"}  # the spacing sound marks
    for half in halves:
        full = nfkc(half)
        if unicodedata.category(full) != "Mn":
            model[full] = half
        for mark in "\uFF9E\uFF9F":
            voiced = nfkc(half + mark)
            if len(voiced) == 1:
                model[voiced] = half + mark
    return model


def widened(model):
    """The way back of a model: each result to the character it came from."""
    return {v: k for k, v in model.items()}


def models():
    digit = wide_to_ascii((0xFF10, 0xFF19))
    alpha = wide_to_ascii((0xFF21, 0xFF3A), (0xFF41, 0xFF5A))
    symbol = wide_to_ascii((0xFF01, 0xFF0F), (0xFF1A, 0xFF20), (0xFF3B, 0xFF40), (0xFF5B, 0xFF5E))
    space = {"\u3000": " "}
    sign = dict(zip("￠￡￢￣￤￥￦", "¢£¬¯¦¥₩"))
    ascii_ = {**digit, **alpha, **symbol, **space}
    hira2kata = {chr(c): chr(c + 0x60) for c in [*range(0x3041, 0x3097), 0x309D, 0x309E]}
    return {
        "digit": digit, "alpha": alpha, "symbol": symbol, "space": space, "sign": sign, "ascii": ascii_,
        "kana": kana_model(), "all": {**ascii_, **sign, **kana_model()},
        "wide": widened(ascii_),
        "widekana": widened(kana_model()),
        "wideall": {**widened(ascii_), **widened(kana_model()), **widened(sign)},
        "hira2kata": hira2kata, "kata2hira": {v: k for k, v in hira2kata.items()},
    }


def exact(c, codec):
    try:
        return c.encode(codec).decode(codec) == c
    except UnicodeError:
        return False


def repertoire(codec):
    """Every character with bytes of its own in the codec: the printable
    part of the Basic Multilingual Plane and a few characters beyond it."""
    chars = [chr(c) for c in [*range(0x20, 0x7F), *range(0xA0, 0xD800), *range(0xE000, 0x10000), 0x2000B, 0x1F600]]
    return "".join(c for c in chars if exact(c, codec))


def by_model(model, text):
    """text converted by a model whose keys are one character or two: two
    that are a key are taken together first."""
    out, i = [], 0
    while i < len(text):
        if len(text[i:i + 2]) == 2 and text[i:i + 2] in model:
            out.append(model[text[i:i + 2]])
            i += 2
        else:
            out.append(model.get(text[i], text[i]))
            i += 1
    return "".join(out)


class TableSets(unittest.TestCase):
    def test_generated_files_are_checked_in(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([os.path.join(ROOT, "tools", "make_tables.sh"), out], check=True, env=plain_env(),
                           stderr=subprocess.DEVNULL)
            compared = filecmp.dircmp(out, TABLES)
            self.assertEqual(sorted(compared.common_dirs), sorted(SETS))
            self.assertEqual(compared.left_only + compared.right_only, [])
            for s in SETS:
                for enc in CODECS:
                    for name in ("zenkaku.def", "hankaku.def"):
                        a, b = os.path.join(out, s, enc, name), os.path.join(TABLES, s, enc, name)
                        self.assertTrue(filecmp.cmp(a, b, shallow=False), f"{s}/{enc}/{name} differs")
        for name in ("zenkaku.def", "hankaku.def"):
            self.assertTrue(filecmp.cmp(os.path.join(ROOT, "example", name), os.path.join(TABLES, "all", "utf-8", name),
                                        shallow=False), f"example/{name}")

    def test_cp932_files_hold_the_byte_forms_iconv_writes(self):
        """A character CP932 gives several byte forms is in the one Windows
        and glibc's iconv write (＂ as FA 57, not EE FC)."""
        for s in SETS:
            for name in ("zenkaku.def", "hankaku.def"):
                with self.subTest(set=s, file=name):
                    with open(os.path.join(TABLES, s, "cp932", name), "rb") as f:
                        data = f.read()
                    iconv = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"], input=data.decode("cp932").encode(),
                                           capture_output=True, check=True)
                    self.assertEqual(data, iconv.stdout)
        with open(os.path.join(TABLES, "symbol", "cp932", "zenkaku.def"), "rb") as f:
            data = f.read()
        self.assertIn(b"\xfa\x57", data)  # ＂
        self.assertNotIn(b"\xee\xfc", data)

    def test_each_set_converts_its_characters_and_no_others(self):
        expected_sets = models()
        for enc, codec in CODECS.items():
            chars = repertoire(codec)
            for s in SETS:
                with self.subTest(set=s, encoding=enc):
                    model = {c: r for c, r in expected_sets[s].items() if all(exact(x, codec) for x in c + r)}
                    self.assertTrue(model or (s, enc) == ("sign", "cp932"))
                    # every character, then each joined pair between two characters that join nothing
                    text = chars + "".join("\n" + c + "\n" for c in model if len(c) == 2)
                    got = convert(ZENFOLD, os.path.join(TABLES, s, enc), enc, text)
                    self.assertEqual(got, by_model(model, text))

    def test_wideall_gives_back_each_character_all_changes(self):
        for enc, codec in CODECS.items():
            with self.subTest(encoding=enc):
                text = repertoire(codec)
                half = convert(ZENFOLD, os.path.join(TABLES, "all", enc), enc, "\n".join(text)).split("\n")
                back = convert(ZENFOLD, os.path.join(TABLES, "wideall", enc), enc, "\n".join(half)).split("\n")
                changed = [(c, b) for c, h, b in zip(text, half, back) if h != c]
                self.assertGreater(len(changed), 180)
                self.assertEqual([c for c, _ in changed], [b for _, b in changed])

    def test_zenfold_tables_finds_every_set_clean(self):
        for s in SETS:
            with self.subTest(set=s):
                done = zenfold_tables(["--check", os.path.join(TABLES, s)])
                self.assertEqual((done.returncode, done.stderr), (0, b""), done.stdout)
                self.assertEqual(done.stdout.count(b": no problems; "), len(CODECS))

    def test_spot_checks(self):
        cases = [
            ("all", "utf-8", "ＡＢＣ　ガパヴ、。ー「ヷ」ヲ漢字ａ１！￥", "ABC ｶﾞﾊﾟｳﾞ､｡ｰ｢ﾜﾞ｣ｦ漢字a1!¥"),
            ("all", "cp932", "ＡＢＣ　ガパヴ、。ー漢字￥", "ABC ｶﾞﾊﾟｳﾞ､｡ｰ漢字￥"),
            ("all", "euc-jp", "ＡＢＣ　ガパヴ、。ー漢字￣￥", "ABC ｶﾞﾊﾟｳﾞ､｡ｰ漢字¯￥"),
            ("digit", "utf-8", "ＡＢ１２", "ＡＢ12"),
            ("kana", "utf-8", "ＡＢＣ　ガ゛", "ＡＢＣ　ｶﾞﾞ"),
            ("wide", "utf-8", "Hello, 2026!", "Ｈｅｌｌｏ，　２０２６！"),
            ("hira2kata", "cp932", "ひらがなゝ、カナ", "ヒラガナヽ、カナ"),
            ("kata2hira", "utf-8", "カタカナヾヷｶ", "かたかなゞヷｶ"),
            ("widekana", "utf-8", "ｶﾞｲﾄﾞ ﾊﾟﾝ ｳﾞﾜﾞｦﾞ ｰ｡｢｣､･ ﾞ ﾟ ｱﾞ ABC", "ガイド パン ヴヷヺ ー。「」、・ ゛ ゜ ア゛ ABC"),
            ("widekana", "cp932", "ｶﾞｲﾄﾞ ﾜﾞ", "ガイド ワ゛"),
            ("wideall", "utf-8", "ﾃﾞｰﾀﾍﾞｰｽ ﾊﾟｽﾜｰﾄﾞ ABC ¢", "データベース　パスワード　ＡＢＣ　￠"),
            ("wideall", "cp932", "ﾃﾞｰﾀﾍﾞｰｽ ﾊﾟｽﾜｰﾄﾞ ABC", "データベース　パスワード　ＡＢＣ"),
            ("wideall", "euc-jp", "ﾃﾞｰﾀﾍﾞｰｽ ﾊﾟｽﾜｰﾄﾞ ABC", "データベース　パスワード　ＡＢＣ"),
        ]
        for s, enc, text, expected in cases:
            with self.subTest(set=s, encoding=enc, text=text):
                self.assertEqual(convert(ZENFOLD, os.path.join(TABLES, s, enc), enc, text + "\n"), expected + "\n")


if __name__ == "__main__":
    ZENFOLD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
