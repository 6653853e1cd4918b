#!/usr/bin/env python3
"""Writes src/text/cp932_twins.inc, the table of CP932's characters of several
byte forms that the filter converts alike, from zenfold-tables' reading of
CP932 (tools/zenfold_tables/cp932.py). With --check, compares instead and
exits 1 when the file is not what it would write."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated_file import tool_name, write_or_check  # noqa: E402
from zenfold_tables.cp932 import twin_groups  # noqa: E402

TARGET = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "text", "cp932_twins.inc")


def text():
    rows = sorted((form, *(other for other in group if other != form)) for group in twin_groups() for form in group)
    lines = ["// Made by tools/make_cp932_twins.py from Python's cp932 codec; do not edit.",
             "// Each two-byte form of a CP932 character that has others, lead byte",
             "// highest, and its other forms (0 for none); sorted by the first.",
             f"static constexpr std::uint16_t TWINS[{len(rows)}][3] = {{"]
    for row in rows:
        cells = ", ".join(f"0x{v:04x}" for v in (row + (0,) * 3)[:3])
        lines.append(f"    {{{cells}}},")
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    return write_or_check(TARGET, text(), tool_name(__file__))


if __name__ == "__main__":
    sys.exit(main())
