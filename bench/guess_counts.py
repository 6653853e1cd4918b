#!/usr/bin/env python3
"""Counts of zenfold-with's encoding guess on pieces of the Japanese manual
pages (manpages-ja), cut at character boundaries into pieces of 1 byte to
1 MB, each in UTF-8, Shift_JIS (cp932) and EUC-JP:

  real        the pages as they are;
  half-width  the pages in half-width katakana and ASCII only (hiragana
              made katakana, then what tables/all turns into half-width
              kana or ASCII; kanji and the rest dropped), in cp932 and
              in euc-jp (8E xx pairs): what the set all makes of Japanese
              text;
  kana only   the runs of hiragana and katakana, one a line, no kanji;
  strays      real pieces of 64 KiB with a byte of another encoding put
              between characters every N bytes, and real pieces of every
              size with one such byte: how much noise each guess survives.

Each piece comes out right, "cannot tell" or wrong; a piece with no byte
above 0x7F (or in which no whole character fits) is counted apart: every
answer converts it alike. --guess (what -e auto says) is asked for every
kind; for the pieces without strays the default conversion too (no -e,
the locale's encoding first), in a UTF-8, a Shift_JIS and an EUC-JP
locale, with a set that changes kana (widekana for half-width pieces,
hiragana and katakana to half-width for the others): it is right when it
gives the bytes that -e with the piece's own encoding gives, and else
"locale's" when the bytes are valid in the locale's encoding too (by the
C library's iconv) and give what -e with the locale's encoding gives:
ambiguous bytes read in the locale's encoding, as zenfold-with(1) says
they are. Any other bytes are wrong. All the
pieces of a count go to one run, the converted ones each after a mark.

    bench/guess_counts.py ZENFOLD_WITH [PIECES_PER_SIZE]

Then every line, and every run of two and three lines, of the pages in
each encoding, as written and after the set all (half-width kana in
Shift_JIS and EUC-JP), by guess_lines (bench/guess_lines.cpp, built beside
ZENFOLD_WITH: cmake --build BUILD --target guess_lines) with each locale's
encoding first and with none (-e auto): told right, left untold, read in
another encoding they are valid in, and read in one they are not valid in
by the C library's iconv, which must be none.

Exit status 1 when a piece without strays is wrong (by --guess or by the
default conversion; "locale's" is not wrong), a real piece of 1 KiB or
more is not right, or a line or run of lines is read in an encoding it is
not valid in; the pieces with strays are counted for information.
"""
import gzip
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from libc_iconv import Reader  # noqa: E402
SIZES = [1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 4096, 16384, 65536, 262144, 1048576]
CODECS = {"utf-8": "utf-8", "cp932": "cp932", "euc-jp": "euc_jp"}  # set folder: Python codec
STRAY_PIECE = 65536
STRAY_EVERY = [256, 1024, 4096, 16384]
ROW_BYTES = 32 << 20  # at most this many bytes of pieces for one count
MARK = b"\n@@ next piece @@\n"  # between pieces converted in one run
LOCALES = {"C.UTF-8": "utf-8", "ja_JP.SJIS": "cp932", "ja_JP.eucJP": "euc-jp"}  # locale: its set folder
LOCALES_OWN = "locale's"  # a default conversion's answer: the locale's encoding read ambiguous bytes


def corpus():
    pages = []
    for folder, _, files in sorted(os.walk("/usr/share/man/ja")):
        for name in sorted(files):
            if name.endswith(".gz"):
                with gzip.open(os.path.join(folder, name)) as f:
                    pages.append(f.read().decode("utf-8", "replace"))
    return "".join(pages)


def is_hiragana(c):
    return "\u3041" <= c <= "\u3096" or c in "\u309d\u309e"


def is_kana(c):
    return is_hiragana(c) or "\u30a1" <= c <= "\u30fa" or c in "\u30fc\u30fd\u30fe"


def half_width(text):
    """The text in half-width katakana and ASCII: hiragana made katakana, then
    what tables/all turns into half-width kana or ASCII; the rest dropped."""
    def table_lines(name):
        with open(os.path.join(ROOT, "tables/all/utf-8", name), encoding="utf-8") as f:
            return f.read().split("\n")
    full, half = table_lines("zenkaku.def"), table_lines("hankaku.def")
    to_half = dict(zip(full[0], half[0]))
    to_half.update({c: half[1][2 * i:2 * i + 2] for i, c in enumerate(full[1])})
    plain = lambda s: all(c < "\x80" or "\uff61" <= c <= "\uff9f" for c in s)
    table = {}
    for c in set(text):
        kana = chr(ord(c) + 0x60) if is_hiragana(c) else c
        out = to_half.get(kana, kana if kana < "\x80" else "")
        table[ord(c)] = out if plain(out) else ""
    return text.translate(table)


def kana_only(text):
    """The runs of hiragana and katakana of the text, one a line."""
    runs, run = [], []
    for c in text:
        if is_kana(c):
            run.append(c)
        elif run:
            runs.append("".join(run))
            run = []
    return "\n".join(runs) + "\n"


def cut(text, start, size, codec):
    """The characters from start on whose bytes in codec fill size, cut at a character."""
    data = text[start:start + size].encode(codec, "replace")[:size]
    return data[:len(data.decode(codec, "ignore").encode(codec, "replace"))]


def stray_bytes(text, codec):
    """Bytes above 0x7F of the text's characters in the other two encodings."""
    sample = "".join(c for c in text[:400000] if c >= "\x80")
    return [b for other in CODECS.values() if other != codec
            for b in sample.encode(other, "replace") if b >= 0x80]


def with_strays(data, codec, every, strays, rng):
    """data with a stray byte put between characters every `every` bytes, the
    first at a random place among the first `every` (one, for every >= len(data))."""
    chars = data.decode(codec)
    per_byte = len(chars) / len(data)
    at, parts, last = rng.randrange(min(every, len(data))), [], 0
    while at < len(data):
        end = max(last, min(len(chars), round(at * per_byte)))
        parts += [chars[last:end].encode(codec), bytes([rng.choice(strays)])]
        last, at = end, at + every
    return b"".join(parts) + chars[last:].encode(codec)


READERS = {}


def valid(data, folder):
    """Whether data is whole characters of the set folder's encoding
    throughout, as the C library's iconv reads it."""
    if folder not in READERS:
        READERS[folder] = Reader({"utf-8": "UTF-8", "cp932": "CP932", "euc-jp": "EUC-JP"}[folder])
    return READERS[folder].reads(data)


def encoding_of(outcome, names):
    """Each name's encoding by --guess ("NAME: folder" lines), None where it cannot tell."""
    answers = dict(line.rsplit(": ", 1) for line in outcome.stdout.splitlines())
    return {n: answers.get(n) for n in names}


def outputs(outcome, names):
    """Each name's converted bytes, from the output of one run over the names,
    each after its mark (an ASCII file, the same in every encoding); None for
    those it cannot tell."""
    untold = {line.split(": ")[1] for line in outcome.stderr.decode().splitlines() if "cannot tell" in line}
    texts = outcome.stdout.split(MARK)[1:]
    return {n: None if n in untold else t for n, t in zip(names, texts)}


class Table:
    """Counts right / cannot / wrong / no byte above 0x7F by row and column,
    printed as a table; with locales_own, the locale's answers (LOCALES_OWN)
    in their own column before wrong."""

    def __init__(self, title, columns, row_name, locales_own=False):
        self.title, self.columns, self.row_name, self.cells = title, columns, row_name, {}
        self.locales_own = locales_own
        self.heads = ["right", "cannot"] + (["locale's"] if locales_own else []) + ["wrong", "ascii"]

    def add(self, row, column, answers, folder, ascii_only):
        right = sum(a == folder for a in answers.values())
        cannot = sum(a is None for a in answers.values())
        locales = sum(a == LOCALES_OWN for a in answers.values())
        wrong = len(answers) - right - cannot - locales
        self.cells[row, column] = [right, cannot] + ([locales] if self.locales_own else []) + [wrong, ascii_only]
        return right, wrong, len(answers) - right

    def print(self):
        width = sum(len(h) + 1 for h in self.heads) - 1
        print(f"\n{self.title}")
        print(f"{self.row_name:>8} {'pieces':>6} " + " ".join(f"{c:>{width}}" for c in self.columns))
        print(f"{'':>15} " + " ".join(" ".join(self.heads) for _ in self.columns))
        for row in dict.fromkeys(r for r, _ in self.cells):
            cells = [self.cells.get((row, c)) for c in self.columns]
            texts = [" ".join(f"{n:>{len(h)}}" for n, h in zip(x, self.heads)) if x else f"{'-':>{width}}"
                     for x in cells]
            print(f"{row[0]:>8} {row[1]:>6} " + " ".join(texts))


class Bench:
    def __init__(self, zenfold_with, count, tmp):
        self.zenfold_with, self.count, self.tmp = zenfold_with, count, tmp
        self.rng = random.Random(16)
        self.failed = False
        self.mark = os.path.join(tmp, "mark")
        with open(self.mark, "wb") as f:
            f.write(MARK)

    def pieces(self, size):
        """How many pieces of size to count: the count asked for, fewer where they would pass ROW_BYTES."""
        return max(1, min(self.count, ROW_BYTES // size))

    def write(self, pieces):
        """Writes the pieces that hold a byte above 0x7F; returns their bytes by
        name and how many do not."""
        written = {}
        for i, data in enumerate(pieces):
            if data and max(data) >= 0x80:
                name = os.path.join(self.tmp, str(i))
                written[name] = data
                with open(name, "wb") as f:
                    f.write(data)
        return written, len(pieces) - len(written)

    def guess(self, names):
        return encoding_of(subprocess.run([self.zenfold_with, "--guess", *names], capture_output=True, text=True),
                           names)

    def convert(self, options, names, locale):
        """Each name's bytes converted by one run over them all, or None."""
        env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "ZENFOLD_ENCODING"))}
        env["LC_ALL"] = locale
        marked = [a for n in names for a in (self.mark, n)]
        return outputs(subprocess.run([self.zenfold_with, *options, *marked], capture_output=True, env=env), names)

    def converted(self, pieces, set_folder, folder, own, locale):
        """Each piece's encoding in the default conversion: folder when it gives
        own, the bytes of the conversion in the piece's own encoding; None when
        it cannot tell; LOCALES_OWN when the bytes are valid in the locale's
        encoding too and converted in it;
        "other" else."""
        got = self.convert([set_folder], list(pieces), locale)
        answers = {n: None if got[n] is None else folder if got[n] == own[n] else "other" for n in pieces}
        first = LOCALES[locale]
        ambiguous = [n for n, a in answers.items() if a == "other" and valid(pieces[n], first)]
        if ambiguous:
            as_first = self.convert(["-e", first, set_folder], ambiguous, "C.UTF-8")
            answers.update({n: LOCALES_OWN for n in ambiguous if got[n] == as_first[n]})
        return answers

    def kind(self, title, text, folders, convert_set=None, must_be_right=False):
        """Counts --guess (and, with convert_set, the default conversion in each
        locale) on pieces of text at every size in each folder's encoding."""
        table = Table(f"{title}, --guess (-e auto)", folders, "size")
        defaults = [Table(f"{title}, default conversion (no -e) in {loc}", folders, "size", locales_own=True)
                    for loc in LOCALES]
        for folder in folders:
            for size in SIZES:
                pieces = [cut(text, self.rng.randrange(len(text) - size), size, CODECS[folder])
                          for _ in range(self.pieces(size))]
                row = size, len(pieces)
                written, ascii_only = self.write(pieces)
                names = list(written)
                guessed = self.guess(names)
                _, wrong, not_right = table.add(row, folder, guessed, folder, ascii_only)
                self.failed |= wrong > 0 or (must_be_right and size >= 1024 and not_right > 0)
                own = self.convert(["-e", folder, convert_set], names, "C.UTF-8") if convert_set else {}
                for locale, default in zip(LOCALES if convert_set else [], defaults):
                    answers = self.converted(written, convert_set, folder, own, locale)
                    self.failed |= default.add(row, folder, answers, folder, ascii_only)[1] > 0
                for n in names:
                    os.remove(n)
        table.print()
        for default in defaults if convert_set else []:
            default.print()

    def strays(self, text):
        """Counts --guess on real pieces with stray bytes: every N bytes in
        pieces of STRAY_PIECE, and one in a piece of each size."""
        every = Table(f"strays: real pieces of {STRAY_PIECE // 1024} KiB with a byte of another encoding "
                      f"every N bytes, --guess", list(CODECS), "N")
        single = Table("strays: real pieces with one byte of another encoding, --guess", list(CODECS), "size")
        for folder, codec in CODECS.items():
            pool = stray_bytes(text, codec)
            rows = [(every, n, STRAY_PIECE, n) for n in STRAY_EVERY]
            rows += [(single, size, size - 1, size) for size in SIZES if size > 1]
            for table, row, size, n in rows:
                pieces = [cut(text, self.rng.randrange(len(text) - size), size, codec)
                          for _ in range(self.pieces(size))]
                pieces = [with_strays(p, codec, n, pool, self.rng) if p else p for p in pieces]
                written, ascii_only = self.write(pieces)
                names = list(written)
                table.add((row, len(pieces)), folder, self.guess(names), folder, ascii_only)
                for n in names:
                    os.remove(n)
        every.print()
        single.print()


def lines(zenfold_with, text, tmp):
    """Counts of guess_lines on every line and run of lines of the text in each
    encoding, as written and after all. Returns whether none is read in an
    encoding it is not valid in."""
    program = os.path.join(os.path.dirname(os.path.abspath(zenfold_with)), "guess_lines")
    print("\nevery line, and every run of 2 and 3 lines, by the first encoding (the locale's, or none: -e auto)")
    print(f"{'text':>22} {'lines':>5} {'first':>14} {'inputs':>7} {'ascii':>7} {'right':>7} {'untold':>7} "
          f"{'other':>7} {'invalid':>7}")
    clean = True
    for folder, codec in CODECS.items():
        data = text.encode(codec, "replace")
        for form in ("as written", "after all"):
            if form == "after all":
                data = subprocess.run([zenfold_with, "-e", folder, "all"], input=data, capture_output=True,
                                      check=True).stdout
            name = os.path.join(tmp, f"lines.{folder}")
            with open(name, "wb") as f:
                f.write(data)
            done = subprocess.run([program, name, folder], capture_output=True, text=True)
            clean &= done.returncode == 0
            for line in done.stdout.splitlines():
                run, first, *counts = line.split("\t")
                print(f"{folder + ' ' + form:>22} {run:>5} {first:>14} " + " ".join(f"{c:>7}" for c in counts))
    return clean


def main():
    zenfold_with = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    text = corpus()
    print(f"corpus: {len(text.encode())} bytes of UTF-8 text; {count} pieces per size and encoding,")
    print(f"fewer where they would pass {ROW_BYTES >> 20} MiB; each cell: right, cannot tell, wrong, and")
    print("pieces with no byte above 0x7F (not run); in the default conversions also locale's: bytes")
    print("valid in the locale's encoding too and read in it")
    shm = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    with tempfile.TemporaryDirectory(dir=shm) as tmp:
        kana_set = os.path.join(tmp, "kana-set")
        subprocess.run([os.path.join(ROOT, "tools/zenfold-tables"), "-o", kana_set, "hira2kata", "kana"],
                       check=True, stderr=subprocess.DEVNULL)
        bench = Bench(zenfold_with, count, tmp)
        bench.kind("real text", text, list(CODECS), convert_set=kana_set, must_be_right=True)
        bench.kind("half-width kana", half_width(text), ["cp932", "euc-jp"], convert_set="widekana")
        bench.kind("kana only", kana_only(text), list(CODECS), convert_set=kana_set)
        bench.strays(text)
        lines_clean = lines(zenfold_with, text, tmp)
    print("\nno line or run of lines read in an encoding it is not valid in:", "yes" if lines_clean else "no")
    bench.failed |= not lines_clean
    print("\nevery real piece of 1 KiB or more right, none without strays wrong:", "no" if bench.failed else "yes")
    return 1 if bench.failed else 0


if __name__ == "__main__":
    sys.exit(main())
