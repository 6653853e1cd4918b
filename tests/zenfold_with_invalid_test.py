#!/usr/bin/env python3
"""zenfold-with --invalid: bytes that are no text in the encoding kept
(pass), ended at with the FILE, line and byte offset named (stop), or
replaced (replace), to standard output, under -i and --check, from files and
standard input, with -c, and text with none the same under every policy.

    tests/zenfold_with_invalid_test.py PATH_TO_ZENFOLD_WITH
"""
import os
import random
import subprocess
import sys
import unittest

from companion_support import InFolder, plain_env, program, run_on_pipe

ZENFOLD_WITH = None
POLICIES = ("pass", "stop", "replace")

# Per encoding: the codec, the name for -e, the name messages give, one
# invalid sequence (one replacement), and the replacement.
ENCODINGS = [("utf-8", "UTF-8", "UTF-8", b"\xe3\x81", "\ufffd"),    # a character's start, 'Ｄ' after it
             ("cp932", "SJIS", "Shift_JIS", b"\x85\x40", "?"),       # a code no character takes
             ("euc_jp", "EUC-JP", "EUC-JP", b"\xa9\xa1", "?")]
# By the set all: the text before the invalid sequence, and after it.
BEFORE, BEFORE_ALL = "ＡＢ\r\nＣ", "AB\r\nC"
AFTER, AFTER_ALL = "Ｄ\n", "D\n"


def zenfold_with(args, data=b""):
    if len(data) > 16384:  # more than a pipe holds: written while it runs
        return subprocess.run(program(ZENFOLD_WITH, *args), input=data, capture_output=True, env=plain_env())
    done, _ = run_on_pipe(program(ZENFOLD_WITH, *args), data, env=plain_env())
    return done


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Policies(InFolder):
    def message(self, name, line, offset, shown):
        return f"zenfold-with: {name}: line {line}, byte {offset}: invalid {shown}\n"

    def test_each_encoding_and_policy_to_standard_output(self):
        for codec, option, shown, invalid, replacement in ENCODINGS:
            text = BEFORE.encode(codec) + invalid + AFTER.encode(codec)
            path = self.path(codec, text)
            for policy in POLICIES:
                for source in ("file", "standard input"):
                    with self.subTest(encoding=codec, policy=policy, source=source):
                        args = ["-e", option, f"--invalid={policy}", "all"]
                        done = zenfold_with(args + [path]) if source == "file" else zenfold_with(args, text)
                        name = path if source == "file" else "-"
                        kept = BEFORE_ALL.encode(codec) + invalid + AFTER_ALL.encode(codec)
                        out = {"pass": kept, "stop": BEFORE_ALL.encode(codec),
                               "replace": (BEFORE_ALL + replacement + AFTER_ALL).encode(codec)}[policy]
                        said = self.message(name, 2, len(BEFORE.encode(codec)), shown) if policy == "stop" else ""
                        self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                         (1 if policy == "stop" else 0, out, said))

    def test_in_place_and_check(self):
        for codec, option, shown, invalid, replacement in ENCODINGS:
            text = BEFORE.encode(codec) + invalid + AFTER.encode(codec)
            for policy in POLICIES:
                with self.subTest(encoding=codec, policy=policy):
                    path = self.path("f", text)
                    os.utime(path, ns=(1_000_000_000_000_000_000, 1_000_000_000_000_000_000))
                    before = os.stat(path)
                    said = self.message(path, 2, len(BEFORE.encode(codec)), shown) if policy == "stop" else ""
                    # --check: a stop is trouble, as an input that cannot be read; nothing is named
                    done = zenfold_with(["--check", "-e", option, "--invalid", policy, "all", path])
                    self.assertEqual((done.returncode, done.stdout.decode(), done.stderr.decode()),
                                     (2, "", said) if policy == "stop" else (1, path + "\n", ""))
                    done = zenfold_with(["-i", "-e", option, "--invalid", policy, "all", path])
                    self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                     (1 if policy == "stop" else 0, b"", said))
                    if policy == "stop":
                        after = os.stat(path)
                        self.assertEqual((read(path), after.st_ino, after.st_mtime_ns),
                                         (text, before.st_ino, before.st_mtime_ns))
                    else:
                        middle = invalid if policy == "pass" else replacement.encode(codec)
                        self.assertEqual(read(path), BEFORE_ALL.encode(codec) + middle + AFTER_ALL.encode(codec))
                    self.assertEqual(os.listdir(self.dir), ["f"])  # no temporary file left

    def test_crlf(self):
        # -c: the offset counts the CR of a CR LF; a stop writes no closing line ends
        text = BEFORE.encode() + b"\xff" + AFTER.encode()
        path = self.path("f", text)
        for args, data in (([path], b""), ([], text)):
            with self.subTest(source="file" if args else "standard input"):
                done = zenfold_with(["-c", "--invalid=stop", "-e", "utf-8", "all", *args], data)
                self.assertEqual((done.returncode, done.stdout), (1, b"AB\r\nC"))
                self.assertEqual(done.stderr.decode(), self.message(args[0] if args else "-", 2, 11, "UTF-8"))
                done = zenfold_with(["-c", "--invalid=replace", "-e", "utf-8", "all", *args], data)
                self.assertEqual((done.returncode, done.stdout), (0, "AB\r\nC\ufffdD\r\n\r\n\r\n".encode()))
        # a 0x1A ends text-mode standard input before the invalid byte after it
        done = zenfold_with(["-c", "--invalid=stop", "-e", "utf-8", "all"], "Ａ".encode() + b"\x1a\xff")
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"A\r\n\r\n", b""))

    def test_joined_pair_before_an_invalid_byte(self):
        cases = [("ｶﾞ", "ガ"), ("ｶ", "カ")]  # the pair joined, and ｶ alone: no ﾞ reaches across the byte
        for pair, joined in cases:
            for tables in ("widekana", "wideall"):
                with self.subTest(pair=pair, set=tables):
                    text = pair.encode() + b"\xff" + "ﾞ".encode()
                    mark = ok_output(self, [tables], "ﾞ".encode())
                    done = zenfold_with(["-e", "utf-8", "--invalid=replace", tables], text)
                    self.assertEqual((done.returncode, done.stdout), (0, (joined + "\ufffd").encode() + mark))
                    done = zenfold_with(["-e", "utf-8", "--invalid=stop", tables], text)
                    self.assertEqual((done.returncode, done.stdout), (1, joined.encode()))

    def test_middle_file_stops_the_others_go_on(self):
        a, c = self.path("a", "Ａ".encode()), self.path("c", "Ｃ".encode())
        bad = self.path("bad", "Ｂ\n\nｂ".encode() + b"\x80" + "Ｂ".encode())
        done = zenfold_with(["--invalid=stop", "-e", "utf-8", "all", a, bad, c])
        self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                         (1, b"AB\n\nbC", self.message(bad, 3, 8, "UTF-8")))
        done = zenfold_with(["-i", "--invalid=stop", "-e", "utf-8", "all", a, bad, c])
        self.assertEqual((done.returncode, read(a), read(c)), (1, b"A", b"C"))
        self.assertEqual(read(bad), "Ｂ\n\nｂ".encode() + b"\x80" + "Ｂ".encode())
        self.assertEqual(sorted(os.listdir(self.dir)), ["a", "bad", "c"])

    def test_far_into_a_long_input(self):
        # past the first read of 64 KiB, with the encoding guessed from a pipe
        line = "全角の文字をかな、カナ、ＡＢＣ１２３に変える。\r\n".encode("euc_jp")
        head = line * 2000
        text = head + b"x\xff" + line * 10
        done = zenfold_with(["-c", "--invalid=stop", "all"], text)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(), self.message("-", 2001, len(head) + 1, "EUC-JP"))
        self.assertEqual(done.stdout, zenfold_with(["-c", "-e", "euc-jp", "all"], head).stdout[:-4] + b"x")


def ok_output(test, args, data):
    done = zenfold_with(["-e", "utf-8", *args], data)
    test.assertEqual((done.returncode, done.stderr), (0, b""))
    return done.stdout


class SameWithoutInvalidBytes(InFolder):
    def test_every_policy_writes_the_same(self):
        """Valid text, with line ends, 0x1A, NUL and joined pairs, longer
        than a read (characters cut at its edge): the same bytes under each
        policy, from a file and a pipe, with -k and -c."""
        rng = random.Random(3)
        for codec, option, _, _, _ in ENCODINGS:
            pieces = [c.encode(codec) for c in ("Ａ", "ガ", "カ", "ｶ", "ﾞ", "ｶﾞ", "か", "a", " ")]
            pieces += [b"\r\n", b"\n", b"\r", b"\x1a", b"\0"]
            text = b"".join(rng.choice(pieces) for _ in range(40000))
            path = self.path(codec, text)
            for line_ends in ("-k", "-c"):
                for tables in ("all", "widekana"):
                    for source in ("file", "pipe"):
                        with self.subTest(encoding=codec, line_ends=line_ends, set=tables, source=source):
                            outputs = []
                            for policy in POLICIES:
                                args = [line_ends, "-e", option, f"--invalid={policy}", tables]
                                done = zenfold_with(args + [path] if source == "file" else args, text)
                                self.assertEqual((done.returncode, done.stderr), (0, b""))
                                outputs.append(done.stdout)
                            self.assertEqual(outputs[1:], outputs[:1] * 2)

    def test_untold_input_passes_as_without_the_option(self):
        # no encoding told: written as it is, -c's line ends and a pipe's 0x1A as without --invalid
        text = b"\x80\x81\xff\xfe\r\nx\rx\r\n\x1ay"
        for line_ends in ("-k", "-c"):
            outputs = set()
            for policy in POLICIES:
                done = zenfold_with([line_ends, f"--invalid={policy}", "all"], text)
                self.assertEqual(done.returncode, 1)
                outputs.add(done.stdout)
            self.assertEqual(len(outputs), 1, line_ends)


class Usage(unittest.TestCase):
    def test_policy_errors(self):
        usage = "; usage: zenfold-with [OPTION]... SET [FILE]...\n"
        policies = " (pass, stop or replace)"
        for args, message in ((["--invalid=skip", "all"], 'unknown --invalid policy "skip"' + policies),
                              (["--invalid=", "all"], 'unknown --invalid policy ""' + policies),
                              (["--invalid=stop=x", "all"], 'unknown --invalid policy "stop=x"' + policies),
                              (["all", "--invalid"], "--invalid needs a POLICY" + policies)):
            with self.subTest(args=args):
                done, left = run_on_pipe(program(ZENFOLD_WITH, *args), b"x", env=plain_env())
                self.assertEqual((done.returncode, done.stdout, left), (2, b"", b"x"))
                self.assertEqual(done.stderr.decode(), "zenfold-with: " + message + usage)


if __name__ == "__main__":
    ZENFOLD_WITH = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
