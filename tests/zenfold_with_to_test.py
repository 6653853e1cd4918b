#!/usr/bin/env python3
"""zenfold-with -t: each input read in its own encoding, converted by the
set and written in another, against iconv then zenfold-with -e; what the
output encoding cannot hold (stop, replace, html), invalid bytes, byte order
marks, -i, --check and -c.

    tests/zenfold_with_to_test.py PATH_TO_ZENFOLD_WITH
"""
import os
import signal
import subprocess
import sys
import unittest

from companion_support import InFolder, plain_env, program, run_on_pipe

ZENFOLD_WITH = None
# Text of every kind the set all meets, that each of the three encodings holds.
TEXT = "品番,名称,数量\r\n１２３,ＡＢＣ　カタカナ,４\r\nｶﾞｯｺｳ,\"データ\",５\r\n"
CODECS = {"utf-8": "UTF-8", "cp932": "CP932", "euc_jp": "EUC-JP"}


def zenfold_with(args, data=b""):
    done, _ = run_on_pipe(program(ZENFOLD_WITH, *args), data, env=plain_env())
    return done


def iconv(data, source, target):
    return subprocess.run(["iconv", "-f", source, "-t", target], input=data, capture_output=True,
                          check=True).stdout


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Convert(InFolder):
    def test_a_folder_of_encodings_to_half_width_utf8(self):
        """-i -t utf-8 equals iconv, then zenfold-with -e utf-8, for each file."""
        files = {codec: self.path(f"{codec}.csv", TEXT.encode(codec)) for codec in CODECS}
        done = zenfold_with(["-i", "-t", "utf-8", "all", *files.values()])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        for codec, path in files.items():
            with self.subTest(codec=codec):
                model = zenfold_with(["-e", "utf-8", "all"], iconv(TEXT.encode(codec), CODECS[codec], "UTF-8"))
                self.assertEqual(read(path), model.stdout)

    def test_each_way_between_the_three(self):
        for source in CODECS:
            for target, name in (("utf-8", "utf-8"), ("cp932", "sjis"), ("euc_jp", "euc-jp")):
                with self.subTest(source=source, target=target):
                    done = zenfold_with(["-t", name, "-e", CODECS[source], "widekana"], TEXT.encode(source))
                    model = zenfold_with(["-e", CODECS[target], "widekana"], TEXT.encode(target))
                    self.assertEqual((done.returncode, done.stdout), (0, model.stdout))

    def test_files_of_each_encoding_in_turn_to_standard_output(self):
        """Each file's output is its own, whatever the transcoder of the next."""
        files = {codec: self.path(f"{codec}.csv", TEXT.encode(codec)) for codec in CODECS}
        for target, name in (("utf-8", "utf-8"), ("cp932", "sjis"), ("euc_jp", "euc-jp")):
            for order in (("utf-8", "cp932", "euc_jp", "utf-8"), ("cp932", "euc_jp", "utf-8", "cp932")):
                with self.subTest(target=target, order=order):
                    done = zenfold_with(["-t", name, "all", *(files[codec] for codec in order)])
                    one = zenfold_with(["-e", CODECS[target], "all"], TEXT.encode(target)).stdout
                    self.assertEqual((done.returncode, done.stdout), (0, one * len(order)))

    def test_the_seven_and_byte_order_marks(self):
        # 〜‖−¢£¬— as EUC-JP and Shift_JIS write them: the same characters.
        euc = b"\xa1\xc1\xa1\xc2\xa1\xdd\xa1\xf1\xa1\xf2\xa2\xcc\xa1\xbd"
        sjis = b"\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c"
        self.assertEqual(zenfold_with(["-t", "sjis", "-e", "euc-jp", "digit"], euc).stdout, sjis)
        self.assertEqual(zenfold_with(["-t", "euc-jp", "-e", "sjis", "digit"], sjis).stdout, euc)
        bom = b"\xef\xbb\xbf"
        self.assertEqual(zenfold_with(["-t", "utf-8-bom", "-e", "sjis", "all"], "ＡＢ".encode("cp932")).stdout,
                         bom + b"AB")
        self.assertEqual(zenfold_with(["-t", "sjis", "all"], bom + "ＡＢカ".encode()).stdout, "ABｶ".encode("cp932"))

    def test_line_ends_nul_and_crlf_mode(self):
        data = "Ａ\r\n\x00\x1aＢ\rＣ\n".encode("cp932")
        self.assertEqual(zenfold_with(["-t", "utf-8", "-e", "sjis", "all"], data).stdout, b"A\r\n\x00\x1aB\rC\n")
        crlf = zenfold_with(["-c", "-e", "utf-8", "all"], "Ａ\nＢ".encode()).stdout
        self.assertEqual(zenfold_with(["-c", "-t", "utf-8", "-e", "sjis", "all"], "Ａ\nＢ".encode("cp932")).stdout, crlf)


class Unmappable(InFolder):
    TEXT = "ＡＢ\nｱ😀①Ｃ\n"  # an emoji on line 2, column 2 (after ｱ); ① that EUC-JP has not

    def test_stop_names_the_place_and_leaves_the_file(self):
        path = self.path("a.txt", self.TEXT.encode())
        done = zenfold_with(["-t", "sjis", "all", path])
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, "AB\nｱ".encode("cp932"))
        self.assertEqual(done.stderr.decode(), f"zenfold-with: {path}: line 2, column 2: U+1F600 cannot be written in Shift_JIS\n")
        done = zenfold_with(["-i", "-t", "euc-jp", "all", path])
        self.assertEqual(done.returncode, 1)
        self.assertIn("U+1F600", done.stderr.decode())
        self.assertEqual(read(path), self.TEXT.encode())
        self.assertEqual(os.listdir(self.dir), ["a.txt"])
        self.assertEqual(zenfold_with(["--check", "-t", "sjis", "all", path]).returncode, 2)

    def test_replace_and_html(self):
        data = self.TEXT.encode()
        cases = [(["--unmappable=replace"], "AB\nｱ?①C\n", "AB\nｱ??C\n"),
                 (["--unmappable=replace=[]"], "AB\nｱ[]①C\n", "AB\nｱ[][]C\n"),
                 (["--unmappable=html"], "AB\nｱ&#128512;①C\n", "AB\nｱ&#128512;&#9312;C\n")]
        for args, sjis, euc in cases:
            with self.subTest(args=args):
                done = zenfold_with(["-t", "sjis", *args, "all"], data)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, sjis.encode("cp932"), b""))
                self.assertEqual(zenfold_with(["-t", "euc-jp", *args, "all"], data).stdout, euc.encode("euc_jp"))
        done = zenfold_with(["-v", "-t", "euc-jp", "--unmappable=replace", "all"], data)
        self.assertEqual(done.stderr.decode(), "zenfold-with: -: 2 characters with no code in EUC-JP replaced\n")


class Invalid(InFolder):
    def test_invalid_bytes_stop_by_default(self):
        path = self.path("bad.txt", "Ａ\n".encode() + b"B\xff\n")
        done = zenfold_with(["-t", "sjis", "-e", "utf-8", "all", path])
        self.assertEqual((done.returncode, done.stdout), (1, b"A\nB"))
        self.assertEqual(done.stderr.decode(), f"zenfold-with: {path}: line 2, byte 5: invalid UTF-8\n")
        done = zenfold_with(["-t", "sjis", "-e", "utf-8", "--invalid=replace", "all", path])
        self.assertEqual((done.returncode, done.stdout), (0, b"A\nB?\n"))


class OneOrTwoPasses(InFolder):
    """A regular file of 4 MiB or more, Shift_JIS or EUC-JP into UTF-8 or
    UTF-8 into Shift_JIS, under --invalid=stop, the default, goes in one
    pass where the processor allows (the set done by the transcoder); under
    pass, and a smaller file, in two (the conversion, then the transcoder).
    Both write the same."""

    LARGE = 4 << 20  # from where one pass is taken
    POOL = ("あいうアイウガパヴーー、。「」ＡＢＺａｚ０９！＃＄＠［］～￣￥　"
            "ｱｲｶﾞﾊﾟｰ｡｢ 一二漢字東京龠①Ⅱ㈱∵≒") + "abc 123 xyz\n\t~\\"
    SETS = ("all", "kana", "ascii", "hira2kata", "kata2hira", "widekana")

    def large(self, name, data, tail=b""):
        """A file of data repeated to LARGE bytes and more, then tail."""
        return self.path(name, data * (self.LARGE // len(data) + 1) + tail)

    def random_text(self, seed, pool=POOL):
        import random as random_module
        random = random_module.Random(seed)
        return "".join(random.choice(pool) for _ in range(20000))

    def assert_one_as_two(self, args, path):
        one = zenfold_with([*args, path])
        two = zenfold_with([*args[:-1], "--invalid=pass", args[-1], path])
        self.assertEqual((one.returncode, one.stderr), (two.returncode, two.stderr))
        self.assertTrue(one.stdout == two.stdout)
        return one

    def test_one_pass_as_two(self):
        for codec in ("cp932", "euc_jp"):
            path = self.large(f"{codec}.txt", self.random_text(1215).encode(codec, errors="ignore"))
            for set_name in self.SETS:
                with self.subTest(codec=codec, set=set_name):
                    self.assert_one_as_two(["-t", "utf-8", "-e", CODECS[codec], set_name], path)
            half = zenfold_with(["-t", "utf-8", "-e", CODECS[codec], "all", path]).stdout
            bom = zenfold_with(["-t", "utf-8-bom", "-e", CODECS[codec], "all", path])
            self.assertTrue(bom.stdout == b"\xef\xbb\xbf" + half)
            check = zenfold_with(["--check", "-t", "utf-8", "all", path])
            self.assertEqual((check.returncode, check.stdout.decode()), (1, f"{path}\n"))
            self.assertEqual(zenfold_with(["-i", "-t", "utf-8", "all", path]).returncode, 0)
            self.assertTrue(read(path) == half)

    def test_utf8_into_shift_jis_one_pass_as_two(self):
        # Without ￣ and ヴ, which all and kata2hira make ¯ and ゔ, not in Shift_JIS.
        text = self.random_text(1216, self.POOL.replace("￣", "").replace("ヴ", "")).encode()
        path = self.large("utf8.txt", text)
        for set_name in self.SETS:
            with self.subTest(set=set_name):
                self.assert_one_as_two(["-t", "sjis", "-e", "utf-8", set_name], path)
        half = zenfold_with(["-t", "sjis", "-e", "utf-8", "all", path]).stdout
        with_bom = self.path("bom.txt", b"\xef\xbb\xbf" + read(path))
        self.assertTrue(zenfold_with(["-t", "sjis", "-e", "utf-8", "all", with_bom]).stdout == half)
        check = zenfold_with(["--check", "-t", "sjis", "all", path])
        self.assertEqual((check.returncode, check.stdout.decode()), (1, f"{path}\n"))
        self.assertEqual(zenfold_with(["-i", "-t", "sjis", "all", path]).returncode, 0)
        self.assertTrue(read(path) == half)

    def test_utf8_unmappable_found_where_two_passes_find_it(self):
        """Its column counted in the converted text: ガ made ｶﾞ is two."""
        tail = "ガＡ\nｶﾞガ".encode() + "ガ".encode() * 40 + "☃x\n".encode()
        path = self.large("utf8.txt", "ガ漢字\n".encode(), tail)
        lines = read(path).count(b"\n")
        for set_name, column in (("all", 85), ("kana", 85), ("widekana", 43)):
            with self.subTest(set=set_name):
                one = self.assert_one_as_two(["-t", "sjis", "-e", "utf-8", set_name], path)
                self.assertEqual(one.stderr.decode(), f"zenfold-with: {path}: line {lines}, column {column}: "
                                                      "U+2603 cannot be written in Shift_JIS\n")

    def test_an_invalid_byte_stops_one_pass_where_it_stops_two(self):
        """What comes before it written, as two passes write it."""
        for codec, bad in (("cp932", b"\x85\x40"), ("euc_jp", b"\xa1\x41")):
            with self.subTest(codec=codec):
                before = self.large(f"{codec}.txt", "ガ漢字\n".encode(codec), "ガＡ\nカ".encode(codec))
                size, lines = len(read(before)), read(before).count(b"\n") + 1
                path = self.path(f"bad-{codec}.txt", read(before) + bad + "キ".encode(codec))
                done = zenfold_with(["-t", "utf-8", "-e", CODECS[codec], "all", path])
                two = zenfold_with(["-t", "utf-8", "-e", CODECS[codec], "--invalid=pass", "all", before])
                self.assertEqual(done.returncode, 1)
                self.assertTrue(done.stdout == two.stdout)
                shown = "Shift_JIS" if codec == "cp932" else "EUC-JP"
                self.assertEqual(done.stderr.decode(), f"zenfold-with: {path}: line {lines}, byte {size}: "
                                                       f"invalid {shown}\n")
                # A small file stopped in two passes, then a large one in
                # one: only the first is named, and left as it was.
                small = self.path(f"small-{codec}.txt", b"a" + bad + b"\n")
                done = zenfold_with(["-i", "-t", "utf-8", "-e", CODECS[codec], "all", small, before])
                self.assertEqual((done.returncode, done.stderr.decode()),
                                 (1, f"zenfold-with: {small}: line 1, byte 1: invalid {shown}\n"))
                self.assertEqual(read(small), b"a" + bad + b"\n")
                self.assertTrue(read(before) == two.stdout)


class Rewrite(InFolder):
    def test_check_and_in_place_killed(self):
        ascii_only, utf8 = self.path("ascii", b"abc\n"), self.path("utf8", "カ\n".encode())
        done = zenfold_with(["--check", "-t", "sjis", "widekana", ascii_only, utf8])
        self.assertEqual((done.returncode, done.stdout.decode()), (1, f"{utf8}\n"))
        original = "Ａカ\n".encode() * 300000
        files = [self.path(f"{i}", original) for i in range(20)]
        process = subprocess.Popen(program(ZENFOLD_WITH, "-i", "-t", "sjis", "all", *files), env=plain_env(),
                                   stderr=subprocess.DEVNULL)
        while process.poll() is None and not any(".zenfold-" in name for name in os.listdir(self.dir)):
            pass
        process.send_signal(signal.SIGTERM)
        process.wait()
        if process.returncode == 0:
            self.skipTest("the run ended before it could be stopped")
        for f in files:
            self.assertIn(read(f), (original, "Aｶ\n".encode("cp932") * 300000))


class Usage(unittest.TestCase):
    def test_usage_errors(self):
        usage = "; usage: zenfold-with [OPTION]... SET [FILE]...\n"
        for args, message in ((["-t", "klingon", "all"], None),
                              (["--unmappable=skip", "-t", "sjis", "all"],
                               'unknown --unmappable policy "skip" (stop, replace[=STRING] or html)' + usage),
                              (["all", "-t"], "-t needs an ENCODING" + usage),
                              (["--guess", "-t", "sjis"], "--guess takes no -t" + usage)):
            with self.subTest(args=args):
                done = zenfold_with(args, b"x")
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                if message:
                    self.assertEqual(done.stderr.decode(), "zenfold-with: " + message)


if __name__ == "__main__":
    ZENFOLD_WITH = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
