#!/usr/bin/env python3
"""libzenfold's interface as the compiler and the dynamic linker see it:
the shared library exports the C interface alone, and every result of the
C++ interface warns when it is ignored.

    tests/library_interface_test.py READELF LIBRARY CXX INCLUDE...
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

READELF, LIBRARY, CXX, INCLUDES = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]

# Each a call whose result the program drops: one warning each.
DROPPED = [
    "zenfold::category();",
    "zenfold::make_error_code(zenfold::error::memory);",
    "zenfold::table_set::load(\"f\", o, set);",
    "zenfold::table_set::load(\"f\", o, set, message);",
    "zenfold::table_set::open(\"f\", o, set);",
    "zenfold::table_set::open(\"f\", o, set, message);",
    "zenfold::table_set::from_bytes(\"a\", \"b\", o, set);",
    "zenfold::table_set::from_bytes(\"a\", \"b\", o, set, message);",
    "set.loaded();",
    "set.handle();",
    "set.measure_units(std::u32string_view(U\"a\"), n, most);",
    "set.convert_units(std::u16string_view(u\"a\"), std::span<char32_t>(room));",
    "set.units_bounds(grows, most);",
    "set.units_room(std::u16string_view(u\"a\"), n);",
    "set.convert_units_into(std::span<const std::uint8_t>(bytes), std::span<char32_t>(room), n, most);",
    "zenfold::converter::make(set, o, c);",
    "c.convert(\"a\", [](const unsigned char*, std::size_t) { return 0; });",
    "c.finish([](const unsigned char*, std::size_t) { return 0; });",
    "c.convert(\"a\", message);",
    "c.finish(message);",
    "c.convert_all(\"a\", message);",
    "c.handle();",
    "zenfold::convert(\"a\", \"f\", o, message);",
    "zenfold::convert_by_name(\"a\", \"f\", o, message);",
    "zenfold::sets(listed);",
    "zenfold::guess(\"a\");",
    "zenfold::codesets();",
    "zenfold::version();",
]

PROGRAM = """#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <zenfold/zenfold.hpp>

void dropping(zenfold::table_set& set, zenfold::converter& c, const zenfold::options& o, std::string& message)
{
    std::size_t n = 0;
    unsigned long most = 0;
    bool grows = false;
    char32_t room[4];
    const std::uint8_t bytes[] = {'a'};
    std::vector<zenfold::set_info> listed;
    (void)n, (void)most, (void)grows, (void)room, (void)bytes, (void)listed;
%s
}
"""


class Interface(unittest.TestCase):
    def test_only_the_c_interface_is_exported(self):
        out = subprocess.run([READELF, "--dyn-syms", "-W", LIBRARY], check=True, capture_output=True,
                             text=True).stdout
        defined = []
        for line in out.splitlines():
            fields = line.split()
            # (Some targets' linkers list sections too: arm64's .init and .data.)
            if len(fields) >= 8 and fields[0][:-1].isdigit() and fields[6] != "UND" and fields[3] != "SECTION":
                defined.append(fields[7].split("@")[0])
        self.assertIn("zenfold_convert", defined)
        self.assertEqual([name for name in defined if not re.fullmatch(r"zenfold_\w+|ZENFOLD_\d+", name)], [])

    def compile(self, body):
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "dropping.cpp")
            with open(source, "w", encoding="utf-8") as f:
                f.write(PROGRAM % body)
            includes = ["-I" + folder for folder in INCLUDES]
            return subprocess.run([CXX, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", *includes, source],
                                  capture_output=True, text=True)

    def test_every_result_ignored_warns(self):
        used = self.compile("\n".join("    (void)" + call for call in DROPPED))
        self.assertEqual((used.returncode, used.stderr), (0, ""))
        dropped = self.compile("\n".join("    " + call for call in DROPPED))
        self.assertEqual(dropped.returncode, 0, dropped.stderr)
        warned = re.findall(r"dropping\.cpp:(\d+):\d+: warning: .*(?:nodiscard|unused-result)", dropped.stderr)
        self.assertEqual(len(set(warned)), len(DROPPED), dropped.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
