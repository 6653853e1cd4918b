#!/usr/bin/env python3
"""Completion for bash: packaging/completion/zenfold.bash sourced in a real
bash, its functions driven through COMP_WORDS, COMP_CWORD, COMP_LINE and
COMP_POINT as bash sets them, for zenfold-with (options anywhere, set names
from zenfold-with --list, encodings, --invalid's policies, files, --guess,
--) and zenfold-tables; and the installed copies loaded by bash-completion's
own loader.

    tests/completion_test.py PATH_TO_ZENFOLD_WITH PATH_TO_ZENFOLD_TABLES BUILD_FOLDER [PATH_TO_CMAKE]
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

from companion_support import EMULATOR, ROOT, SETS, TABLES, plain_env, program

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools"))
from zenfold_tables.encodings import zenfold_encoding  # noqa: E402

ZENFOLD_WITH = ZENFOLD_TABLES = BUILD = None
CMAKE = "cmake"
SCRIPT = os.path.join(ROOT, "packaging", "completion", "zenfold.bash")
BASH = shutil.which("bash")
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
WI = {"wide", "widekana", "wideall"}
FILES = {"in.txt", "my file.txt", "a:b.txt", "-x.txt", "data"}

# Sources the script, sets the variables bash sets for a completion, runs the
# function `complete -p` names for the command, and prints COMPREPLY.
DRIVE = r'''
source "$1" || exit 3
COMP_LINE=$2 COMP_POINT=$3 COMP_CWORD=$4
shift 4
COMP_WORDS=("$@")
registered=$(complete -p "$1") || exit 4
function=${registered#*-F } function=${function%% *}
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
for answer in "${COMPREPLY[@]}"; do printf '%s\0' "$answer"; done
'''


def bash_words(line):
    """COMP_WORDS and COMP_CWORD as bash makes them of line, whose "^" marks
    the cursor (else at its end): words split at spaces, quotes kept, "=" and
    ":" split off as words of their own, an empty word at a cursor after a
    space. Returns the line, the cursor, the words and the current one."""
    point = line.find("^")
    line = line.replace("^", "") if point >= 0 else line
    point = point if point >= 0 else len(line)
    pieces = [m for m in re.finditer(r"""(?:'[^']*'?|"[^"]*"?|\\.|[^\s=:'"\\])+|[=:]+""", line)]
    words = [m.group() for m in pieces]
    at = [i for i, m in enumerate(pieces) if m.start() <= point <= m.end()]
    if at:
        return line, point, words, at[-1]
    cword = sum(m.end() < point for m in pieces)
    return line, point, words[:cword] + [""] + words[cword:], cword


class Completion(unittest.TestCase):
    """zenfold-with and zenfold-tables on PATH (through the emulator of a
    cross build), in a folder of a few files; sets from the checkout."""

    @classmethod
    def setUpClass(cls):
        if not BASH:
            raise unittest.SkipTest("no bash to run the completion in")
        cls.tmp = tempfile.TemporaryDirectory()
        cls.bin = os.path.join(cls.tmp.name, "bin")
        os.mkdir(cls.bin)
        for name, path in (("zenfold-with", ZENFOLD_WITH), ("zenfold-tables", ZENFOLD_TABLES)):
            wrapper = os.path.join(cls.bin, name)
            if EMULATOR and name == "zenfold-with":
                with open(wrapper, "w") as f:
                    f.write(f"#!/bin/sh\nexec {shlex.join(program(path))} \"$@\"\n")
                os.chmod(wrapper, 0o755)
            else:
                os.symlink(path, wrapper)
        cls.folder = os.path.join(cls.tmp.name, "work")
        os.makedirs(os.path.join(cls.folder, "data"))
        for name in FILES - {"data"} | {"data/x.txt"}:
            open(os.path.join(cls.folder, name), "w").close()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def complete(self, line, path=None, **variables):
        """COMPREPLY, as a set, for line; the run must be silent."""
        line, point, words, cword = bash_words(line)
        # COMP_POINT counts characters, as ${#COMP_LINE} does, in a UTF-8 locale.
        env = plain_env(PATH=path if path is not None else self.bin + os.pathsep + os.environ["PATH"],
                        ZENFOLD_TABLES=TABLES, LC_ALL="C.UTF-8")
        env.pop("POSIXLY_CORRECT", None)
        env.update(variables)
        done = subprocess.run([BASH, "--norc", "--noprofile", "-c", DRIVE, "bash", SCRIPT, line, str(point),
                               str(cword), *words], capture_output=True, env=env, cwd=self.folder)
        self.assertEqual((done.returncode, done.stderr.decode()), (0, ""), line)
        answers = done.stdout.decode().split("\0")[:-1]
        self.assertEqual(len(answers), len(set(answers)), f"{line}: each answer once")
        return set(answers)

    def check(self, cases):
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(self.complete(line), expected)

    def help_options(self, command):
        """The options that command --help lists, in its usage lines and
        in the first column of its option lines."""
        help_text = subprocess.run([command, "--help"], capture_output=True, text=True, check=True,
                                   env=plain_env(PATH=self.bin + os.pathsep + os.environ["PATH"])).stdout
        options = set()
        for line in help_text.splitlines():
            if re.match(r"\s+-", line):  # an option's line: its first column
                line = re.split(r"\s{2,}", line.strip())[0]
            elif not re.match(r"(usage:)?\s+zenfold-", line):
                continue
            options.update(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", line))
        return options

    def test_registered(self):
        for command, function in (("zenfold-with", "_zenfold_with"), ("zenfold-tables", "_zenfold_tables")):
            done = subprocess.run([BASH, "--norc", "--noprofile", "-c", 'source "$1" && complete -p "$2"', "bash",
                                   SCRIPT, command], capture_output=True, text=True)
            self.assertEqual((done.stdout, done.stderr), (f"complete -F {function} {command}\n", ""))


class ZenfoldWith(Completion):
    def test_options(self):
        self.assertEqual(self.complete("zenfold-with -"), self.help_options(os.path.join(self.bin, "zenfold-with")))
        both = {"--crlf", "--check"}
        self.check([
            ("zenfold-with --c", both),
            ("zenfold-with --c^heck", both),            # the word up to the cursor
            ("zenfold-with all in.txt --c", both),      # options after the operands
            ("zenfold-with -e sjis all in.txt -", self.complete("zenfold-with -")),
            ("zenfold-with -i", {"-i"}),
            ("zenfold-with --in-place=", set()),        # a suffix: nothing to offer
            ("zenfold-with -i.b", set()),
        ])

    def test_set_names(self):
        self.check([
            ("zenfold-with wi", WI),
            ("zenfold-with wi^ all", WI),
            ("zenfold-with -c -e sjis wi", WI),         # -e's value is no SET
            ("zenfold-with --encoding=sjis wi", WI),
            ("zenfold-with -kesjis wi", WI),
            ("zenfold-with -i al", {"all", "alpha"}),   # -i's suffix is attached or none
            ("zenfold-with -i.bak al", {"all", "alpha"}),
            ("zenfold-with -ie al", {"all", "alpha"}),  # suffix "e", no -e
            ("zenfold-with --in-place=.bak al", {"all", "alpha"}),
            ("zenfold-with -- wi", WI),
            ("zenfold-with ", set(SETS) | {"data"}),    # and folders, no files
            ("zenfold-with ./d", {"./data"}),
            ("zenfold-with data/", set()),
        ])

    def test_set_names_come_from_the_command(self):
        with tempfile.TemporaryDirectory() as root:
            for name in ("mine", "minor", "other"):
                os.makedirs(os.path.join(root, name, "utf-8"))
            self.assertEqual(self.complete("zenfold-with mi", ZENFOLD_TABLES=root), {"mine", "minor"})
        # zenfold-with failing, or not there: folders only, and nothing said.
        self.assertEqual(self.complete("zenfold-with ", ZENFOLD_TABLES=os.path.join(self.folder, "none")), {"data"})
        self.assertEqual(self.complete("zenfold-with ", path="/nowhere"), {"data"})

    def test_manual_lists_every_set(self):
        """zenfold-with(1)'s SETS names every set the completion offers."""
        with open(os.path.join(ROOT, "docs", "zenfold-with.1"), encoding="utf-8") as f:
            section = re.search(r"^\.SH SETS\n(.*?)^\.SH ", f.read(), re.S | re.M).group(1)
        listed = set(re.findall(r"^\.TP(?: \d+)?\n\.B (\S+)$", section, re.M))
        self.assertEqual(listed, self.complete("zenfold-with ") - {"data"})

    def test_encodings(self):
        self.check([
            ("zenfold-with --encoding eu", {"euc-jp", "euc-kr"}),
            ("zenfold-with --encoding=eu", {"euc-jp", "euc-kr"}),
            ("zenfold-with -e SJ", {"sjis"}),           # whatever the case
            ("zenfold-with -esj", {"-esjis"}),
            ("zenfold-with -kesj", {"-kesjis"}),
            ("zenfold-with -e au", {"auto"}),
            ("zenfold-with all in.txt -e u", {"utf-8", "uhc"}),
            ("zenfold-with -e wi", set()),              # a value, not a SET
        ])

    def test_invalid_policies(self):
        self.check([
            ("zenfold-with --invalid ", {"pass", "stop", "replace"}),
            ("zenfold-with --invalid=", {"pass", "stop", "replace"}),
            ("zenfold-with all --invalid=s", {"stop"}),
            ("zenfold-with --invalid r", {"replace"}),
            ("zenfold-with --invalid stop wi", WI),      # its value is no SET
            ("zenfold-with --invalid=stop all i", {"in.txt"}),
            ("zenfold-with --i", {"--in-place", "--invalid"}),
        ])
        offered = self.complete("zenfold-with -e ")
        self.assertEqual(self.complete("zenfold-with --encoding="), offered)
        self.assertLessEqual({"auto", "utf-8", "sjis", "cp932", "shift_jis", "euc-jp"}, offered)
        # Each one offered is one zenfold-with takes.
        with tempfile.TemporaryDirectory() as plain:
            for name in ("zenkaku.def", "hankaku.def", "text"):
                open(os.path.join(plain, name), "w").close()
            text = os.path.join(plain, "text")
            for encoding in sorted(offered):
                done = subprocess.run(program(ZENFOLD_WITH, "-e", encoding, "--check", plain, text),
                                      capture_output=True, env=plain_env())
                self.assertEqual((done.returncode, done.stderr), (0, b""), encoding)

    def test_files(self):
        self.check([
            ("zenfold-with all ", FILES),
            ("zenfold-with all in.txt ", FILES),
            ("zenfold-with all i", {"in.txt"}),
            ("zenfold-with -c all -e sjis i", {"in.txt"}),
            ("zenfold-with all 'my f", {"my file.txt"}),
            ('zenfold-with all "my f', {"my file.txt"}),
            ("zenfold-with all my\\ f", {"my file.txt"}),
            ("zenfold-with all data/", {"data/x.txt"}),
            ("zenfold-with all a:b", {"b.txt"}),        # readline replaces only what follows the ":"
            ("zenfold-with --guess ", FILES),           # --guess takes no SET
            ("zenfold-with --guess i", {"in.txt"}),
            ("zenfold-with i^ --guess", {"in.txt"}),    # wherever it stands
        ])

    def test_after_double_dash(self):
        self.check([
            ("zenfold-with all -- -", {"-x.txt"}),      # files, not options
            ("zenfold-with all -- --c", set()),
            ("zenfold-with -- -e i", {"in.txt"}),       # -e is the SET here
            ("zenfold-with wi^ -- --guess", WI),        # and --guess no option
            ("zenfold-with all -- --guess ", FILES),
        ])
        # POSIXLY_CORRECT: the first operand ends the options, as in getopt.
        self.assertEqual(self.complete("zenfold-with all -", POSIXLY_CORRECT="1"), {"-x.txt"})
        self.assertEqual(self.complete("zenfold-with -c all -e ", POSIXLY_CORRECT="1"), FILES)


class ZenfoldTables(Completion):
    def test_options(self):
        self.assertEqual(self.complete("zenfold-tables -"),
                         self.help_options(os.path.join(self.bin, "zenfold-tables")))

    def test_groups_and_values(self):
        listed = subprocess.run([os.path.join(self.bin, "zenfold-tables"), "--list"], capture_output=True, text=True,
                                check=True, env=plain_env()).stdout
        groups = {line.split()[0] for line in listed.splitlines()}
        self.assertEqual(groups, set(SETS))
        self.check([
            ("zenfold-tables ", groups),
            ("zenfold-tables -o out wi", WI),
            ("zenfold-tables -r -x ー -o out wi", WI),
            ("zenfold-tables -a ｱ=ア ", groups),
            ("zenfold-tables -o ", {"data"}),           # folders only
            ("zenfold-tables --output=d", {"data"}),
            ("zenfold-tables --check d", {"data"}),
            ("zenfold-tables -x ", set()),
            ("zenfold-tables -a ", set()),
            ("zenfold-tables -e eu", {"euc-jp", "euc-kr"}),
        ])
        offered = self.complete("zenfold-tables -e ")
        self.assertEqual(offered, self.complete("zenfold-with -e ") - {"auto"})
        self.assertEqual([name for name in sorted(offered) if not zenfold_encoding(name)], [])


class Installed(unittest.TestCase):
    def test_loaded_by_bash_completion(self):
        """cmake --install puts the script where bash-completion's loader,
        looking in XDG_DATA_DIRS, finds it by each command's name."""
        if not BASH or not os.path.exists(BASH_COMPLETION):
            self.skipTest(f"no bash or no {BASH_COMPLETION} (Debian: apt-get install bash-completion)")
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], check=True, capture_output=True)
            # The default completion, as bash calls it for a command with none.
            script = r'''
source "$1" || exit 3
registered=$(complete -p -D) && loader=${registered#*-F } && loader=${loader%% *} || exit 4
for command in zenfold-with zenfold-tables; do
    COMP_WORDS=("$command" "") COMP_CWORD=1 COMP_LINE="$command " COMP_POINT=${#COMP_LINE}
    "$loader" "$command" "" "$command"
    complete -p "$command"
done
'''
            env = plain_env(XDG_DATA_DIRS=os.path.join(prefix, "share"),
                            BASH_COMPLETION_USER_DIR=os.path.join(prefix, "none"))
            done = subprocess.run([BASH, "--norc", "--noprofile", "-c", script, "bash", BASH_COMPLETION],
                                  capture_output=True, text=True, env=env)
            self.assertEqual(done.stdout, "complete -F _zenfold_with zenfold-with\n"
                                          "complete -F _zenfold_tables zenfold-tables\n", done.stderr)


if __name__ == "__main__":
    if len(sys.argv) > 4:
        CMAKE = sys.argv.pop(4)
    BUILD = os.path.abspath(sys.argv.pop(3))
    ZENFOLD_TABLES = os.path.abspath(sys.argv.pop(2))
    ZENFOLD_WITH = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
