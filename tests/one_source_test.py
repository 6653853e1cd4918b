#!/usr/bin/env python3
"""What zenfold-tables (Python) keeps a copy of, checked against the built
programs, whose C++ is the source: the folder of each codeset name
(src/text/codeset_names.cpp, zenfold_encoding), the locale's encoding
(src/commands/with_encoding.cpp, locale_encoding) and the characters zenfold reads
of a definition line (LINE_CAPACITY in src/text/limits.hpp, LINE_LIMIT).

    tests/one_source_test.py PATH_TO_ZENFOLD PATH_TO_ZENFOLD_WITH
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

from companion_support import ROOT, plain_env, program, run_on_pipe, zenfold_tables

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools"))
from zenfold_tables.common import LINE_LIMIT  # noqa: E402
from zenfold_tables.encodings import zenfold_encoding  # noqa: E402

ZENFOLD = ZENFOLD_WITH = None

# The names README.md lists, and the others zenfold knows.
KNOWN = ["UTF-8", "65001", "SJIS", "Shift_JIS", "CP932", "MS932", "Windows-31J", "932", "EUC-JP", "eucJP",
         "GBK", "CP936", "936", "GB2312", "EUC-KR", "UHC", "CP949", "949", "BIG5", "BIG5-HKSCS", "CP950", "950",
         "CP437", "CP850", "CP866", "KOI8-R", "KOI8-U", "koi8_ru", "ISO8859-1",
         *(f"ISO-8859-{n}" for n in range(1, 17)), *(f"CP125{n}" for n in range(10)),
         *(f"Windows-125{n}" for n in range(10))]
# Names it does not know, some a step from one it does; and letters and
# digits that Python's str methods take for ASCII ones.
UNKNOWN = ["-_", "UTF-16", "UTF8X", "UTF", "latin1", "ASCII", "SJIS2", "EUC", "EUC-TW", "ISO-8859", "ISO-8859-",
           "ISO-8859-1x", "ISO-8859-+1", "KOI8", "KOI8-", "CP125", "CP12510", "CP125x", "Windows-125", "Windows-31",
           "BIG5HK", "nosuch", "ſjis", "ıso-8859-1", "wındows-1252", "ISO-8859-١", "CP125٣", "ＳＪＩＳ", "KOI8-Ω"]


def spellings(name):
    """name as given, in either case, with '-' and '_' swapped, dropped and
    doubled: all the same name to zenfold."""
    variants = [name, name.lower(), name.upper(), name.swapcase(), name.replace("-", "_"),
                name.replace("_", "-"), name.replace("-", "").replace("_", ""), name.replace("-", "-_"),
                "_" + name + "-"]
    return [v for v in dict.fromkeys(variants) if v]  # (-e takes no empty word)


def zenfold_with(args, data, env):
    done, _ = run_on_pipe(program(ZENFOLD_WITH, *args), data, env=env)
    return done.returncode, done.stderr.decode("utf-8", "surrogateescape")


def folder_told(message):
    """The encoding folder that zenfold-with's message names, as it asks
    zenfold-tables -e for it when a set has none; None for an unknown name."""
    told = re.fullmatch(r'zenfold-with: (?:-: )?set "empty" has no tables for encoding .*; '
                        r"make them with zenfold-tables -e (.*)\n", message, re.S)
    if told:
        return told.group(1)
    if re.fullmatch(r'zenfold-with: unknown encoding ".*"; zenfold knows .*\n', message, re.S):
        return None
    raise AssertionError(f"unexpected message: {message!r}")


class EmptySet(unittest.TestCase):
    """A table root whose set "empty" has no encoding folder: zenfold-with
    names the folder it would read for any encoding it settles on."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        os.mkdir(os.path.join(self.tmp.name, "empty"))

    def tearDown(self):
        self.tmp.cleanup()

    def env(self, **variables):
        return plain_env(ZENFOLD_TABLES=self.tmp.name, **variables)


class CodesetNames(EmptySet):
    def test_every_spelling_names_the_folder_zenfold_with_reads(self):
        names = [n for name in KNOWN + UNKNOWN for n in spellings(name)]
        known = 0
        for name in names:
            with self.subTest(name=name):
                status, message = zenfold_with(["-e", name.encode(), "empty"], b"", self.env())
                self.assertEqual(status, 2)
                folder = folder_told(message)
                self.assertEqual(zenfold_encoding(name), folder)
                known += folder is not None
        self.assertGreater(known, 300)
        self.assertLess(known, len(names) - 100)


def python_locale_encoding(variables):
    """zenfold-tables' locale_encoding in an environment of these variables,
    or None when it refuses the locale's codeset."""
    code = ("import sys; sys.path.insert(0, sys.argv[1])\n"
            "from zenfold_tables.common import UsageError\n"
            "from zenfold_tables.encodings import locale_encoding\n"
            "try:\n    print(locale_encoding())\nexcept UsageError:\n    print()\n")
    done = subprocess.run([sys.executable, "-c", code, os.path.join(ROOT, "tools")], capture_output=True,
                          check=True, env=plain_env(**variables))
    return done.stdout.decode().strip() or None


# Each row: the locale variables and the encoding folder they make first
# (None: a codeset zenfold does not know, so no first).
LOCALES = [
    ({}, "utf-8"),
    ({"LANG": "C"}, "utf-8"),
    ({"LANG": "POSIX"}, "utf-8"),
    ({"LANG": "xx_YY"}, "utf-8"),  # no codeset, no such locale
    ({"LANG": "ja_JP.UTF-8"}, "utf-8"),
    ({"LANG": "C.utf8"}, "utf-8"),
    ({"LANG": "ja_JP.SJIS"}, "cp932"),
    ({"LANG": "ja_JP.Shift_JIS"}, "cp932"),
    ({"LANG": "ja_JP.eucJP"}, "euc-jp"),
    ({"LANG": "ja_JP.EUC-JP@variant"}, "euc-jp"),
    ({"LANG": "ru_RU.KOI8-R"}, "koi8-r"),
    ({"LANG": "de_DE.ISO-8859-15@euro"}, "iso-8859-15"),
    ({"LANG": "zh_CN.GBK"}, "gbk"),
    ({"LANG": "zh_TW.Big5"}, "big5"),
    ({"LANG": "ru_RU.CP1251"}, "cp1251"),
    ({"LANG": "ja_JP.nosuch"}, None),
    ({"LANG": "ja_JP.UTF-16"}, None),
    ({"LC_CTYPE": "ja_JP.SJIS", "LANG": "ja_JP.eucJP"}, "cp932"),
    ({"LC_ALL": "ja_JP.eucJP", "LC_CTYPE": "ja_JP.SJIS", "LANG": "ru_RU.KOI8-R"}, "euc-jp"),
    ({"LC_ALL": "", "LC_CTYPE": "ja_JP.SJIS", "LANG": "ja_JP.eucJP"}, "cp932"),
    ({"LC_ALL": "", "LC_CTYPE": "", "LANG": "ru_RU.KOI8-R"}, "koi8-r"),
    ({"LC_ALL": "C", "LANG": "ja_JP.SJIS"}, "utf-8"),
    ({"LC_CTYPE": "POSIX", "LANG": "ja_JP.eucJP"}, "utf-8"),
    ({"LC_ALL": "ja_JP.nosuch", "LANG": "ja_JP.SJIS"}, None),
    ({"LC_MESSAGES": "ja_JP.SJIS", "LC_COLLATE": "ja_JP.eucJP"}, "utf-8"),  # other variables play no part
    ({"LC_MESSAGES": "ja_JP.SJIS", "LANG": "zh_CN.GBK"}, "gbk"),
]


class LocaleRule(EmptySet):
    def first(self, variables):
        """The encoding folder that zenfold-with reads first in this locale,
        None for none. ASCII reads as text in every encoding, so it is read
        in the locale's; when that is UTF-8, é (two bytes, which are also
        Shift_JIS and EUC-JP) tells a UTF-8 first, which reads it, from none,
        with which it cannot be told."""
        env = self.env(**variables)
        status, message = zenfold_with(["empty"], b"a\n", env)
        self.assertEqual(status, 1)
        folder = folder_told(message)
        if folder != "utf-8":
            return folder
        status, message = zenfold_with(["empty"], "é\n".encode(), env)
        self.assertEqual(status, 1)
        if re.fullmatch(r"zenfold-with: -: cannot tell its encoding .*\n", message, re.S):
            return None
        self.assertEqual(folder_told(message), "utf-8")
        return "utf-8"

    def test_the_locales_encoding_is_the_same_to_both(self):
        for variables, folder in LOCALES:
            with self.subTest(**variables):
                self.assertEqual(self.first(variables), folder)
                self.assertEqual(python_locale_encoding(variables), folder)


class LineLimit(unittest.TestCase):
    """zenfold-tables writes lines of at most LINE_LIMIT characters, and
    zenfold reads exactly LINE_LIMIT of a definition line."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def convert(self, folder, text):
        env = plain_env(ZENFOLD_ENCODING="UTF-8", ZENFOLD_LINE_ENDS="keep")
        done = subprocess.run(program(ZENFOLD), cwd=folder, input=text.encode(), capture_output=True, env=env,
                              check=True)
        return done.stdout.decode()

    def test_zenfold_tables_writes_up_to_the_line_zenfold_reads(self):
        entries = [chr(0x4E00 + i) for i in range(LINE_LIMIT + 1)]
        out = os.path.join(self.dir, "out")
        done = zenfold_tables(["-e", "utf-8", "-o", out, *(f"-a{c}=x" for c in entries[:-2]), f"-a{entries[-2]}=y"])
        self.assertEqual(done.returncode, 0, done.stderr)
        folder = os.path.join(out, "utf-8")
        with open(os.path.join(folder, "zenkaku.def"), encoding="utf-8") as f:
            self.assertEqual(len(f.readline().rstrip("\n")), LINE_LIMIT)
        # the last entry of the full line converts: zenfold read all of it
        self.assertEqual(self.convert(folder, entries[0] + entries[-2]), "xy")
        done = zenfold_tables(["-e", "utf-8", "-o", os.path.join(self.dir, "over"),
                               *(f"-a{c}=x" for c in entries)])
        self.assertEqual(done.returncode, 2)
        self.assertIn(f"would hold {LINE_LIMIT + 1} characters, over the {LINE_LIMIT} zenfold reads",
                      done.stderr.decode())

    def test_zenfold_reads_exactly_line_limit_characters(self):
        """A line of LINE_LIMIT characters ends at its line feed; one more
        character goes on as the next table line (A at the last place of
        line 1, B the first pair entry), as zenfold-tables --check says."""
        filler = "x" * (LINE_LIMIT - 1)
        cases = [(filler + "A\nB\n", filler + "1\n23\n"), (filler + "AB\nnot read\n", filler + "123\nnot read\n")]
        for zenkaku, hankaku in cases:
            with self.subTest(first_line=len(zenkaku.split("\n")[0])):
                for name, text in (("zenkaku.def", zenkaku), ("hankaku.def", hankaku)):
                    with open(os.path.join(self.dir, name), "w", encoding="utf-8") as f:
                        f.write(text)
                self.assertEqual(self.convert(self.dir, "AB x"), "123 x")
        done = zenfold_tables(["--check", self.dir, "-e", "utf-8"])
        self.assertIn(f"zenkaku.def:1: {LINE_LIMIT + 1} characters, over {LINE_LIMIT}: zenfold reads {LINE_LIMIT} "
                      "as table line 1 and 1 as table line 2", done.stdout.decode())


if __name__ == "__main__":
    ZENFOLD_WITH = os.path.abspath(sys.argv.pop(2))
    ZENFOLD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
