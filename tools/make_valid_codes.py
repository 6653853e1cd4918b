#!/usr/bin/env python3
"""Writes src/text/valid_codes.inc, the bitmaps of the two-byte (and EUC-JP's
three-byte) codes that the C library's iconv reads as characters of CP932
and of EUC-JP: what the encoding guess counts as valid. With --check,
compares instead and exits 1 when the file is not what it would write."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated_file import tool_name, write_or_check  # noqa: E402
from libc_iconv import Reader  # noqa: E402

TARGET = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "text", "valid_codes.inc")
CP932_LEADS = list(range(0x81, 0xa0)) + list(range(0xe0, 0xfd))
EUC_BYTES = range(0xa1, 0xff)


def words(bits, count):
    """The set bits as count 32-bit words, bit n in word n / 32."""
    return [sum(1 << (n % 32) for n in bits if n // 32 == w) for w in range(count)]


def table(name, rows, count, comment):
    lines = [f"// {comment}", f"inline constexpr std::uint32_t {name}[{len(rows)}][{count}] = {{"]
    for bits in rows:
        lines.append("    {" + ", ".join(f"0x{w:08x}" for w in words(bits, count)) + "},")
    return lines + ["};"]


def text():
    cp932, euc = Reader("CP932"), Reader("EUC-JP")
    cp932_rows = [[t for t in range(256) if cp932.reads(bytes([lead, t]))] for lead in CP932_LEADS]
    jis0208 = [[t - 0xa1 for t in EUC_BYTES if euc.reads(bytes([lead, t]))] for lead in EUC_BYTES]
    jis0212 = [[t - 0xa1 for t in EUC_BYTES if euc.reads(bytes([0x8f, lead, t]))] for lead in EUC_BYTES]
    lines = ["// Made by tools/make_valid_codes.py from the C library's iconv; do not edit."]
    lines += table("CP932_TRAILS", cp932_rows, 8,
                   "CP932: for each lead byte, 81..9F then E0..FC, its trail bytes (bit = byte).")
    lines += table("EUC_0208", jis0208, 3,
                   "EUC-JP: for each first byte A1..FE, its second bytes (bit = byte - A1).")
    lines += table("EUC_0212", jis0212, 3,
                   "EUC-JP after 8F: for each second byte A1..FE, its third bytes (bit = byte - A1).")
    return "\n".join(lines) + "\n"


def main():
    return write_or_check(TARGET, text(), tool_name(__file__))


if __name__ == "__main__":
    sys.exit(main())
