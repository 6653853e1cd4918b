#!/usr/bin/env python3
"""The shipped table sets: they are what tools/make_tables.py generates, and
the built filter converts every character of each set, in each encoding, to
its replacement while passing other text unchanged.

    tests/table_sets_test.py PATH_TO_ZENFOLD
"""
import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, "tables")
ZENFOLD = None
CODECS = {"utf-8": ("utf-8", "C.UTF-8"), "cp932": ("cp932", "ja_JP.SJIS"), "euc-jp": ("euc_jp", "ja_JP.eucJP")}
SETS = ["ascii", "kana", "all", "wide"]


def run(folder, locale, data):
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": locale}
    done = subprocess.run([ZENFOLD], cwd=folder, input=data, capture_output=True, env=env, check=True)
    return done.stdout


def read_lines(path, codec):
    with open(path, "rb") as f:
        lines = f.read().decode(codec).split("\n")
    return lines[0], lines[1]


class TableSets(unittest.TestCase):
    def test_generated_files_are_checked_in(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_tables.py"), out], check=True)
            for s in SETS:
                for enc in CODECS:
                    for name in ("zenkaku.def", "hankaku.def"):
                        a, b = os.path.join(out, s, enc, name), os.path.join(TABLES, s, enc, name)
                        self.assertTrue(filecmp.cmp(a, b, shallow=False), f"{s}/{enc}/{name} differs")
        for name in ("zenkaku.def", "hankaku.def"):
            self.assertTrue(filecmp.cmp(os.path.join(ROOT, "example", name), os.path.join(TABLES, "all", "utf-8", name),
                                        shallow=False), f"example/{name}")

    def test_every_character_of_every_set_converts(self):
        for s in SETS:
            for enc, (codec, locale) in CODECS.items():
                with self.subTest(set=s, encoding=enc):
                    folder = os.path.join(TABLES, s, enc)
                    z_single, z_pair = read_lines(os.path.join(folder, "zenkaku.def"), codec)
                    h_single, h_pair = read_lines(os.path.join(folder, "hankaku.def"), codec)
                    self.assertEqual(len(h_single), len(z_single))
                    self.assertEqual(len(h_pair), 2 * len(z_pair))
                    keep = "漢字とひらがな" if s == "wide" else "漢字とひらがな plain ASCII 123"
                    text = z_single + keep + z_pair + "\n" + keep + "\n"
                    expected = h_single + keep + h_pair + "\n" + keep + "\n\n\n"
                    got = run(folder, locale, text.encode(codec))
                    self.assertEqual(got, expected.replace("\n", "\r\n").encode(codec))

    def test_spot_checks(self):
        cases = [
            ("all", "utf-8", "ＡＢＣ　ガパヴ、。ー「ヷ」ヲ漢字ａ１！", "ABC ｶﾞﾊﾟｳﾞ､｡ｰ｢ﾜﾞ｣ｦ漢字a1!"),
            ("all", "cp932", "ＡＢＣ　ガパヴ、。ー漢字", "ABC ｶﾞﾊﾟｳﾞ､｡ｰ漢字"),
            ("all", "euc-jp", "ＡＢＣ　ガパヴ、。ー漢字", "ABC ｶﾞﾊﾟｳﾞ､｡ｰ漢字"),
            ("ascii", "utf-8", "ＡＢＣ　ガ", "ABC ガ"),
            ("kana", "utf-8", "ＡＢＣ　ガ゛", "ＡＢＣ　ｶﾞﾞ"),
            ("wide", "utf-8", "Hello, 2026!", "Ｈｅｌｌｏ，　２０２６！"),
        ]
        for s, enc, text, expected in cases:
            with self.subTest(set=s, encoding=enc, text=text):
                codec, locale = CODECS[enc]
                got = run(os.path.join(TABLES, s, enc), locale, (text + "\n").encode(codec))
                self.assertEqual(got.decode(codec), expected + "\r\n\r\n\r\n")


if __name__ == "__main__":
    ZENFOLD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
