#!/usr/bin/env python3
"""The C and C++ examples of README.md and libzenfold(3), as the documents
show them: each built against the build tree's headers and shared library,
warnings as errors, and run on the checkout's sets, writing what the
documents say it writes.

    tests/docs_examples_test.py CXX SOURCE_DIR GENERATED_INCLUDE LIBRARY [CXX_FLAGS]
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

CXX, SOURCE, GENERATED, LIBRARY = sys.argv[1:5]
FLAGS = shlex.split(sys.argv[5]) if len(sys.argv) > 5 else []
TABLES = os.path.join(SOURCE, "tables")
INPUT = "ＡＢＣ　カナ\n"


def version():
    with open(os.path.join(GENERATED, "zenfold", "version.h"), encoding="utf-8") as f:
        parts = dict(re.findall(r"#define ZENFOLD_VERSION_(\w+) (\d+)", f.read()))
    return "%s.%s.%s" % (parts["MAJOR"], parts["MINOR"], parts["PATCH"])


def readme_examples():
    """Each ```c and ```c++ block, as ("c 1", "c", source), numbered by language."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        blocks = re.findall(r"^```(c|c\+\+)\n(.*?)^```", f.read(), re.S | re.M)
    counts = {}
    for language, source in blocks:
        counts[language] = counts.get(language, 0) + 1
        yield "%s %d" % (language, counts[language]), language, source


def page_examples():
    """The programs under EXAMPLES in libzenfold(3), with the page's escapes read."""
    with open(os.path.join(SOURCE, "docs", "libzenfold.3"), encoding="utf-8") as f:
        page = f.read()
    examples = page[page.index(".SH EXAMPLES"):]
    examples = examples[:examples.index("\n.SH ")]
    for block in re.findall(r"^\.EX\n(.*?)^\.EE", examples, re.S | re.M):
        text = re.sub(r"\\\[u([0-9A-F]{4})\]", lambda m: chr(int(m.group(1), 16)), block)
        for escape, meant in (("\\[aq]", "'"), ("\\[dq]", '"'), ("\\-", "-"), ("\\&", ""), ("\\e", "\\")):
            text = text.replace(escape, meant)
        if text.startswith("#include"):
            yield ("c++" if "zenfold.hpp" in text else "c"), text


class Examples(unittest.TestCase):
    def run_example(self, language, source, arguments=(), stdin=""):
        """What the example writes to standard output, built and run; it must exit 0."""
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "example." + ("c" if language == "c" else "cpp"))
            with open(path, "w", encoding="utf-8") as f:
                f.write(source)
            program = os.path.join(work, "example")
            if language == "c":
                # The sanitizers' flags serve C too; the others may be C++'s own.
                flags = [flag for flag in FLAGS if flag.startswith(("-fsanitize", "-fno-sanitize", "-fno-omit"))]
                standard = ["-x", "c", "-std=c11"]
            else:
                flags, standard = FLAGS, ["-std=c++20"]
            library = os.path.dirname(LIBRARY)
            built = subprocess.run([CXX, *flags, *standard, "-Wall", "-Wextra", "-Wpedantic", "-Werror",
                                    "-I", os.path.join(SOURCE, "include"), "-I", GENERATED, path, "-x", "none",
                                    "-L", library, "-Wl,-rpath," + library, "-lzenfold", "-o", program],
                                   capture_output=True, text=True)
            self.assertEqual(built.returncode, 0, built.stderr)
            env = dict(os.environ, ZENFOLD_TABLES=TABLES)
            done = subprocess.run([program, *arguments], input=stdin.encode(), capture_output=True, env=env)
            self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
            return done.stdout.decode()

    def assert_lines_in_order(self, out, expected):
        lines = out.splitlines()
        at = 0
        for line in expected:
            self.assertIn(line, lines[at:], out)
            at = lines.index(line, at) + 1

    def test_the_readme_examples_write_what_their_comments_say(self):
        expected = {
            "c 1": ["ABC ｶﾅ"],
            "c 2": ["libzenfold %s, headers %s" % (version(), version()), "all: cp932 euc-jp utf-8",
                    "kana: cp932 euc-jp utf-8",
                    'set "kana" has no tables for encoding GBK; make them with zenfold-tables -e gbk',
                    "10 bytes"],
            "c++ 1": ["ABC ｶﾅ", "ガイド", "3", "all 3", "cp932"],
        }
        found = []
        for name, language, source in readme_examples():
            found.append(name)
            with self.subTest(name):
                self.assert_lines_in_order(self.run_example(language, source), expected[name])
        self.assertEqual(sorted(found), sorted(expected))

    def test_the_manual_pages_examples_write_what_it_says(self):
        programs = list(page_examples())
        self.assertEqual([language for language, _ in programs], ["c", "c++"])
        (_, fold), (_, one_string) = programs
        self.assertEqual(self.run_example("c", fold, ["all"], INPUT), "ABC ｶﾅ\n")
        # A set by path, as the page gives it, from the checkout here.
        one_string = one_string.replace("/usr/share/zenfold/tables", TABLES)
        self.assertEqual(self.run_example("c++", one_string), "ガイド\n")


if __name__ == "__main__":
    del sys.argv[1:]
    unittest.main()
