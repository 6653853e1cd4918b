#!/usr/bin/env python3
"""libzenfold finds the installed sets by name from where it is: an
installation moved to another folder after cmake --install, a program
linked with its shared library (found beside the library in lib/ or
lib/<multiarch>/) or its static one (beside the program in bin/).

    tests/sets_relocated_test.py CMAKE BUILD_FOLDER CXX [CXX_FLAGS]
"""
import glob
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE = BUILD = CXX = None
FLAGS = []

# Opens the set named on the command line in UTF-8 and converts ＡＢＣ by it,
# or prints the error and its message.
PROGRAM = r"""
#include <cstdio>
#include <cstdlib>
#include <zenfold/zenfold.h>

int main(int, char** argv)
{
    zenfold_options o = ZENFOLD_OPTIONS_INIT;
    zenfold_tables* t = nullptr;
    char message[1024];
    int e = zenfold_tables_open_with(argv[1], &o, &t, message, sizeof message);
    if (e != ZENFOLD_OK) {
        std::printf("error %d: %s\n", e, message);
        return 1;
    }
    zenfold_converter* c = nullptr;
    char* out = nullptr;
    size_t n = 0;
    if (zenfold_converter_new(t, ZENFOLD_KEEP_LINE_ENDS, nullptr, &c) != ZENFOLD_OK ||
        zenfold_convert_all(c, "\xef\xbc\xa1\xef\xbc\xa2\xef\xbc\xa3", 9, &out, &n) != ZENFOLD_OK)
        return 2;
    std::printf("%.*s\n", (int)n, out);
    std::free(out);
    zenfold_converter_free(c);
    zenfold_tables_free(t);
    return 0;
}
"""


class Relocated(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        first = os.path.join(cls.tmp, "first")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", first], check=True, capture_output=True)
        # A set only this installation has, so that finding it tells where
        # the library looked.
        sets = os.path.join(first, "share", "zenfold", "tables")
        shutil.copytree(os.path.join(sets, "all", "utf-8"), os.path.join(sets, "moved-here", "utf-8"))
        cls.prefix = os.path.join(cls.tmp, "moved")
        os.rename(first, cls.prefix)
        cls.source = os.path.join(cls.tmp, "open_set.cpp")
        with open(cls.source, "w", encoding="utf-8") as f:
            f.write(PROGRAM)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def library(self, name):
        found = glob.glob(os.path.join(self.prefix, "lib", "**", name), recursive=True)
        self.assertEqual(len(found), 1, found)
        return found[0]

    def build(self, output, *link):
        subprocess.run([CXX, *FLAGS, "-std=c++20", "-I", os.path.join(self.prefix, "include"), "-o", output,
                        self.source, *link], check=True)
        return output

    def run_program(self, path, name="moved-here"):
        env = {k: v for k, v in os.environ.items() if k != "ZENFOLD_TABLES"}
        done = subprocess.run([path, name], capture_output=True, text=True, env=env)
        return done.stdout.strip()

    def test_shared_library_finds_the_sets_beside_it(self):
        shared = self.library("libzenfold.so.1")
        folder = os.path.dirname(shared)
        program = self.build(os.path.join(self.tmp, "shared_open"), shared, "-Wl,-rpath," + folder)
        self.assertEqual(self.run_program(program), "ABC")
        self.assertEqual(self.run_program(program, "all"), "ABC")

    def test_static_library_finds_the_sets_beside_the_program(self):
        static = self.library("libzenfold.a")
        program = self.build(os.path.join(self.prefix, "bin", "static_open"), static, "-pthread")
        self.assertEqual(self.run_program(program), "ABC")
        # Elsewhere, the same program has no installation beside it.
        elsewhere = shutil.copy(program, os.path.join(self.tmp, "static_open"))
        self.assertRegex(self.run_program(elsewhere), r'^error 9: unknown set "moved-here"|^error 9: no table sets')


if __name__ == "__main__":
    CMAKE, BUILD, CXX = sys.argv[1:4]
    FLAGS = shlex.split(sys.argv[4]) if len(sys.argv) > 4 else []
    del sys.argv[1:]
    unittest.main(verbosity=2)
