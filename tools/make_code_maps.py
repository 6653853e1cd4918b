#!/usr/bin/env python3
"""Writes src/text/code_maps.inc, CP932's and EUC-JP's characters to code
points and back as the C library's iconv reads and writes them: what the
transcoder converts by. With --check, compares instead and exits 1 when the
file is not what it would write."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated_file import tool_name, write_or_check  # noqa: E402
from libc_iconv import Converter  # noqa: E402

TARGET = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "text", "code_maps.inc")
CP932_LEADS = list(range(0x81, 0xa0)) + list(range(0xe0, 0xfd))
CP932_TRAILS = range(0x40, 0xfd)
EUC_BYTES = range(0xa1, 0xff)
PER_LINE = 16


def point(converter, data):
    """The one code point of the BMP that data reads as, or 0 for none."""
    points = converter.decode(data)
    if points is None:
        return 0
    assert len(points) == 1 and 0 < points[0] < 0x10000, (data, points)
    return points[0]


def cells(values):
    return [", ".join(f"0x{v:04x}" for v in values[k:k + PER_LINE]) + "," for k in range(0, len(values), PER_LINE)]


def flat(name, values, comment):
    lines = [f"// {comment}", f"inline constexpr std::uint16_t {name}[{len(values)}] = {{"]
    return lines + ["    " + line for line in cells(values)] + ["};"]


def rows(name, table, comment):
    lines = [f"// {comment}", f"inline constexpr std::uint16_t {name}[{len(table)}][{len(table[0])}] = {{"]
    for row in table:
        lines += ["    {"] + ["        " + line for line in cells(row)] + ["    },"]
    return lines + ["};"]


def pages(prefix, codes, comment):
    """codes (code point -> stored code) by pages of 256, those in use only,
    with the page of each of the BMP's 256 (0: none, the empty page)."""
    used = sorted({cp >> 8 for cp in codes})
    index = [0] * 256
    table = [[0] * 256]
    for page in used:
        index[page] = len(table)
        table.append([codes.get((page << 8) + k, 0) for k in range(256)])
    lines = [f"// {comment}: for each page of 256 code points, its row below (0: none).",
             f"inline constexpr std::uint8_t {prefix}_PAGE[256] = {{"]
    lines += ["    " + ", ".join(str(v) for v in index[k:k + PER_LINE]) + "," for k in range(0, 256, PER_LINE)]
    lines += ["};"]
    return lines + rows(f"{prefix}_CODES", table, f"{comment}: the code of each code point of a page (0: none).")


def singles(converter):
    return [point(converter, bytes([b])) for b in range(0x80, 0x100)]


def codes_of(converter, stored):
    """Each code point of the BMP above 0x7F that converter writes, to its
    code as stored (stored(bytes)); below 0x80 each must be its own byte."""
    found = {}
    for cp in range(0x10000):
        if 0xd800 <= cp <= 0xdfff:
            continue
        data = converter.encode(cp)
        if cp < 0x80:
            assert data == bytes([cp]), cp
        elif data is not None:
            found[cp] = stored(data)
    return found


def cp932_code(data):
    assert len(data) in (1, 2), data
    return int.from_bytes(data, "big")


def euc_code(data):
    """Stored in 16 bits: 8F X Y as X, Y - 0x80, the only codes with a high
    byte of A1..FE and a low byte below 0x80."""
    if data[0] == 0x8f:
        assert len(data) == 3, data
        return data[1] << 8 | (data[2] & 0x7f)
    assert len(data) in (1, 2), data
    return int.from_bytes(data, "big")


def text():
    cp932, euc = Converter("CP932"), Converter("EUC-JP")
    lines = ["// Made by tools/make_code_maps.py from the C library's iconv; do not edit."]
    lines += flat("CP932_BYTE_POINTS", singles(cp932), "CP932: each byte 80..FF alone, its code point (0: none).")
    lines += rows("CP932_PAIR_POINTS", [[point(cp932, bytes([lead, t])) for t in CP932_TRAILS] for lead in CP932_LEADS],
                  "CP932: for each lead 81..9F then E0..FC, each trail 40..FC, its code point (0: none).")
    lines += pages("CP932", codes_of(cp932, cp932_code), "CP932's codes of the code points above 7F")
    lines += flat("EUC_BYTE_POINTS", singles(euc), "EUC-JP: each byte 80..FF alone, its code point (0: none).")
    lines += flat("EUC_KANA_POINTS", [point(euc, bytes([0x8e, b])) for b in EUC_BYTES],
                  "EUC-JP: 8E then each byte A1..FE, its code point (0: none).")
    lines += rows("EUC_0208_POINTS", [[point(euc, bytes([a, b])) for b in EUC_BYTES] for a in EUC_BYTES],
                  "EUC-JP: JIS X 0208, each first byte A1..FE, each second A1..FE, its code point (0: none).")
    lines += rows("EUC_0212_POINTS", [[point(euc, bytes([0x8f, a, b])) for b in EUC_BYTES] for a in EUC_BYTES],
                  "EUC-JP: JIS X 0212 after 8F, each second byte A1..FE, each third, its code point (0: none).")
    lines += pages("EUC", codes_of(euc, euc_code),
                   "EUC-JP's codes of the code points above 7F (8F X Y stored as X, Y - 80)")
    return "\n".join(lines) + "\n"


def main():
    return write_or_check(TARGET, text(), tool_name(__file__))


if __name__ == "__main__":
    sys.exit(main())
