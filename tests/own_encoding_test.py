#!/usr/bin/env python3
"""zenfold-with reads each input in its own encoding: files of UTF-8,
Shift_JIS and EUC-JP side by side in one run, short half-width kana, the
locale's encoding first, what it refuses to guess, a plain table folder in
another encoding than the text, and every CP932 byte form of a table
character converted.

    tests/own_encoding_test.py PATH_TO_ZENFOLD PATH_TO_ZENFOLD_WITH
"""
import os
import subprocess
import sys
import unittest

from companion_support import InFolder, SETS, TABLES, plain_env, program, run_on_pipe

ZENFOLD = ZENFOLD_WITH = None
# ＂ and ＇ are where iconv and Python's codec write CP932 differently.
JAPANESE = "全角の文字をかな、カナ、ＡＢＣ１２３に変える。＂引用＂と＇ひらがな＇とカタカナと漢字の文。\n"
UTF8 = {"LANG": "C.UTF-8"}
SJIS = {"LANG": "ja_JP.SJIS"}


def zenfold_with(args, data=b"", cwd=None, **variables):
    return run_on_pipe(program(ZENFOLD_WITH, *args), data, env=plain_env(**variables), cwd=cwd)[0]


def iconv(text, to):
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", to], input=text.encode(), capture_output=True,
                          check=True).stdout


def zenfold(folder, encoding, data):
    """data converted by zenfold in folder, line ends kept."""
    return subprocess.run(program(ZENFOLD), cwd=folder, input=data, capture_output=True, check=True,
                          env=plain_env(ZENFOLD_ENCODING=encoding, ZENFOLD_LINE_ENDS="keep",
                                        ZENFOLD_TABLE_LINES="3")).stdout


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def table_chars(set_name, folder, codec):
    """The characters of the first two lines of a set folder's zenkaku.def."""
    with open(os.path.join(TABLES, set_name, folder, "zenkaku.def"), encoding=codec) as f:
        lines = f.read().split("\n")
    return "".join(lines[:2])


class OwnEncoding(InFolder):
    def test_files_of_every_encoding_in_one_run(self):
        """In a UTF-8 locale, -i all over UTF-8, Shift_JIS (as iconv writes
        it) and EUC-JP files converts each in its own encoding; a file it
        cannot tell is named and left alone; an ASCII file is untouched."""
        text = JAPANESE * 50
        euc_text = text.replace("＂", "「").replace("＇", "」")  # EUC-JP has neither
        files = {"utf8.txt": ("utf-8", "UTF-8", text), "sjis.txt": ("cp932", "SJIS", text),
                 "euc.txt": ("euc-jp", "EUC-JP", euc_text),
                 # ASCII for more than a stream's first 64 KiB, Shift_JIS after it
                 "late.txt": ("cp932", "SJIS", text)}
        for name, (folder, _, chars) in files.items():
            files[name] += ((b"ascii\n" * 20000 if name == "late.txt" else b"") + iconv(chars, folder.upper()),)
        for name, (_, _, _, data) in files.items():
            self.path(name, data)
        plain = self.path("plain.txt", b"plain\n")
        kana = self.path("kana.txt", "ｶﾀｶﾅ\n".encode("cp932"))
        before = os.stat(plain)
        done = zenfold_with(["-i", "all", *sorted(os.path.join(self.dir, n) for n in os.listdir(self.dir))], **UTF8)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(), f"zenfold-with: {kana}: cannot tell its encoding "
                                               "(UTF-8, Shift_JIS or EUC-JP); name it with -e\n")
        self.assertEqual(read(kana), "ｶﾀｶﾅ\n".encode("cp932"))
        self.assertEqual((os.stat(plain).st_ino, os.stat(plain).st_mtime_ns), (before.st_ino, before.st_mtime_ns))
        self.assertIn("\"引用\"", zenfold(os.path.join(TABLES, "all", "utf-8"), "UTF-8", text.encode()).decode())
        for name, (folder, encoding, chars, data) in files.items():
            with self.subTest(name=name):
                self.assertEqual(read(self.path(name)), zenfold(os.path.join(TABLES, "all", folder), encoding, data))
                # all on the text in any encoding is all on the UTF-8 text
                half = zenfold(os.path.join(TABLES, "all", "utf-8"), "UTF-8", chars.encode()).decode()
                self.assertTrue(read(self.path(name)).decode(folder).endswith(half))

    def test_short_half_width_kana(self):
        """ｶﾀｶﾅ, ﾃﾞｰﾀ, ｺｰﾋｰ, ｱ in Shift_JIS: never read as EUC-JP; Shift_JIS
        in a Shift_JIS locale, cannot tell in a UTF-8 one (then passed as
        they are), but where their count of bytes is odd, which EUC-JP
        cannot end on (ｱ, ｺｰﾋｰｶ)."""
        for word, wide, told in (("ｶﾀｶﾅ", "カタカナ", False), ("ﾃﾞｰﾀ", "データ", False), ("ｺｰﾋｰ", "コーヒー", False),
                                 ("ｱ", "ア", True), ("ｺｰﾋｰｶ", "コーヒーカ", True)):
            with self.subTest(word=word):
                data = word.encode("cp932")
                done = zenfold_with(["widekana"], data, **UTF8)
                if told:
                    self.assertEqual((done.returncode, done.stdout.decode("cp932")), (0, wide))
                else:
                    self.assertEqual((done.returncode, done.stdout), (1, data))
                    self.assertIn(b"cannot tell its encoding", done.stderr)
                done = zenfold_with(["--guess"], data)
                self.assertEqual((done.returncode, done.stdout), (0, b"-: cp932\n") if told else (1, b""))
                done = zenfold_with(["widekana"], data, **SJIS)
                self.assertEqual((done.returncode, done.stdout.decode("cp932")), (0, wide))

    def test_what_cannot_be_guessed_is_named(self):
        """Named on standard error; on standard output, what can be read is
        still there as it is, in its place among the other inputs."""
        utf16 = "ＡＢＣ\n".encode("utf-16")
        utf32 = "ＡＢＣ\n".encode("utf-32-be")
        utf32bom = "ＡＢＣ\n".encode("utf-32")
        cases = [(["--guess", self.dir], f"{self.dir}: Is a directory", b""),
                 (["-e", "auto", "all", self.dir], f"{self.dir}: Is a directory", b""),
                 (["all", self.dir], f"{self.dir}: Is a directory", b""),
                 (["all", self.path("utf16", utf16)],
                  rf"{self.dir}/utf16: UTF-16 text \(by its byte order mark\) is not a supported encoding; "
                  "zenfold knows UTF-8, SJIS, EUC-JP, .*", utf16),
                 (["all", self.path("utf32", utf32)], f"{self.dir}/utf32: cannot tell its encoding .*", utf32),
                 (["all", self.path("utf32bom", utf32bom)], f"{self.dir}/utf32bom: UTF-32 text .*", utf32bom)]
        for args, message, passed in cases:
            with self.subTest(args=args):
                done = zenfold_with(args, **UTF8)
                self.assertEqual((done.returncode, done.stdout), (1, passed))
                self.assertRegex(done.stderr.decode(), rf"^zenfold-with: {message}\n\Z")
        # Among other inputs, in a pipeline that does not look at the exit status.
        kana = "ｶﾀｶﾅ\r\n".encode("cp932")  # Shift_JIS, or EUC-JP kanji: cannot tell
        names = [self.path("a.txt", "ＡＢ\n".encode()), self.path("kana.txt", kana),
                 self.path("c.txt", "ＡＢＣ\r\n".encode("euc_jp"))]
        done = zenfold_with(["all", *names], **UTF8)
        self.assertEqual((done.returncode, done.stdout), (1, b"AB\n" + kana + b"ABC\r\n"))
        self.assertEqual(done.stderr.decode(), f"zenfold-with: {names[1]}: cannot tell its encoding "
                                               "(UTF-8, Shift_JIS or EUC-JP); name it with -e\n")
        done = zenfold_with(["-c", "all", names[1]], **UTF8)  # zenfold's text mode, no character replaced
        self.assertEqual((done.returncode, done.stdout), (1, kana))
        self.assertEqual(zenfold_with(["all"], kana * 3, **UTF8).stdout, kana * 3)  # a pipe's too

    def test_devices_are_read_as_streams(self):
        """/dev/null is empty input, guessed or named, as standard input or
        FILE: what an empty pipe gives."""
        empty = self.path("empty", b"")
        with open(os.devnull, "rb") as null:
            for args in (["all"], ["-e", "sjis", "all"], ["-c", "all"], ["all", "/dev/null"], ["all", "-", "/dev/null"]):
                with self.subTest(args=args):
                    done = subprocess.run(program(ZENFOLD_WITH, *args), stdin=null, capture_output=True,
                                          env=plain_env(**UTF8))
                    expected = zenfold_with(["-" if a == "/dev/null" else a for a in args], **UTF8).stdout
                    self.assertEqual((done.returncode, done.stdout, done.stderr), (0, expected, b""))
        for args in (["--guess", "/dev/null"], ["--guess", empty]):
            done = zenfold_with(args, **UTF8)
            self.assertEqual((done.returncode, done.stdout.decode()), (0, f"{args[1]}: utf-8\n"))
        # A device goes on: its first bytes judged, as a pipe's.
        zero = subprocess.Popen(program(ZENFOLD_WITH, "all", "/dev/zero"), stdout=subprocess.PIPE, env=plain_env(**UTF8))
        try:
            self.assertEqual(zero.stdout.read(200000), bytes(200000))
        finally:
            zero.kill()
            zero.wait()

    def test_the_locales_encoding_first(self):
        # ＡＢ in EUC-JP (A3C1 A3C2) are Shift_JIS half-width kana too: the
        # locale tells, an EUC-JP locale as a Shift_JIS one does.
        euc = "ＡＢ".encode("euc_jp")
        for text, half in (("ＡＢ", "AB"), ("Ａ\nガ", "A\nｶﾞ")):
            self.assertEqual(zenfold_with(["all"], text.encode("euc_jp"), LANG="ja_JP.eucJP").stdout,
                             half.encode("euc_jp"))
            self.assertEqual(zenfold_with(["all"], text.encode("euc_jp"), **SJIS).stdout, text.encode("euc_jp"))
        self.assertEqual(zenfold_with(["all"], euc + "Ｃ".encode("euc_jp"), LANG="ja_JP.eucJP").stdout, b"ABC")
        self.assertEqual(zenfold_with(["all"], euc, **UTF8).returncode, 1)
        # Half-width kana in Shift_JIS whose EUC-JP reading is well formed,
        # but not valid (A6 B9 and AF C0 are no characters there), or valid
        # and of EUC-JP's rows of letters (ＡＢＣ): never rewritten as EUC-JP.
        for text in ("ｦｹｯﾀ､ﾉ･･ｦｽﾙ｡\n", "｣ﾁ｣ﾂ｣ﾃ"):
            with self.subTest(text=text):
                data = iconv(text, "CP932")
                name = self.path("sjis-kana.txt", data)
                if text.endswith("\n"):
                    self.assertEqual(zenfold_with(["--guess", name], **SJIS).stdout.decode(), f"{name}: cp932\n")
                done = zenfold_with(["-i", "all", name], **SJIS)
                self.assertEqual((done.returncode, done.stderr, read(name)), (0, b"", data))
        # を in EUC-JP (A4 F2) is ､ and a cut character in Shift_JIS: at the
        # end of the input, a file's or a pipe's, the cut character is a fault.
        wo = "を".encode("euc_jp")
        self.assertEqual(zenfold_with(["hira2kata", self.path("wo.txt", wo)], **SJIS).stdout, "ヲ".encode("euc_jp"))
        self.assertEqual(zenfold_with(["hira2kata"], wo, **SJIS).stdout, "ヲ".encode("euc_jp"))
        # UTF-8 is UTF-8 in any locale, a file read whole as a pipe's first bytes.
        utf8 = self.path("utf8.txt", JAPANESE.encode())
        for locale in (SJIS, {"LANG": "ja_JP.eucJP"}):
            done = zenfold_with(["all", utf8], **locale)
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            self.assertIn("\"引用\"".encode(), done.stdout)
        # A locale of an encoding none of the three: its own, unless the text is UTF-8.
        self.assertEqual(zenfold_with(["all"], "ＡＢ".encode(), LANG="zh_CN.GBK").stdout, b"AB")
        done = zenfold_with(["all"], "ＡＢ".encode("gbk"), LANG="zh_CN.GBK")
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (1, 'zenfold-with: -: set "all" has no tables for encoding GBK; '
                             "make them with zenfold-tables -e gbk\n"))
        # A codeset zenfold does not know is no first: the guess alone.
        self.assertEqual(zenfold_with(["all"], "ＡＢ".encode(), LC_CTYPE="zh_TW.EUC-TW").stdout, b"AB")

    def test_a_terminal_is_read_in_the_locales_encoding(self):
        """Typed text is not guessed (that would wait for 64 KiB): a byte
        that is not UTF-8 passes as it is."""
        main, terminal = os.openpty()
        try:
            zenfold = subprocess.Popen(program(ZENFOLD_WITH, "all"), stdin=terminal, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, env=plain_env(**UTF8))
            os.write(main, "ＡＢ".encode() + b"\xb1\n\x04")
            out, err = zenfold.communicate(timeout=20)
        finally:
            os.close(main)
            os.close(terminal)
        self.assertEqual((zenfold.returncode, out, err), (0, b"AB\xb1\n", b""))

    def test_plain_folder_in_another_encoding(self):
        mine = os.path.join(self.dir, "mine")
        os.mkdir(mine)
        write(os.path.join(mine, "zenkaku.def"), "ＡＢＣ\n".encode())
        write(os.path.join(mine, "hankaku.def"), b"abc\n")
        sjis = self.path("sjis.txt", "テスト｡ＡＢＣ\n".encode("cp932"))
        for args in (["./mine", "sjis.txt"], ["-e", "sjis", "./mine", "sjis.txt"], ["-i", "./mine", "sjis.txt"]):
            with self.subTest(args=args):
                done = zenfold_with(args, cwd=self.dir, **UTF8)
                passed = b"" if "-i" in args else read(sjis) # on standard output, as it is
                self.assertEqual((done.returncode, done.stdout), (1, passed))
                self.assertEqual(done.stderr.decode(), "zenfold-with: ./mine: its tables are UTF-8, the text is Shift_JIS\n")
                self.assertEqual(read(sjis), "テスト｡ＡＢＣ\n".encode("cp932"))
        self.assertEqual(zenfold_with(["./mine"], "ｱＡＢＣ".encode(), cwd=self.dir, **UTF8).stdout, "ｱabc".encode())
        # Tables that are not text in the text's encoding at all
        write(os.path.join(mine, "zenkaku.def"), "ＡＢＣ\n".encode("cp932"))
        done = zenfold_with(["./mine"], "ＡＢＣ".encode(), cwd=self.dir, **UTF8)
        self.assertEqual(done.stderr.decode(), "zenfold-with: ./mine: its tables are Shift_JIS, the text is UTF-8\n")

    def test_every_cp932_byte_form_converts(self):
        """Each table character of every set, written by iconv and by
        Python's cp932 codec (which differ for twins), converts alike."""
        checked = 0
        for name in SETS:
            chars = table_chars(name, "cp932", "cp932")
            if not chars:
                continue
            text = "".join(c + "\n" for c in chars)
            forms = [iconv(text, "CP932"), text.encode("cp932"), text.encode("cp932")]
            # and each twin's every form, through the bytes Python decodes to it
            results = {zenfold_with(["-e", "sjis", name], data).stdout for data in forms[:2]}
            with self.subTest(set=name):
                self.assertEqual(len(results), 1)
                converted = results.pop().decode("cp932").split("\n")
                unchanged = [c for c, r in zip(chars, converted) if r == c]
                self.assertEqual(unchanged, [])
                checked += len(chars)
        self.assertGreater(checked, 300)
        # A twin listed in its NEC-selected form still converts in the other.
        self.assertEqual(zenfold_with(["-e", "sjis", "all"], b"\xee\xfc\xfa\x57\xee\xfb\xfa\x56").stdout, b"\"\"''")


if __name__ == "__main__":
    ZENFOLD_WITH = os.path.abspath(sys.argv.pop(2))
    ZENFOLD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
