#!/usr/bin/env python3
"""Counts of zenfold-with's encoding guess on real text: the Japanese manual
pages in UTF-8, Shift_JIS (cp932) and EUC-JP, cut at character boundaries
into pieces of 256 bytes to 1 MB. Each piece comes out right, "cannot
tell" or wrong; a piece with no byte above 0x7F is counted apart (every
answer converts it alike, and the guess says utf-8).

    bench/guess_counts.py ZENFOLD_WITH [PIECES_PER_SIZE]

Exit status 1 when a piece of 1 KiB or more is not right, or any is wrong.
"""
import gzip
import os
import random
import subprocess
import sys
import tempfile

SIZES = [256, 512, 1024, 4096, 16384, 65536, 262144, 1048576]
ENCODINGS = [("utf-8", "utf-8"), ("cp932", "cp932"), ("euc_jp", "euc-jp")]


def corpus():
    pages = []
    for folder, _, files in sorted(os.walk("/usr/share/man/ja")):
        for name in sorted(files):
            if name.endswith(".gz"):
                with gzip.open(os.path.join(folder, name)) as f:
                    pages.append(f.read().decode("utf-8", "replace"))
    return "".join(pages)


def piece(text, start, size, codec):
    """The characters from start on whose bytes in codec fill size, cut at a character."""
    chars = text[start:start + size]
    data = chars.encode(codec, "replace")
    while len(data) > size:
        chars = chars[:max(1, len(chars) * size // len(data) - 1)]
        data = chars.encode(codec, "replace")
    return data


def main():
    zenfold_with = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    text = corpus()
    rng = random.Random(16)
    failed = False
    print(f"corpus: {len(text.encode())} bytes of UTF-8 text; {count} pieces per size and encoding")
    print(f"{'encoding':9} {'size':>8} {'right':>6} {'cannot':>7} {'wrong':>6} {'ascii':>6}")
    with tempfile.TemporaryDirectory() as tmp:
        for codec, folder in ENCODINGS:
            for size in SIZES:
                names, ascii_only = [], 0
                for i in range(count):
                    data = piece(text, rng.randrange(len(text) - size), size, codec)
                    if max(data) < 0x80:
                        ascii_only += 1
                        continue
                    names.append(os.path.join(tmp, f"{i}"))
                    with open(names[-1], "wb") as f:
                        f.write(data)
                done = subprocess.run([zenfold_with, "--guess", *names], capture_output=True, text=True)
                answers = dict(line.rsplit(": ", 1) for line in done.stdout.splitlines())
                right = sum(answers.get(n) == folder for n in names)
                wrong = sum(n in answers and answers[n] != folder for n in names)
                cannot = len(names) - right - wrong
                print(f"{folder:9} {size:>8} {right:>6} {cannot:>7} {wrong:>6} {ascii_only:>6}")
                failed |= wrong > 0 or (size >= 1024 and cannot > 0)
                for n in names:
                    os.remove(n)
    print("every piece of 1 KiB or more right, none wrong:", "no" if failed else "yes")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
