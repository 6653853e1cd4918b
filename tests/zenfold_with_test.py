#!/usr/bin/env python3
"""zenfold-with, run by dash: the set and encoding folder it chooses, -e, -k,
folders by path, ZENFOLD_TABLES, --list, the copies in a build tree, an
installation and a checkout, and each error.

    tests/zenfold_with_test.py PATH_TO_ZENFOLD BUILD_FOLDER [PATH_TO_CMAKE]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from companion_support import ROOT, SETS, plain_env, run_on_pipe

ZENFOLD = BUILD = None
CMAKE = "cmake"
TEXT = "ＡＢＣ　ガ１\n"
CONVERTED = "ABC ｶﾞ1\r\n\r\n\r\n"  # by the set all, with zenfold's line ends


def zenfold_with(args, data=b"", script=None, cwd=None, **variables):
    return run_on_pipe(["dash", script or os.path.join(BUILD, "zenfold-with"), *args], data,
                       env=plain_env(**variables), cwd=cwd)


def write_set(folder, zenkaku, hankaku, codec="utf-8"):
    os.makedirs(folder, exist_ok=True)
    for name, text in (("zenkaku.def", zenkaku), ("hankaku.def", hankaku)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text.encode(codec))


class ZenfoldWith(unittest.TestCase):
    def converts(self, args, codec, script=None, cwd=None, **variables):
        done, _ = zenfold_with(args, TEXT.encode(codec), script, cwd, **variables)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(done.stdout.decode(codec), CONVERTED)

    def test_locale_chooses_the_encoding_folder(self):
        cases = [
            ({}, "utf-8"),
            ({"LANG": "C"}, "utf-8"),
            ({"LC_ALL": "POSIX", "LANG": "ja_JP.SJIS"}, "utf-8"),
            ({"LANG": "ja_JP"}, "utf-8"),
            ({"LANG": "ja_JP.eucJP"}, "euc_jp"),
            ({"LC_CTYPE": "ja_JP.SJIS", "LANG": "ja_JP.eucJP"}, "cp932"),
            ({"LC_ALL": "ja_JP.UTF-8", "LC_CTYPE": "ja_JP.SJIS"}, "utf-8"),
            ({"LC_ALL": "", "LC_CTYPE": "ja_JP.euc-jp@modifier"}, "euc_jp"),
            ({"LANG": "xx_XX.Windows-31J"}, "cp932"),
            # a missing locale in another variable changes nothing
            ({"LANG": "ja_JP.SJIS", "LC_COLLATE": "xx_XX.NOPE", "LC_MESSAGES": "zz"}, "cp932"),
        ]
        for variables, codec in cases:
            with self.subTest(**variables):
                self.converts(["all"], codec, **variables)

    def test_encoding_option_wins_over_the_locale(self):
        for args, codec in [(["-e", "cp932", "all"], "cp932"), (["all", "-e", "Shift_JIS"], "cp932"),
                            (["--encoding", "eucJP", "all"], "euc_jp"), (["--encoding=UTF8", "all"], "utf-8"),
                            (["-eeuc-jp", "all"], "euc_jp")]:
            with self.subTest(args=args):
                self.converts(args, codec, LC_ALL="ja_JP.UTF-8" if codec != "utf-8" else "ja_JP.SJIS")

    def test_keep_line_ends(self):
        for option in ("-k", "--keep-line-ends"):
            done, _ = zenfold_with([option, "ascii"], "a\r\nＡ\nＢ".encode())
            self.assertEqual((done.returncode, done.stdout), (0, "a\r\nA\nB".encode()))

    def test_exit_status_and_messages_are_zenfolds(self):
        with open("/dev/full", "wb") as full:
            done, _ = run_on_pipe(["dash", os.path.join(BUILD, "zenfold-with"), "all"], TEXT.encode(),
                                  env=plain_env(), stdout=full)
        self.assertEqual(done.returncode, 1)
        self.assertRegex(done.stderr.decode(), r"^zenfold: write error: ")
        done, _ = zenfold_with(["all"], b"x", ZENFOLD_LINE_ENDS="lf")
        self.assertEqual((done.returncode, done.stderr), (2, b"zenfold: ZENFOLD_LINE_ENDS must be crlf or keep\n"))

    def test_folder_by_path(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_set(os.path.join(tmp, "mine"), "１ガ\n\n", "9X\n\n", "cp932")
            for name, cwd in [(os.path.join(tmp, "mine"), None), ("./mine", tmp), ("mine/", tmp)]:
                with self.subTest(name=name):
                    done, _ = zenfold_with([name, "-e", "sjis", "-k"], "１ガ２".encode("cp932"), cwd=cwd)
                    self.assertEqual((done.returncode, done.stdout), (0, "9X２".encode("cp932")))
            done, _ = zenfold_with(["-k", "./mine"], "１ガ".encode("cp932"), cwd=tmp, LANG="ja_JP.SJIS")
            self.assertEqual(done.stdout, "9X".encode("cp932"))

    def test_zenfold_tables_replaces_the_root(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_set(os.path.join(tmp, "mine", "utf-8"), "Ａ\n\n", "a\n\n")
            write_set(os.path.join(tmp, "mine", "gbk"), "Ａ\n\n", "g\n\n", "gbk")
            done, _ = zenfold_with(["-k", "mine"], "ＡＢ".encode(), ZENFOLD_TABLES=tmp)
            self.assertEqual(done.stdout, "aＢ".encode())
            done, _ = zenfold_with(["-k", "mine"], "ＡＢ".encode("gbk"), ZENFOLD_TABLES=tmp, LANG="zh_CN.GBK")
            self.assertEqual(done.stdout, "gＢ".encode("gbk"))
            done, _ = zenfold_with(["--list"], ZENFOLD_TABLES=tmp)
            self.assertEqual(done.stdout, b"mine gbk utf-8\n")
            done, _ = zenfold_with(["all"], b"", ZENFOLD_TABLES=tmp)
            self.assertEqual(done.returncode, 2)

    def test_list(self):
        done, _ = zenfold_with(["--list"])
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout.decode(), "".join(f"{s} cp932 euc-jp utf-8\n" for s in sorted(SETS)))

    def test_installed_and_checkout_copies(self):
        with tempfile.TemporaryDirectory() as tmp:
            prefix = os.path.join(tmp, "some where")
            subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], check=True, capture_output=True)
            installed = os.path.join(prefix, "bin", "zenfold-with")
            self.converts(["all"], "cp932", installed, LANG="ja_JP.SJIS")
            os.symlink(installed, os.path.join(tmp, "zw"))
            self.converts(["all"], "euc_jp", os.path.join(tmp, "zw"), LANG="ja_JP.eucJP")
            done, _ = zenfold_with(["--list"], script=installed)
            self.assertEqual(len(done.stdout.splitlines()), len(SETS))
        # from the checkout: the checkout's tables, zenfold from PATH
        path = os.path.dirname(ZENFOLD) + os.pathsep + os.environ["PATH"]
        self.converts(["all"], "utf-8", os.path.join(ROOT, "tools", "zenfold-with"), PATH=path)

    def test_errors_say_one_line_and_read_nothing(self):
        sets = " ".join(sorted(SETS))
        cases = [
            ([], {}, r"no set named; usage: zenfold-with \[-e ENCODING\] \[-k\] NAME .*"),
            (["nosuch"], {}, rf'unknown set "nosuch"; the sets in .*/tables are: {sets}'),
            ([".."], {}, r'unknown set "\.\."; .*'),
            (["all"], {"LANG": "zh_CN.GBK"},
             'set "all" has no tables for encoding GBK; make them with zenfold-tables -e gbk'),
            (["-e", "big5-hkscs", "kana"], {},
             'set "kana" has no tables for encoding big5-hkscs; make them with zenfold-tables -e big5-hkscs'),
            (["-e", "bogus", "all"], {}, r'unknown encoding "bogus"; zenfold knows UTF-8, .*'),
            (["all"], {"LC_CTYPE": "zh_TW.EUC-TW"},
             r'the locale\'s encoding "EUC-TW" \(LC_CTYPE=zh_TW.EUC-TW\) is not one zenfold knows; name one with -e'),
            (["-q", "all"], {}, r"unknown option -q; usage: .*"),
            (["all", "kana"], {}, r'one NAME only, not "all" and "kana"; usage: .*'),
            (["-e"], {}, r"-e needs an ENCODING; usage: .*"),
            (["./no/such/folder"], {}, r'no folder "\./no/such/folder"'),
            (["all"], {"ZENFOLD_TABLES": "/no/such/root"}, "ZENFOLD_TABLES names no folder: /no/such/root"),
        ]
        for args, variables, message in cases:
            with self.subTest(args=args, **variables):
                done, left = zenfold_with(args, TEXT.encode(), **variables)
                self.assertEqual(done.returncode, 2)
                self.assertRegex(done.stderr.decode(), rf"^zenfold-with: {message}\n\Z")
                self.assertEqual((done.stdout, left), (b"", TEXT.encode()))

    def test_without_zenfold(self):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copy(os.path.join(ROOT, "tools", "zenfold-with"), tmp)
            system_path = "/usr/bin:/bin"
            if shutil.which("zenfold", path=system_path):
                self.skipTest("a zenfold is installed in " + system_path)
            done, left = zenfold_with(["all"], b"x", os.path.join(tmp, "zenfold-with"), PATH=system_path,
                                      ZENFOLD_TABLES=os.path.join(ROOT, "tables"))
            self.assertEqual(done.returncode, 127)
            self.assertRegex(done.stderr.decode(), r"^zenfold-with: cannot find zenfold in .* or on PATH\n\Z")
            self.assertEqual(left, b"x")

    def test_help(self):
        done, _ = zenfold_with(["--help"])
        self.assertEqual(done.returncode, 0)
        self.assertTrue(re.match(rb"usage: zenfold-with ", done.stdout))


if __name__ == "__main__":
    if len(sys.argv) > 3:
        CMAKE = sys.argv.pop(3)
    BUILD = os.path.abspath(sys.argv.pop(2))
    ZENFOLD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
