#!/usr/bin/env python3
"""zenfold-tables: groups in either order, joined pairs among them, -a, -r
and its refusals, -x, encodings and the locale's, set folders, writing,
long lines, --check on a clean folder, a set folder and each problem,
--list, --version, and usage errors. Built tables are tried with zenfold.

    tests/zenfold_tables_test.py PATH_TO_ZENFOLD
"""
import filecmp
import itertools
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from companion_support import ROOT, TABLES, ZENFOLD_TABLES_COMMAND, convert, plain_env, program, zenfold_tables

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools"))
from zenfold_tables import cp932  # noqa: E402
from zenfold_tables import table as tables  # noqa: E402
from zenfold_tables.common import UsageError  # noqa: E402

ZENFOLD = None
GROUPS = ["digit", "alpha", "symbol", "space", "sign", "ascii", "kana", "all", "wide", "widekana", "wideall",
          "hira2kata", "kata2hira"]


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

    def files(self, encoding="utf-8"):
        folder = os.path.join(self.out, encoding)
        return read(os.path.join(folder, "zenkaku.def")), read(os.path.join(folder, "hankaku.def"))

    def converts(self, cases):
        """Each case's arguments build tables that convert its text as expected."""
        for args, text, expected in cases:
            with self.subTest(args=args):
                self.build(args)
                self.assertEqual(convert(ZENFOLD, os.path.join(self.out, "utf-8"), "utf-8", text), expected)

    def test_groups_apply_in_the_order_given(self):
        cases = [
            (["hira2kata", "kana"], "あがアＡ", "ｱｶﾞｱＡ"),
            (["kana", "hira2kata"], "あがアＡ", "アガｱＡ"),
            (["kata2hira", "hira2kata"], "あア", "アア"),
            (["hira2kata", "kata2hira"], "あア", "ああ"),
            (["ascii", "wide"], "Ａ A", "Ａ\u3000Ａ"),
            (["digit", "alpha", "kana"], "１Ａａガ＃", "1Aaｶﾞ＃"),
            (["kana", "widekana"], "カ゛ガｶﾞｶ ｱﾞ", "ガガガカ ア゛"),
            (["widekana", "kana"], "ガｶﾞｱﾞ", "ｶﾞｶﾞｱﾞ"),
            (["widekana", "kata2hira"], "ｶﾞｱ ｶ", "があ か"),
            (["hira2kata", "all", "wideall"], "が１ぱ", "ガ１パ"),
        ]
        self.converts(cases)

    def test_joined_pairs_fold_as_the_groups_run_in_turn_or_are_refused(self):
        """Random small groups over four letters: the folded table converts
        every text of up to four letters as the two groups do in turn, or
        folding is refused."""
        rng = random.Random(17)
        letters = "abcd"
        texts = ["".join(t) for n in range(1, 5) for t in itertools.product(letters, repeat=n)]

        def group():
            entries = {}
            for _ in range(rng.randint(1, 4)):
                frm = rng.choice(letters) + (rng.choice(letters) if rng.random() < 0.4 else "")
                entries[frm] = rng.choice(letters) + (rng.choice(letters) if len(frm) == 1 and rng.random() < 0.4
                                                      else "")
            return {c: r for c, r in entries.items() if c != r}
        folded = 0
        for _ in range(1500):
            first, then = group(), group()
            try:
                table = tables.compose(first, then)
            except UsageError:
                continue
            folded += 1
            for text in texts:
                self.assertEqual(tables.convert(table, text), tables.convert(then, tables.convert(first, text)),
                                 (first, then, table, text))
        self.assertGreater(folded, 800)

    def test_what_one_table_cannot_do_is_refused_naming_the_first_case(self):
        cases = [
            ({"x": "ab"}, {"bc": "Z"}, "xc", "aZ"),  # a pair across two results, a character left before it
            ({"y": "bc"}, {"ab": "Z"}, "ay", "Zc"),  # and after it
            ({"ab": "c"}, {"c": "de"}, "ab", "de"),  # a joined pair that becomes two
            ({"cd": "e"}, {"bc": "Z"}, "bcd", "be"),  # a pair of the later group that the first cuts apart
            ({"ab": "c"}, {"xc": "Z"}, "xab", "Z"),  # a pair across a joined pair's result
        ]
        for first, then, case, in_turn in cases:
            with self.subTest(first=first, then=then):
                with self.assertRaisesRegex(UsageError, rf"^the groups cannot be folded into one table: "
                                                        rf"{case} \(.*\) becomes {in_turn} by the groups in turn, "
                                                        rf"which one table cannot write$"):
                    tables.compose(first, then)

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
            (["-a", "ｶﾞ=ガ", "-a", "ｶ=カ"], "ｶﾞｶｶﾞ", "ガカガ"),
            (["widekana", "-a", "ｶﾞ=ｶﾞ"], "ｶﾞｷﾞ", "カ゛ギ"),
            (["widekana", "-x", "ﾞ"], "ｶﾞｶﾟﾊﾟ", "カﾞカ゜パ"),
            (["widekana", "-x", "ｶ"], "ｶﾞｷﾞ", "ｶ゛ギ"),
            (["kana", "-r", "-x", "ﾊ"], "ﾊﾟﾋﾟ", "ﾊ゜ピ"),
        ]
        self.converts(cases)

    def test_reversing_a_set_makes_its_way_back(self):
        for args, back in [(["ascii", "--reverse"], "wide"), (["-r", "kana"], "widekana")]:
            with self.subTest(args=args):
                done = zenfold_tables(["-o", self.out, *args])
                self.assertEqual(done.returncode, 0, done.stderr)
                compared = filecmp.dircmp(self.out, os.path.join(TABLES, back))
                self.assertEqual(sorted(compared.common_dirs), ["cp932", "euc-jp", "utf-8"])
                for encoding in compared.common_dirs:
                    folder = os.path.join(TABLES, back, encoding)
                    self.assertEqual(self.files(encoding), (read(os.path.join(folder, "zenkaku.def")),
                                                            read(os.path.join(folder, "hankaku.def"))))

    def test_encodings_each_in_its_folder(self):
        done = self.build(["all"], encoding="gbk")
        self.assertRegex(done.stderr.decode(), r"^zenfold-tables: left out \d+ entries that gbk cannot hold exactly: "
                         r"￠ ￡ [^\n]* \.\.\.\n\Z")
        self.assertEqual(os.listdir(self.out), ["gbk"])
        self.assertEqual(convert(ZENFOLD, os.path.join(self.out, "gbk"), "gbk", "ＡＢ１　漢"), "AB1 漢")
        done = self.build(["sign"], encoding="sjis")
        self.assertEqual(done.stderr.decode("cp932", "replace").count("\n"), 1)
        self.assertEqual(self.files("cp932"), (b"\n\n", b"\n\n"))
        self.build(["wide"], encoding="iso-8859-1")
        self.assertEqual(self.files("iso-8859-1"), (b"\n\n", b"\n\n"))
        self.build(["-a", "é=e"], encoding="latin-1")
        self.assertEqual(self.files("iso-8859-1"), (b"\xe9\n\n", b"e\n\n"))
        self.build(["-r", "kana"], encoding="euc-jp")
        self.assertEqual([line.count(b"\n") for line in self.files("euc-jp")], [3, 3])

    def test_without_e_a_set_folder_of_three_encodings(self):
        done = zenfold_tables(["-o", self.out, "widekana"], plain_env(LC_CTYPE="ja_JP.eucJP"))
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stderr.decode("euc-jp").splitlines(),
                         ["zenfold-tables: left out 2 entries that cp932 cannot hold exactly: ﾜﾞ ｦﾞ",
                          "zenfold-tables: left out 2 entries that euc-jp cannot hold exactly: ﾜﾞ ｦﾞ"])
        self.assertEqual(filecmp.dircmp(self.out, os.path.join(TABLES, "widekana")).common_dirs,
                         ["cp932", "euc-jp", "utf-8"])

    def test_the_locale_gives_the_command_lines_characters(self):
        sjis_args = [b"-e", b"utf-8", b"-a", "あ=ア".encode("cp932"), b"-x", "い".encode("cp932")]
        done = zenfold_tables([*sjis_args, b"-o", self.out.encode(), b"hira2kata"], plain_env(LC_ALL="ja_JP.SJIS"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(convert(ZENFOLD, os.path.join(self.out, "utf-8"), "utf-8", "あいう"), "アいウ")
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
        self.assertEqual(sorted(os.listdir(os.path.join(self.out, "utf-8"))), ["hankaku.def", "zenkaku.def"])
        self.assertEqual(os.stat(os.path.join(self.out, "utf-8", "zenkaku.def")).st_mode & 0o777,
                         0o666 & ~current_umask())
        done = zenfold_tables(["-o", os.path.join(self.out, "utf-8", "zenkaku.def"), "digit"])
        self.assertEqual(done.returncode, 1)
        self.assertRegex(done.stderr.decode(), r"^zenfold-tables: cannot write .*\n\Z")

    def test_errors_say_one_line_and_write_nothing(self):
        cases = [
            (["nosuch"], r'unknown group "nosuch"; the groups are: digit, alpha, .*, kata2hira'),
            ([], r"no GROUP; the groups are: .*"),
            (["-a", "ab"], r'-a takes FROM=TO, .*, not "ab"'),
            (["-a", "ab=cd"], r'-a takes FROM=TO, one character and one or two, or two characters and one, '
                              r'not "ab=cd"'),
            (["-a", "a="], r'-a takes FROM=TO, .*'),
            (["-a", "a=bcd"], r'-a takes FROM=TO, .*'),
            (["digit", "-a", "Ａ=1", "-r"], r"-r cannot reverse １ \(U\+FF11\) and Ａ \(U\+FF21\): both become 1"),
            (["kana", "-a", "ヶ=ｶﾞ", "-r"], r"-r cannot reverse ガ \(U\+30AC\) and ヶ \(U\+30F6\): both become ｶﾞ"),
            (["-a", "一=1", *(f"-a{chr(0x4E01 + i)}=x" for i in range(1023))],
             r".*/utf-8/zenkaku.def line 1 would hold 1024 characters, over the 1023 zenfold reads of a line; .*"),
            ([*(f"-a{chr(0x4E00 + i) * 2}=x" for i in range(512))],
             r".*/utf-8/zenkaku.def line 3 would hold 1024 characters, over .*"),
            (["-e", "nosuch", "digit"], r'unknown encoding "nosuch"'),
            (["-e", "utf-16", "digit"], r'encoding "utf-16" does not keep ASCII bytes as they are; .*'),
            (["-q", "digit"], r"option -q not recognized; see zenfold-tables --help"),
            (["digit", "-o"], r"option -o requires argument; see zenfold-tables --help"),
            (["--check", "x", "digit"], r"--check takes a FOLDER and -e only"),
        ]
        for args, message in cases:
            with self.subTest(args=args[:6]):
                output = [] if "-o" in args else ["-o", self.out]
                done = zenfold_tables([*output, *args])
                self.assertEqual(done.returncode, 2)
                self.assertRegex(done.stderr.decode(), rf"^zenfold-tables: {message}\n\Z")
                self.assertFalse(os.path.exists(self.out))
        done = zenfold_tables(["digit"])
        self.assertEqual((done.returncode, done.stderr), (2, b"zenfold-tables: no -o FOLDER to write the tables into\n"))

    def test_a_result_of_three_characters_is_refused(self):
        tables.GROUPS["spelled"] = ("", lambda: [("ｶ", "ka")])
        try:
            with self.assertRaisesRegex(UsageError, r"^ガ \(U\+30AC\) would become 3 characters, kaﾞ; "):
                tables.fold(["kana", "spelled"])
        finally:
            del tables.GROUPS["spelled"]

    def test_list_help_and_version(self):
        done = zenfold_tables(["--list"])
        self.assertEqual(done.returncode, 0)
        lines = done.stdout.decode().splitlines()
        self.assertEqual([line.split()[0] for line in lines], GROUPS)
        self.assertIn("ａ-ｚ", lines[1])
        done = zenfold_tables(["--help"])
        self.assertEqual(done.returncode, 0)
        self.assertTrue(done.stdout.startswith(b"usage: zenfold-tables "))
        with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
            version = re.search(r"project\(zenfold VERSION ([0-9.]+)", f.read()).group(1)
        built = os.path.join(os.path.dirname(ZENFOLD), "zenfold-tables")
        for command in ([], [built]):
            with self.subTest(command=command):
                done = zenfold_tables(["--version"]) if not command else subprocess.run(
                    [*command, "--version"], capture_output=True, env=plain_env())
                self.assertEqual((done.returncode, done.stdout), (0, f"zenfold-tables (zenfold) {version}\n".encode()))
        with_command = os.path.join(os.path.dirname(ZENFOLD), "zenfold-with")
        if os.path.exists(with_command):  # the same shape as zenfold-with's
            done = subprocess.run(program(with_command, "--version"), capture_output=True, env=plain_env())
            self.assertEqual(done.stdout, f"zenfold-with (zenfold) {version}\n".encode())

    def test_cp932_writes_each_character_in_the_form_iconv_writes(self):
        """CP932 gives some characters two or three byte forms; the files hold
        the one Windows and iconv write (FA 57 for ＂, not EE FC)."""
        self.build(["symbol"], encoding="cp932")
        zenkaku = self.files("cp932")[0]
        self.assertIn(b"\xfa\x57", zenkaku)
        self.assertNotIn(b"\xee\xfc", zenkaku)
        self.assertEqual(zenkaku, iconv_cp932(zenkaku.decode("cp932")))
        # every character of several forms, the first of each group of forms being the one written
        twins = "".join(bytes((group[0] >> 8, group[0] & 0xFF)).decode("cp932") for group in cp932.twin_groups())
        self.assertGreater(len(twins), 300)
        self.build([*(f"-a{c}=x" for c in twins)], encoding="sjis")
        zenkaku = self.files("cp932")[0]
        self.assertEqual(zenkaku.decode("cp932"), twins + "\n\n")
        self.assertEqual(zenkaku, iconv_cp932(twins + "\n\n"))
        done = zenfold_tables(["-o", self.out, "wide"])
        self.assertEqual(done.returncode, 0, done.stderr)
        hankaku = self.files("cp932")[1]
        self.assertIn(b"\xfa\x57", hankaku)
        self.assertEqual(hankaku, iconv_cp932(hankaku.decode("cp932")))


def iconv_cp932(text):
    """text as glibc's iconv writes it in CP932."""
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"], input=text.encode(), capture_output=True,
                          check=True).stdout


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
        code, report = self.check("Ａ\n\nｶﾞﾊﾟ", "A\n\nガパ\n")
        self.assertEqual(code, 0)
        self.assertRegex(report, r"^.*: no problems; 1 single, 0 pair and 2 joined entries in utf-8\n\Z")
        # a line of exactly 1023 characters ends at its line feed
        line = "".join(chr(0x4E00 + i) for i in range(1023))
        pairs = "".join(chr(0x6000 + i) for i in range(511))
        code, report = self.check(line + "\n" + pairs + "\nｶﾞ\n", line + "\n" + line + "\nガ\n")
        self.assertRegex(report[:300], r"^.*: no problems; 1023 single, 511 pair and 1 joined entries in utf-8\n\Z")

    def test_a_set_folder_each_encoding_in_its_own(self):
        with tempfile.TemporaryDirectory() as tmp:
            for encoding, zenkaku in (("utf-8", "Ａ\n\n"), ("cp932", "ＡＢ\n\n"), ("euc-jp", "Ａ\n\n")):
                os.makedirs(os.path.join(tmp, "set", encoding))
                for name, text in (("zenkaku.def", zenkaku), ("hankaku.def", "A\n\n")):
                    with open(os.path.join(tmp, "set", encoding, name), "wb") as f:
                        f.write(text.encode(encoding))
            os.makedirs(os.path.join(tmp, "set", "notes"))
            done = zenfold_tables(["--check", os.path.join(tmp, "set")])
            self.assertEqual(done.returncode, 1)
            lines = done.stdout.decode().replace(tmp + os.sep, "").splitlines()
            self.assertEqual(len(lines), 3)
            self.assertRegex(lines[0], r"^set/cp932/hankaku.def:1: 1 character, too few .*: Ｂ$")
            self.assertEqual(lines[1:], ["set/euc-jp: no problems; 1 single and 0 pair entries in euc-jp",
                                         "set/utf-8: no problems; 1 single and 0 pair entries in utf-8"])
            done = zenfold_tables(["--check", os.path.join(tmp, "set"), "-e", "eucJP"])
            self.assertEqual((done.returncode, done.stdout.count(b"\n")), (0, 1))
            done = zenfold_tables(["--check", os.path.join(tmp, "set", "notes")])
            self.assertEqual((done.returncode, done.stderr.decode().replace(tmp + os.sep, "")),
                             (2, "zenfold-tables: set/notes holds no table set (no zenkaku.def, no encoding folders)\n"))
            done = zenfold_tables(["--check", os.path.join(tmp, "set"), "-e", "gbk"])
            self.assertEqual(done.returncode, 2)
            # a set in an encoding zenfold does not name, checked in the folder -e wrote
            done = zenfold_tables(["-e", "mac-roman", "-o", os.path.join(tmp, "roman"), "-a", "é=e"])
            self.assertEqual(done.returncode, 0, done.stderr)
            done = zenfold_tables(["--check", os.path.join(tmp, "roman"), "-e", "mac-roman"])
            self.assertEqual((done.returncode, done.stdout.count(b": no problems; ")), (0, 1), done.stderr)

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
             [r"zenkaku.def:1: Ａ \(U\+FF21\) is listed 3 times, at positions 0, 2, 3; position 3 counts"]),
            ("Ａ\nＢＡ\n", "a\nbbaa\n", "utf-8",
             [r"zenkaku.def: Ａ \(U\+FF21\) is in line 1 \(position 0\) and in line 2 \(position 1\); line 1 counts"]),
            ("Ａ\n\nｶﾞﾊﾟｶﾞｷ\nnotes\n", "A\n\nガ\n", "utf-8",
             [r"hankaku.def:3: 1 character, too few for the 3 joined pairs of zenkaku.def line 3: the last 2 have "
              r"no replacement and are not joined: ﾊﾟ ｶﾞ",
              r"zenkaku.def:3: the joined pair ｶﾞ \(U\+FF76 U\+FF9E\) is listed 2 times, as entries 0, 2; "
              r"entry 2 counts",
              r"zenkaku.def:3: 7 characters, an odd number: the last, ｷ \(U\+FF77\), pairs with nothing and is no "
              r"entry"]),
            (b"A\x81\n\x85@\x85B\n", "ab\nbbbbbbbb\n", "cp932",
             [r"zenkaku.def:1: 1 byte not valid in cp932, the first at byte 2 of the line: 81",
              r"zenkaku.def:2: 2 bytes not valid in cp932, the first at byte 1 of the line: 85"]),
            (distinct + "\n\n", distinct + "\n\n", "utf-8",
             [r"zenkaku.def:1: 1100 characters, over 1023: zenfold reads 1023 as table line 1 and 77 as table "
              r"line 2; its line 2 is read as table line 3",
              r"hankaku.def:1: 1100 characters, over 1023: .*",
              r"hankaku.def:2: 77 characters, too few for the 77 of zenkaku.def line 2 \(it needs 154\): .*"]),
            ("\n" + distinct + "\nnot read\n", "\n" + distinct * 2 + "\n", "utf-8",
             [r"zenkaku.def:2: 1100 characters, over 1023: zenfold reads 1023 as table line 2 and 77 as table "
              r"line 3; its line 3 is not read",
              r"hankaku.def:2: 2200 characters, over 1023: zenfold reads 1023 as table line 2 and 1023 as table "
              r"line 3, and ignores the last 154",
              r"hankaku.def:2: 1023 characters, too few for the 1023 of zenkaku.def line 2 \(it needs 2046\): .*",
              r"zenkaku.def:3: 77 characters, an odd number: .*"]),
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


class Failing(unittest.TestCase):
    """Whatever goes wrong is one line on standard error and exit status 2,
    never a traceback: a write error on standard output (so that --check's 1
    still means problems found), a folder or file that cannot be read."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.built = os.path.join(os.path.dirname(ZENFOLD), "zenfold-tables")

    def tearDown(self):
        for folder, folders, _ in os.walk(self.tmp.name):  # each made searchable before it is entered
            for name in folders:
                os.chmod(os.path.join(folder, name), 0o755)
        self.tmp.cleanup()

    def commands(self):
        """The checkout's script, run by the interpreter running the tests,
        and the build's copy, run by itself."""
        return [("checkout", [sys.executable, ZENFOLD_TABLES_COMMAND]), ("built", [self.built])]

    def folder(self, name, zenkaku, hankaku):
        path = os.path.join(self.tmp.name, name)
        os.makedirs(path)
        for file, text in (("zenkaku.def", zenkaku), ("hankaku.def", hankaku)):
            with open(os.path.join(path, file), "w", encoding="utf-8") as f:
                f.write(text)
        return path

    def assertOneLine(self, done, message):
        self.assertNotIn(b"Traceback", done.stderr)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertRegex(done.stderr.decode(errors="replace"), rf"^zenfold-tables: {message}\n\Z")

    def test_a_write_error_on_standard_output(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        clean = self.folder("clean", "Ａ\n\n", "A\n\n")
        # 500 characters listed twice: 500 lines of problems, more than a buffer holds
        twice = "".join(chr(0x4E00 + i) * 2 for i in range(500))
        problems = self.folder("problems", twice + "\n\n", "x" * len(twice) + "\n\n")
        cases = [["--list"], ["--help"], ["--version"], ["--check", os.path.join(TABLES, "all")],
                 ["--check", clean, "-e", "utf-8"], ["--check", problems, "-e", "utf-8"]]
        for name, command in self.commands():
            for args in cases:
                with self.subTest(command=name, args=args[:2]), open("/dev/full", "wb") as full:
                    done = subprocess.run([*command, *args], stdout=full, stderr=subprocess.PIPE, env=plain_env())
                    self.assertOneLine(done, "write error: No space left on device")
        done = subprocess.run(["sh", "-c", 'exec "$0" "$@" >&-', sys.executable, ZENFOLD_TABLES_COMMAND, "--version"],
                              capture_output=True, env=plain_env())
        self.assertOneLine(done, "write error: Bad file descriptor")

    def test_a_broken_pipe_ends_it_quietly(self):
        twice = "".join(chr(0x4E00 + i) * 2 for i in range(500))
        problems = self.folder("problems", twice + "\n\n", "x" * len(twice) + "\n\n")
        for args in (["--list"], ["--check", problems, "-e", "utf-8"]):
            with self.subTest(args=args[:1]):
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    done = subprocess.run([sys.executable, ZENFOLD_TABLES_COMMAND, *args], stdout=write_end,
                                          stderr=subprocess.PIPE, env=plain_env())
                finally:
                    os.close(write_end)
                # ended by SIGPIPE, as other commands are, with nothing said
                self.assertEqual((done.returncode, done.stderr), (-signal.SIGPIPE, b""))

    def test_what_check_cannot_read(self):
        a_folder = self.folder("a-folder", "Ａ\n\n", "A\n\n")
        os.remove(os.path.join(a_folder, "zenkaku.def"))
        os.mkdir(os.path.join(a_folder, "zenkaku.def"))
        in_a_set = os.path.join(self.folder("set/utf-8", "Ａ\n\n", "A\n\n"), "hankaku.def")
        os.remove(in_a_set)
        os.mkdir(in_a_set)
        fifo = self.folder("fifo", "Ａ\n\n", "A\n\n")
        os.remove(os.path.join(fifo, "zenkaku.def"))
        os.mkfifo(os.path.join(fifo, "zenkaku.def"))
        a_file = os.path.join(fifo, "hankaku.def")
        cases = [
            ([a_folder, "-e", "utf-8"], r"cannot read .*/a-folder/zenkaku.def: Is a directory"),
            ([os.path.join(self.tmp.name, "set")], r"cannot read .*/set/utf-8/hankaku.def: Is a directory"),
            ([fifo, "-e", "utf-8"], r"cannot read .*/fifo/zenkaku.def: not a regular file"),
            ([a_file], rf'no folder "{re.escape(a_file)}"'),
            ([os.path.join(a_file, "x")], r'no folder ".*/hankaku.def/x"'),
            ([a_folder, "-e", ""], r'unknown encoding ""'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                done = subprocess.run([sys.executable, ZENFOLD_TABLES_COMMAND, "--check", *args], capture_output=True,
                                      env=plain_env(), timeout=60)
                self.assertOneLine(done, message)
                self.assertEqual(done.stdout, b"")

    def test_an_unreadable_folder(self):
        holding = self.folder("holding", "Ａ\n\n", "A\n\n")
        empty = os.path.join(self.tmp.name, "empty")
        os.mkdir(empty)
        in_a_set = self.folder("set/utf-8", "Ａ\n\n", "A\n\n")
        for folder in (holding, empty, in_a_set):
            os.chmod(folder, 0)
        try:
            os.listdir(empty)
            self.skipTest("folders without permissions can be read (running as root)")
        except PermissionError:
            pass
        cases = [([holding], "cannot read .*/holding: Permission denied"),
                 ([empty], "cannot read .*/empty: Permission denied"),
                 ([os.path.dirname(in_a_set)], "cannot read .*/set/utf-8/zenkaku.def: Permission denied")]
        for args, message in cases:
            with self.subTest(args=args):
                done = zenfold_tables(["--check", *args])
                self.assertOneLine(done, message)
                self.assertEqual(done.stdout, b"")

    def test_a_copy_without_its_modules_or_version(self):
        script = os.path.join(self.tmp.name, "tools", "zenfold-tables")
        os.makedirs(os.path.dirname(script))
        shutil.copy(ZENFOLD_TABLES_COMMAND, script)
        done = subprocess.run([sys.executable, script, "--version"], capture_output=True, env=plain_env())
        self.assertOneLine(done, "cannot load its modules from .*")
        shutil.copytree(os.path.join(ROOT, "tools", "zenfold_tables"), os.path.join(self.tmp.name, "tools",
                                                                               "zenfold_tables"))
        with open(os.path.join(self.tmp.name, "CMakeLists.txt"), "wb") as f:
            f.write(b"project(zenfold VERSION 1.0) # \xff not UTF-8\n")
        done = subprocess.run([sys.executable, script, "--version"], capture_output=True, env=plain_env())
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"zenfold-tables (zenfold) unknown\n", b""))


if __name__ == "__main__":
    ZENFOLD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
