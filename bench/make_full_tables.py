#!/usr/bin/env python3
"""Writes the largest tables the filter takes, 1023 single and 511 pair
entries, as UTF-8 or CP932, into FOLDER: CJK ideographs mapped to other
ideographs, which ordinary text meets often and mostly misses.

    bench/make_full_tables.py FOLDER utf-8|cp932
"""
import os
import sys

folder, codec = sys.argv[1], sys.argv[2]


def ideographs(start, count):
    """count ideographs from start on that the codec can write."""
    found = []
    code = start
    while len(found) < count:
        c = chr(code)
        try:
            c.encode(codec)
            found.append(c)
        except UnicodeEncodeError:
            pass
        code += 1
    return found


singles = ideographs(0x5000, 1023)
pairs = ideographs(0x7000, 511)
targets = ideographs(0x8000, 1023 + 2 * 511)
os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, "zenkaku.def"), "wb") as f:
    f.write(("".join(singles) + "\n" + "".join(pairs) + "\n").encode(codec))
with open(os.path.join(folder, "hankaku.def"), "wb") as f:
    f.write(("".join(targets[:1023]) + "\n" + "".join(targets[1023:]) + "\n").encode(codec))
