#!/usr/bin/env python3
"""zenfold-with: the same bytes as zenfold, line ends kept by default, the
encoding chosen or guessed, FILEs, -i, --check, --guess, sets and set
folders, the root of the sets, and usage errors.

    tests/zenfold_with_test.py PATH_TO_ZENFOLD PATH_TO_ZENFOLD_WITH BUILD_FOLDER [PATH_TO_CMAKE]
"""
import os
import random
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

from companion_support import InFolder, EMULATOR, SETS, TABLES, plain_env, program, run_on_pipe

ZENFOLD = ZENFOLD_WITH = BUILD = None
CMAKE = "cmake"
TEXT = "ＡＢＣ　ガ１\r\nx\n"
KEPT = "ABC ｶﾞ1\r\nx\n"            # by the set all, bytes kept
CRLF = "ABC ｶﾞ1\r\nx\r\n\r\n\r\n"  # by the set all, with -c
JAPANESE = "全角の文字をかな、カナ、ＡＢＣ１２３に変える。ひらがなとカタカナと漢字の文。"

# Python codec and the name zenfold-with and zenfold take, for every kind of encoding.
ENCODINGS = [("utf-8", "UTF-8"), ("cp932", "SJIS"), ("euc_jp", "EUC-JP"), ("gbk", "GBK"),
             ("gb2312", "GB2312"), ("euc_kr", "EUC-KR"), ("cp949", "UHC"), ("big5", "BIG5"),
             ("big5hkscs", "BIG5-HKSCS"), ("cp950", "CP950"), ("iso8859_5", "ISO-8859-5"),
             ("koi8_r", "KOI8-R"), ("cp1251", "CP1251"), ("cp437", "CP437")]


def zenfold_with(args, data=b"", cwd=None, stdout=subprocess.PIPE, **variables):
    """Runs zenfold-with with data on a pipe. Returns the finished process
    and the bytes it left unread (of a small data only)."""
    if len(data) > 16384:  # more than a pipe holds: written while it runs
        return subprocess.run(program(ZENFOLD_WITH, *args), input=data, stdout=stdout, stderr=subprocess.PIPE,
                              env=plain_env(**variables), cwd=cwd), b""
    return run_on_pipe(program(ZENFOLD_WITH, *args), data, env=plain_env(**variables), cwd=cwd, stdout=stdout)


def ok(test, args, data=b"", **variables):
    done, _ = zenfold_with(args, data, **variables)
    test.assertEqual((done.returncode, done.stderr.decode()), (0, ""))
    return done.stdout


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_set(folder, zenkaku, hankaku, codec="utf-8"):
    write(os.path.join(folder, "zenkaku.def"), zenkaku.encode(codec))
    write(os.path.join(folder, "hankaku.def"), hankaku.encode(codec))


class SameAsZenfold(unittest.TestCase):
    """Random tables and text: zenfold-with writes what zenfold writes
    (reading three table lines)."""

    def random_chars(self, rng, codec, count):
        chars = []
        while len(chars) < count:
            c = chr(rng.choice([rng.randrange(0x21, 0x7f), rng.randrange(0xa0, 0x500), rng.randrange(0x3000, 0x3100),
                                rng.randrange(0x4e00, 0x9fff), rng.randrange(0xff01, 0xff9f)]))
            try:
                if c.encode(codec).decode(codec) == c:
                    chars.append(c)
            except UnicodeError:
                pass
        return chars

    def test_random_tables_and_text_in_every_encoding(self):
        rng = random.Random(16)
        with tempfile.TemporaryDirectory() as tmp:
            for codec, name in ENCODINGS:
                chars = self.random_chars(rng, codec, 60)
                singles, pairs, joined = chars[:20], chars[20:30], rng.choices(chars, k=16)
                # three lines: zenfold-with reads the joined pairs' line too
                zenkaku = "".join(singles) + "\n" + "".join(pairs) + "\n" + "".join(joined) + "\n"
                hankaku = ("".join(rng.sample(chars, 18)) + "\n" + "".join(rng.choices(chars, k=19)) + "\n"
                           + "".join(rng.choices(chars, k=7)) + "\n")
                folder = os.path.join(tmp, codec)
                write_set(folder, zenkaku, hankaku, codec)
                pieces = ([c.encode(codec) for c in chars] + [b"\r\n", b"\n", b"\r", b"\x1a", b"\0", b"\x80", b"\xff"]
                          + [(joined[i] + joined[i + 1]).encode(codec) for i in range(0, 16, 2)])
                text = b"".join(rng.choice(pieces) for _ in range(rng.choice([3000, 70000])))
                write(os.path.join(tmp, "text"), text)
                for option, ends in (("-k", "keep"), ("-c", "crlf")):
                    with self.subTest(encoding=name, line_ends=ends):
                        env = plain_env(ZENFOLD_ENCODING=name, ZENFOLD_LINE_ENDS=ends, ZENFOLD_TABLE_LINES="3")
                        from_pipe = subprocess.run(program(ZENFOLD), cwd=folder, input=text, capture_output=True,
                                                   env=env).stdout
                        with open(os.path.join(tmp, "text"), "rb") as f:
                            from_file = subprocess.run(program(ZENFOLD), cwd=folder, stdin=f, capture_output=True,
                                                       env=env).stdout
                        # (with -c, a 0x1A ends a pipe but not a file)
                        self.assertEqual(ok(self, [option, "-e", name, folder], text), from_pipe)
                        self.assertEqual(ok(self, [option, "-e", name, folder, os.path.join(tmp, "text")]), from_file)

    def test_file_reads_as_zenfold_reads_a_file(self):
        # in a regular file only a last 0x1A is the end-of-file mark
        with tempfile.TemporaryDirectory() as tmp:
            write(os.path.join(tmp, "f"), TEXT.encode() + b"\x1ay\x1a")
            with open(os.path.join(tmp, "f"), "rb") as f:
                expected = subprocess.run(program(ZENFOLD), cwd=os.path.join(TABLES, "all", "utf-8"), stdin=f,
                                          capture_output=True, env=plain_env()).stdout
            self.assertEqual(ok(self, ["-c", "all", os.path.join(tmp, "f")]), expected)

    def test_split_at_line_ends_gives_the_whole(self):
        rng = random.Random(7)
        lines = [("".join(rng.choices("ＡＢＣabcガカナ　\r\x1a", k=rng.randrange(0, 40))) + "\n").encode()
                 for _ in range(3000)]
        whole = ok(self, ["all"], b"".join(lines))
        parts = b""
        for start in range(0, len(lines), 700):
            parts += ok(self, ["-k", "all"], b"".join(lines[start:start + 700]))
        self.assertEqual(parts, whole)


class Choices(unittest.TestCase):
    def test_line_ends(self):
        cases = [([], {}, KEPT), (["-c"], {}, CRLF), (["--crlf", "-k"], {}, KEPT), (["-kc"], {}, CRLF),
                 ([], {"ZENFOLD_LINE_ENDS": "crlf"}, CRLF), (["-k"], {"ZENFOLD_LINE_ENDS": "crlf"}, KEPT),
                 ([], {"ZENFOLD_LINE_ENDS": ""}, KEPT), (["-c"], {"ZENFOLD_LINE_ENDS": "keep"}, CRLF)]
        for args, variables, expected in cases:
            with self.subTest(args=args, **variables):
                self.assertEqual(ok(self, [*args, "all"], TEXT.encode(), **variables).decode(), expected)
        # a 0x1A on a pipe is a byte like any other unless -c
        self.assertEqual(ok(self, ["all"], b"a\x1ab"), b"a\x1ab")
        self.assertEqual(ok(self, ["-c", "all"], b"a\x1ab"), b"a\r\n\r\n")

    def test_encoding(self):
        cases = [({}, "utf-8"), ({"LANG": "C"}, "utf-8"), ({"LANG": "ja_JP.eucJP"}, "euc_jp"),
                 ({"LC_CTYPE": "ja_JP.SJIS", "LANG": "ja_JP.eucJP"}, "cp932"),
                 ({"LC_ALL": "ja_JP.UTF-8", "LC_CTYPE": "ja_JP.SJIS"}, "utf-8"),
                 ({"LC_ALL": "", "LC_CTYPE": "ja_JP.euc-jp@modifier"}, "euc_jp"),
                 ({"LANG": "xx_XX"}, "utf-8"),  # no codeset and no such locale
                 ({"ZENFOLD_ENCODING": "SJIS", "LANG": "ja_JP.eucJP"}, "cp932"),
                 ({"ZENFOLD_ENCODING": "eucJP", "-e": "Shift_JIS"}, "cp932"),
                 ({"-e": "euc-jp", "LANG": "ja_JP.SJIS"}, "euc_jp"), ({"--encoding=UTF8": None}, "utf-8")]
        for variables, codec in cases:
            with self.subTest(**{k: str(v) for k, v in variables.items()}):
                args = [a for k, v in variables.items() if k.startswith("-") for a in ([k, v] if v else [k])]
                env = {k: v for k, v in variables.items() if not k.startswith("-")}
                self.assertEqual(ok(self, [*args, "all"], TEXT.encode(codec), **env).decode(codec), KEPT)

    def test_locale_name_without_codeset_takes_the_systems(self):
        if EMULATOR:
            self.skipTest("localedef makes locales for this machine, not for the emulated one")
        with tempfile.TemporaryDirectory() as tmp:
            made = subprocess.run(["localedef", "-i", "ja_JP", "-f", "EUC-JP", os.path.join(tmp, "ja_JP")],
                                  capture_output=True) if os.path.exists("/usr/share/i18n/locales/ja_JP") else None
            if not made or not os.path.exists(os.path.join(tmp, "ja_JP", "LC_CTYPE")):
                self.skipTest("cannot make a ja_JP locale here")
            self.assertEqual(ok(self, ["all"], TEXT.encode("euc_jp"), LOCPATH=tmp, LANG="ja_JP").decode("euc_jp"),
                             KEPT)


class Files(InFolder):
    def test_files_one_after_another(self):
        a, b = self.path("a", "Ａ\n".encode()), self.path("b", "Ｂ".encode())
        self.assertEqual(ok(self, ["-c", "all", a, "-", b], "Ｃ".encode()), b"A\r\n\r\n\r\nC\r\n\r\nB\r\n\r\n")
        done, _ = zenfold_with(["all", a, self.path("missing"), self.dir, b])
        self.assertEqual((done.returncode, done.stdout), (1, b"A\nB"))
        self.assertEqual(done.stderr.decode().splitlines(),
                         [f"zenfold-with: {self.path('missing')}: No such file or directory",
                          f"zenfold-with: {self.dir}: Is a directory"])

    def test_write_error_stops_the_run(self):
        a = self.path("a", "Ａ".encode())
        for args, status in ((["all", a, a], 1), (["--check", "all", a], 2), (["--guess", a], 1)):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                done, _ = zenfold_with(args, stdout=full)
                self.assertEqual(done.returncode, status)
                self.assertRegex(done.stderr.decode(), r"^zenfold-with: write error: No space left on device\n\Z")

    def test_in_place(self):
        changed = self.path("changed", TEXT.encode())
        same = self.path("same", b"abc\r\n")
        os.chmod(changed, 0o640)
        os.symlink("changed", self.path("link"))
        before = os.stat(same)
        done, _ = zenfold_with(["-i", "all", self.path("link"), same])
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        self.assertEqual(read(changed).decode(), KEPT)
        self.assertEqual(stat.S_IMODE(os.stat(changed).st_mode), 0o640)
        self.assertTrue(os.path.islink(self.path("link")))
        after = os.stat(same)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))
        self.assertEqual(sorted(os.listdir(self.dir)), ["changed", "link", "same"])

    @unittest.skipUnless(os.geteuid() == 0, "keeping another user's owner needs root")
    def test_in_place_keeps_owner_and_group(self):
        f = self.path("f", "Ａ".encode())
        os.chown(f, 1234, 5678)
        ok(self, ["-i", "all", f])
        self.assertEqual((os.stat(f).st_uid, os.stat(f).st_gid, read(f)), (1234, 5678, b"A"))

    def test_in_place_failure_leaves_the_file(self):
        big = "Ａ\n".encode() * 50000
        files = [self.path("big", big), self.path("small", "Ａ".encode())]

        def small_files_only():  # writing more than 64 KiB fails (EFBIG)
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))

        os.mkfifo(self.path("fifo"))
        done = subprocess.run(program(ZENFOLD_WITH, "-i", "all", *files, self.path("missing"), self.path("fifo")),
                              capture_output=True, env=plain_env(), preexec_fn=small_files_only, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode().splitlines(),
                         [f"zenfold-with: {files[0]}: File too large",
                          f"zenfold-with: {self.path('missing')}: No such file or directory",
                          f"zenfold-with: {self.path('fifo')}: not a regular file"])
        self.assertEqual((read(files[0]), read(files[1])), (big, b"A"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["big", "fifo", "small"])

    def test_in_place_killed(self):
        original = "Ａ\n".encode() * 400000
        files = [self.path(f"{i}", original) for i in range(20)]
        process = subprocess.Popen(program(ZENFOLD_WITH, "-i", "all", *files), env=plain_env(),
                                   stderr=subprocess.DEVNULL)
        while process.poll() is None and not any(".zenfold-" in name for name in os.listdir(self.dir)):
            pass
        process.send_signal(signal.SIGTERM)
        process.wait()
        if process.returncode == 0:
            self.skipTest("the run ended before it could be stopped")
        self.assertEqual(process.returncode, -signal.SIGTERM)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(os.path.basename(f) for f in files))
        for f in files:
            self.assertIn(read(f), (original, b"A\n" * 400000))

    def test_check(self):
        clean, full = self.path("clean", b"abc\n"), self.path("full", "Ａ".encode())
        cases = [([clean], b"", 0, ""), ([clean, full, "-"], "Ｂ".encode(), 1, f"{full}\n-\n"),
                 (["-"], b"x", 0, ""), ([full, self.path("missing")], b"", 2, f"{full}\n")]
        for files, data, status, names in cases:
            with self.subTest(files=files):
                done, _ = zenfold_with(["--check", "all", *files], data)
                self.assertEqual((done.returncode, done.stdout.decode()), (status, names))
        self.assertEqual(read(full), "Ａ".encode())
        # with -c every input gains line ends
        self.assertEqual(zenfold_with(["--check", "-c", "all", clean])[0].returncode, 1)


class Guessing(unittest.TestCase):
    def test_guess_and_auto(self):
        with tempfile.TemporaryDirectory() as tmp:
            names = []
            for codec in ("utf-8", "cp932", "euc_jp"):
                # more than 64 KiB: the window is converted as the rest is
                names.append(os.path.join(tmp, codec))
                write(names[-1], ((JAPANESE + TEXT) * 700).encode(codec))
            names.append(os.path.join(tmp, "ascii"))
            write(names[-1], b"plain\n")
            names.append(os.path.join(tmp, "unknown"))
            write(names[-1], b"\x80\x81\xff\xfe")
            done, _ = zenfold_with(["--guess", *names, "-"], "日本語".encode("euc_jp"))
            self.assertEqual(done.returncode, 1)
            self.assertEqual(done.stdout.decode().splitlines(), [f"{names[0]}: utf-8", f"{names[1]}: cp932",
                                                                 f"{names[2]}: euc-jp", f"{names[3]}: utf-8",
                                                                 "-: euc-jp"])
            self.assertEqual(done.stderr.decode(), f"zenfold-with: {names[4]}: cannot tell its encoding "
                                                   "(UTF-8, Shift_JIS or EUC-JP); name it with -e\n")
            originals = [read(n) for n in names]
            done, _ = zenfold_with(["-i", "-e", "auto", "all", *names])
            self.assertEqual(done.returncode, 1)
            for name, codec, original in zip(names, ("utf-8", "cp932", "euc_jp"), originals):
                expected = subprocess.run(program(ZENFOLD), cwd=os.path.join(TABLES, "all", codec.replace("_", "-")),
                                          input=original, capture_output=True,
                                          env=plain_env(ZENFOLD_ENCODING=codec, ZENFOLD_LINE_ENDS="keep")).stdout
                self.assertEqual(read(name), expected)
            self.assertEqual(read(names[4]), originals[4])

    def test_auto_needs_the_guessed_folder(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_set(os.path.join(tmp, "mine", "utf-8"), "Ａ\n", "a\n")
            done, _ = zenfold_with(["-e", "auto", "./mine", "-"], "ＡＢ".encode("cp932"), cwd=tmp)
            self.assertEqual((done.returncode, done.stdout), (1, "ＡＢ".encode("cp932")))
            self.assertEqual(done.stderr.decode(), 'zenfold-with: -: set "./mine" has no tables for encoding cp932; '
                                                   "make them with zenfold-tables -e cp932\n")
            self.assertEqual(ok(self, ["-e", "auto", tmp + "/mine"], "ＡＢ".encode()), "aＢ".encode())


class Sets(unittest.TestCase):
    def test_folders(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_set(os.path.join(tmp, "set", "cp932"), "１\n", "s\n", "cp932")
            write_set(os.path.join(tmp, "set", "utf-8"), "１\n", "u\n")
            write_set(os.path.join(tmp, "plain"), "１\n", "p\n", "cp932")
            os.makedirs(os.path.join(tmp, "empty", "notes"))
            os.makedirs(os.path.join(tmp, "broken", "zenkaku.def"))
            self.assertEqual(ok(self, ["./set"], "１".encode(), cwd=tmp), b"u")
            self.assertEqual(ok(self, ["-e", "sjis", tmp + "/set/"], "１".encode("cp932")), b"s")
            self.assertEqual(ok(self, ["./plain"], "１".encode("cp932"), cwd=tmp, LANG="ja_JP.SJIS"), b"p")
            self.assertEqual(ok(self, ["-e", "auto", "./plain"], "１".encode("cp932"), cwd=tmp), b"p")
            for name in ("./empty", "./broken"):
                done, left = zenfold_with([name], b"x", cwd=tmp)
                self.assertEqual((done.returncode, done.stdout, left), (2, b"", b"x"))
                self.assertEqual(done.stderr.decode(), f"zenfold-with: {name} holds no table set "
                                                       "(no zenkaku.def, no encoding folders)\n")

    def test_root(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_set(os.path.join(tmp, "mine", "utf-8"), "Ａ\n", "a\n")
            write_set(os.path.join(tmp, "mine", "gbk"), "Ａ\n", "g\n", "gbk")
            self.assertEqual(ok(self, ["mine"], "ＡＢ".encode(), ZENFOLD_TABLES=tmp), "aＢ".encode())
            self.assertEqual(ok(self, ["mine"], "ＡＢ".encode("gbk"), ZENFOLD_TABLES=tmp, LANG="zh_CN.GBK"),
                             "gＢ".encode("gbk"))
            self.assertEqual(ok(self, ["--list"], ZENFOLD_TABLES=tmp), b"mine gbk utf-8\n")
        self.assertEqual(ok(self, ["--list"]).decode(), "".join(f"{s} cp932 euc-jp utf-8\n" for s in sorted(SETS)))

    def test_installed_copy(self):
        with tempfile.TemporaryDirectory() as tmp:
            prefix = os.path.join(tmp, "some where")
            subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], check=True, capture_output=True)
            installed = os.path.join(prefix, "bin", "zenfold-with")
            os.symlink(installed, os.path.join(tmp, "zw"))
            for command in (installed, os.path.join(tmp, "zw")):
                done, _ = run_on_pipe(program(command, "-e", "euc-jp", "all"), TEXT.encode("euc_jp"), env=plain_env())
                self.assertEqual(done.stdout.decode("euc_jp"), KEPT)
            # without its share/, it finds no sets: it knows no checkout
            os.rename(os.path.join(prefix, "share"), os.path.join(tmp, "moved"))
            done, _ = run_on_pipe(program(installed, "all"), env=plain_env())
            self.assertEqual(done.returncode, 2)
            self.assertRegex(done.stderr.decode(), r"^zenfold-with: no table sets beside .*/bin; name their folder "
                                                   r"in ZENFOLD_TABLES\n\Z")


class Usage(unittest.TestCase):
    def test_errors_say_one_line_and_read_nothing(self):
        usage = r"; usage: zenfold-with \[OPTION\]\.\.\. SET \[FILE\]\.\.\."
        sets = " ".join(sorted(SETS))
        cases = [
            ([], {}, "no set named" + usage),
            (["-q", "all"], {}, "unknown option -q" + usage),
            (["--nope", "all"], {}, "unknown option --nope" + usage),
            (["-e"], {}, "-e needs an ENCODING" + usage),
            (["-e", "", "all"], {}, "-e needs an ENCODING, not an empty word" + usage),
            (["-i", "all"], {}, "-i needs a FILE" + usage),
            (["-i", "all", "-"], {}, r"-i cannot rewrite standard input \(-\)" + usage),
            (["-i", "--check", "all", "f"], {}, "-i, --check and --guess exclude one another" + usage),
            (["--guess", "-e", "sjis"], {}, "--guess takes no -e" + usage),
            (["nosuch"], {}, rf'unknown set "nosuch"; the sets in .*/tables are: {sets}'),
            ([".."], {}, r'unknown set "\.\."; .*'),
            (["-e", "bogus", "all"], {}, r'unknown encoding "bogus"; zenfold knows UTF-8, .*'),
            (["all"], {"ZENFOLD_ENCODING": "bogus"}, 'unknown encoding "bogus" in ZENFOLD_ENCODING'),
            (["all"], {"ZENFOLD_LINE_ENDS": "lf"}, "ZENFOLD_LINE_ENDS must be crlf or keep"),
            (["./no/such/folder"], {}, r'no folder "\./no/such/folder"'),
            (["all"], {"ZENFOLD_TABLES": "/no/such/root"}, "ZENFOLD_TABLES names no folder: /no/such/root"),
        ]
        for args, variables, message in cases:
            with self.subTest(args=args, **variables):
                done, left = zenfold_with(args, TEXT.encode(), **variables)
                self.assertEqual(done.returncode, 2)
                self.assertRegex(done.stderr.decode(), rf"^zenfold-with: {message}\n\Z")
                self.assertEqual((done.stdout, left), (b"", TEXT.encode()))

    def test_help_and_version(self):
        self.assertRegex(ok(self, ["--help"]).decode(), r"^usage: zenfold-with ")
        self.assertRegex(ok(self, ["--version"]).decode(), r"^zenfold-with \(zenfold\) \d+\.\d+\.\d+\n\Z")
        # after --, words are FILEs
        done, _ = zenfold_with(["all", "--", "--help"])
        self.assertEqual((done.returncode, done.stderr), (1, b"zenfold-with: --help: No such file or directory\n"))


if __name__ == "__main__":
    if len(sys.argv) > 4:
        CMAKE = sys.argv.pop(4)
    BUILD = os.path.abspath(sys.argv.pop(3))
    ZENFOLD_WITH = os.path.abspath(sys.argv.pop(2))
    ZENFOLD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
