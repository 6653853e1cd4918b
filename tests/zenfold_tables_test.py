#!/usr/bin/env python3
"""zenfold-tables: groups in either order, -a, -r and its refusals, -x,
encodings and the locale's, writing, --check on a clean folder and on each
problem, --list, and usage errors. Built tables are tried with zenfold.

    tests/zenfold_tables_test.py PATH_TO_ZENFOLD
"""
import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import unittest

from companion_support import TABLES, ZENFOLD_TABLES_COMMAND, convert, plain_env, zenfold_tables

ZENFOLD = None
GROUPS = ["digit", "alpha", "symbol", "space", "sign", "ascii", "kana", "all", "wide", "hira2kata", "kata2hira"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Building(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.tmp.name, "out")

    def tearDown(self):
        self.tmp.cleanup()

    def build(self, args, env=None, encoding="utf-8"):
        done = zenfold_tables(["-e", encoding, "-o", self.out, *args], env)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done

    def files(self):
        return read(os.path.join(self.out, "zenkaku.def")), read(os.path.join(self.out, "hankaku.def"))

    def converts(self, cases):
        """Each case's arguments build tables that convert its text as expected."""
        for args, text, expected in cases:
            with self.subTest(args=args):
                self.build(args)
                self.assertEqual(convert(ZENFOLD, self.out, "utf-8", text), expected)

    def test_groups_apply_in_the_order_given(self):
        cases = [
            (["hira2kata", "kana"], "あがアＡ", "ｱｶﾞｱＡ"),
            (["kana", "hira2kata"], "あがアＡ", "アガｱＡ"),
            (["kata2hira", "hira2kata"], "あア", "アア"),
            (["hira2kata", "kata2hira"], "あア", "ああ"),
            (["ascii", "wide"], "Ａ A", "Ａ\u3000Ａ"),
            (["digit", "alpha", "kana"], "１Ａａガ＃", "1Aaｶﾞ＃"),
        ]
        self.converts(cases)

    def test_add_reverse_except_in_their_order(self):
        cases = [
            (["digit", "-a", "０=O"], "０１", "O1"),
            (["digit", "--add", "あ=ab", "-a", "==:"], "あ１=", "ab1:"),
            (["-a", "x=y"], "xyz", "yyz"),
            (["digit", "-a", "１=１"], "０１", "0１"),
            (["digit", "-a", "＃=#", "-r"], "1#", "１＃"),
            (["digit", "-r", "-x", "1"], "01", "０1"),
            (["ascii", "-x", "ＡＢ", "--except", "Ｃ"], "ＡＢＣＤ", "ＡＢＣD"),
            (["kana", "-x", "ガ"], "ガギ", "ガｷﾞ"),
        ]
        self.converts(cases)

    def test_reversed_ascii_is_wide(self):
        for encoding in ("utf-8", "cp932", "euc-jp"):
            with self.subTest(encoding=encoding):
                self.build(["ascii", "--reverse"], encoding=encoding)
                wide = os.path.join(TABLES, "wide", encoding)
                self.assertEqual(self.files(), (read(os.path.join(wide, "zenkaku.def")),
                                                read(os.path.join(wide, "hankaku.def"))))

    def test_encodings(self):
        done = self.build(["all"], encoding="gbk")
        self.assertRegex(done.stderr.decode(), r"^zenfold-tables: left out \d+ entries that gbk cannot hold exactly: "
                         r"￠ ￡ [^\n]* \.\.\.\n\Z")
        self.assertEqual(convert(ZENFOLD, self.out, "gbk", "ＡＢ１　漢"), "AB1 漢")
        done = self.build(["sign"], encoding="cp932")
        self.assertEqual(done.stderr.decode("cp932", "replace").count("\n"), 1)
        self.assertEqual(self.files(), (b"\n\n", b"\n\n"))
        self.build(["wide"], encoding="iso-8859-1")
        self.assertEqual(self.files(), (b"\n\n", b"\n\n"))
        self.build(["-a", "é=e"], encoding="latin-1")
        self.assertEqual(self.files(), (b"\xe9\n\n", b"e\n\n"))

    def test_the_locale_gives_the_encoding_and_the_command_lines_characters(self):
        env = plain_env(LC_CTYPE="ja_JP.eucJP", LANG="ja_JP.UTF-8")
        done = zenfold_tables(["-o", self.out, "digit"], env)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(self.files()[0], read(os.path.join(TABLES, "digit", "euc-jp", "zenkaku.def")))
        sjis_args = [b"-e", b"utf-8", b"-a", "あ=ア".encode("cp932"), b"-x", "い".encode("cp932")]
        done = zenfold_tables([*sjis_args, b"-o", self.out.encode(), b"hira2kata"], plain_env(LC_ALL="ja_JP.SJIS"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(convert(ZENFOLD, self.out, "utf-8", "あいう"), "アいウ")
        done = zenfold_tables(["-e", "utf-8", "-o", self.out, "-a", "あ=ア"], plain_env(LC_ALL="ja_JP.SJIS"))
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"not valid in cp932, the locale's encoding", done.stderr)

    def test_files_are_replaced_whole(self):
        os.makedirs(self.out)
        for name in ("zenkaku.def", "hankaku.def"):
            with open(os.path.join(self.out, name), "w") as f:
                f.write("old\n")
        self.build(["digit"])
        self.assertEqual(self.files(), ("０１２３４５６７８９\n\n".encode(), b"0123456789\n\n"))
        self.assertEqual(sorted(os.listdir(self.out)), ["hankaku.def", "zenkaku.def"])
        self.assertEqual(os.stat(os.path.join(self.out, "zenkaku.def")).st_mode & 0o777, 0o666 & ~current_umask())
        done = zenfold_tables(["-o", os.path.join(self.out, "zenkaku.def", "sub"), "digit"])
        self.assertEqual(done.returncode, 1)
        self.assertRegex(done.stderr.decode(), r"^zenfold-tables: cannot write .*\n\Z")

    def test_errors_say_one_line_and_write_nothing(self):
        cases = [
            (["nosuch"], r'unknown group "nosuch"; the groups are: digit, alpha, .*, kata2hira'),
            ([], r"no GROUP; the groups are: .*"),
            (["-a", "ab"], r'-a takes FROM=TO, one character and one or two, not "ab"'),
            (["-a", "ab=c"], r'-a takes FROM=TO, .*'),
            (["-a", "a="], r'-a takes FROM=TO, .*'),
            (["-a", "a=bcd"], r'-a takes FROM=TO, .*'),
            (["kana", "-r"], r"-r cannot reverse ガ \(U\+30AC\): it becomes two characters, ｶﾞ"),
            (["digit", "-a", "Ａ=1", "-r"], r"-r cannot reverse １ \(U\+FF11\) and Ａ \(U\+FF21\): both become 1"),
            (["-e", "nosuch", "digit"], r'unknown encoding "nosuch"'),
            (["-e", "utf-16", "digit"], r'encoding "utf-16" does not keep ASCII bytes as they are; .*'),
            (["-q", "digit"], r"option -q not recognized; see zenfold-tables --help"),
            (["digit", "-o"], r"option -o requires argument; see zenfold-tables --help"),
            (["--check", "x", "digit"], r"--check takes a FOLDER and -e only"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                output = [] if "-o" in args else ["-o", self.out]
                done = zenfold_tables([*output, *args])
                self.assertEqual(done.returncode, 2)
                self.assertRegex(done.stderr.decode(), rf"^zenfold-tables: {message}\n\Z")
                self.assertFalse(os.path.exists(self.out))
        done = zenfold_tables(["digit"])
        self.assertEqual((done.returncode, done.stderr), (2, b"zenfold-tables: no -o FOLDER to write the tables into\n"))

    def test_a_result_of_three_characters_is_refused(self):
        loader = importlib.machinery.SourceFileLoader("zenfold_tables", ZENFOLD_TABLES_COMMAND)
        module_info = importlib.util.spec_from_loader("zenfold_tables", loader)
        module = importlib.util.module_from_spec(module_info)
        loader.exec_module(module)
        module.GROUPS["spelled"] = ("", lambda: [("ｶ", "ka")])
        with self.assertRaisesRegex(module.UsageError, r"^ガ \(U\+30AC\) would become 3 characters, kaﾞ; "):
            module.fold(["kana", "spelled"])

    def test_list_and_help(self):
        done = zenfold_tables(["--list"])
        self.assertEqual(done.returncode, 0)
        lines = done.stdout.decode().splitlines()
        self.assertEqual([line.split()[0] for line in lines], GROUPS)
        self.assertIn("ａ-ｚ", lines[1])
        done = zenfold_tables(["--help"])
        self.assertEqual(done.returncode, 0)
        self.assertTrue(done.stdout.startswith(b"usage: zenfold-tables "))


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


class Checking(unittest.TestCase):
    def check(self, zenkaku, hankaku, encoding="utf-8"):
        with tempfile.TemporaryDirectory() as tmp:
            for name, data in (("zenkaku.def", zenkaku), ("hankaku.def", hankaku)):
                if data is not None:
                    with open(os.path.join(tmp, name), "wb") as f:
                        f.write(data if isinstance(data, bytes) else data.encode(encoding))
            done = zenfold_tables(["--check", tmp, "-e", encoding])
            return done.returncode, done.stdout.decode().replace(tmp + os.sep, "")

    def test_clean_folder(self):
        code, report = self.check("ＡガＢ\nパ\n", "AgB\nﾊﾟ\nmore lines are not read\n")
        self.assertEqual(code, 0)
        self.assertRegex(report, r"^.*: no problems; 3 single and 1 pair entries in utf-8\n\Z")
        code, report = self.check("ＡガＢ\r\nパ\r\n", "AgB\r\nﾊﾟ", "cp932")
        self.assertEqual(code, 0)
        self.assertRegex(report, r"^.*: no problems; 3 single and 1 pair entries in cp932\n\Z")

    def test_each_problem_on_its_own_line(self):
        distinct = "".join(chr(0x4E00 + i) for i in range(1100))
        cases = [
            ("\ufeffＡ\n\n", "A\n\n", "utf-8",
             [r"zenkaku.def: starts with a byte order mark: zenfold skips it in UTF-8, .*"]),
            ("\ufeffＡ\n\n".encode(), "ABCDEF\n\n", "cp932",
             [r"zenkaku.def: starts with a UTF-8 byte order mark: the file seems to be UTF-8, not cp932; .*",
              r"zenkaku.def:1: 2 bytes not valid in cp932, the first at byte 1 of the line: ef"]),
            ("ＡＢＣ\n\n", "AB\n\n", "utf-8",
             [r"hankaku.def:1: 2 characters, too few for the 3 of zenkaku.def line 1 \(it needs 3\): the last 1 "
              r"there have no replacement and pass unchanged: Ｃ"]),
            ("\nガギ\n", "\nｶﾞｷ\n", "utf-8",
             [r"hankaku.def:2: 3 characters, too few for the 2 of zenkaku.def line 2 \(it needs 4\): .*: ギ"]),
            ("ＡＢＡＡ\n\n", "abcd\n\n", "utf-8",
             [r"zenkaku.def:1: Ａ \(U\+FF21\) is listed 3 times, as characters 1, 3, 4; character 4 counts"]),
            ("Ａ\nＢＡ\n", "a\nbbaa\n", "utf-8",
             [r"zenkaku.def: Ａ \(U\+FF21\) is in line 1 \(character 1\) and in line 2 \(character 2\); line 1 counts"]),
            (b"A\x81\n\x85@\x85B\n", "ab\nbbbbbbbb\n", "cp932",
             [r"zenkaku.def:1: 1 byte not valid in cp932, the first at byte 2 of the line: 81",
              r"zenkaku.def:2: 2 bytes not valid in cp932, the first at byte 1 of the line: 85"]),
            (distinct + "\n\n", distinct + "\n\n", "utf-8",
             [r"zenkaku.def:1: 1100 characters, over 1023: zenfold reads the first 1023 as line 1 and the next 77 "
              r"as line 2, and does not read the file's own line 2",
              r"hankaku.def:1: 1100 characters, over 1023: .*",
              r"hankaku.def:2: 77 characters, too few for the 77 of zenkaku.def line 2 \(it needs 154\): .*"]),
            ("\n" + distinct + "\n", "\n" + distinct * 2 + "\n", "utf-8",
             [r"zenkaku.def:2: 1100 characters, over 1023: zenfold reads the first 1023 and ignores the rest",
              r"hankaku.def:2: 2200 characters, over 1023: zenfold reads the first 1023 and ignores the rest",
              r"hankaku.def:2: 1023 characters, too few for the 1023 of zenkaku.def line 2 \(it needs 2046\): .*"]),
            ("Ａ\n\n", None, "utf-8", [r"hankaku.def: missing: zenfold takes its table as empty",
                                       r"hankaku.def:1: 0 characters, too few .*"]),
        ]
        for zenkaku, hankaku, encoding, expected in cases:
            with self.subTest(zenkaku=zenkaku[:12], encoding=encoding):
                code, report = self.check(zenkaku, hankaku, encoding)
                self.assertEqual(code, 1)
                lines = report.splitlines()
                self.assertEqual(len(lines), len(expected), report)
                for line, pattern in zip(lines, expected):
                    self.assertRegex(line, "^" + pattern + "$")

    def test_the_locale_is_the_default_and_a_hint_names_e(self):
        code, report = self.check("Ａ\n\n".encode("cp932"), b"A\n\n", "cp932")
        self.assertEqual(code, 0)
        folder = os.path.join(TABLES, "all", "cp932")
        done = zenfold_tables(["--check", folder], plain_env(LANG="ja_JP.SJIS"))
        self.assertEqual(done.returncode, 0)
        done = zenfold_tables(["--check", folder])
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"not valid in utf-8 (the locale's encoding; name the files' with -e)", done.stdout)

    def test_usage_errors(self):
        for args, message in [(["--check"], b"option --check requires argument"),
                              (["--check", "/no/such/folder"], b'no folder "/no/such/folder"'),
                              (["--check", TABLES, "-e", "nosuch"], b'unknown encoding "nosuch"')]:
            with self.subTest(args=args):
                done = zenfold_tables(args)
                self.assertEqual(done.returncode, 2)
                self.assertTrue(done.stderr.startswith(b"zenfold-tables: " + message))
                self.assertEqual(done.stderr.count(b"\n"), 1)


if __name__ == "__main__":
    ZENFOLD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
