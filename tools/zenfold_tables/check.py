"""--check: reads the definition files of a folder as zenfold reads them and
reports each problem on a line. Positions count from 0, as zenfold(1) and
zenfold.def(5) count them; file lines from 1."""
import codecs
import errno
import os
import stat

from .common import FILES, LINE_LIMIT, Failure, UsageError, counted, is_byte, out, shown, some
from .encodings import encoding_folders

TABLE_LINES = 3
BOMS = [
    (codecs.BOM_UTF8, "UTF-8"),
    (codecs.BOM_UTF16_LE, "UTF-16"),
    (codecs.BOM_UTF16_BE, "UTF-16"),
]


def decoded(data, codec):
    """The text of data, each byte that is not valid in the codec standing
    for itself as one character (U+DC00 + byte), and the runs of such bytes
    as (offset, bytes)."""
    text, bad, start = [], [], 0
    while True:
        try:
            text.append(data[start:].decode(codec))
            return "".join(text), bad
        except UnicodeDecodeError as e:
            text.append(data[start:start + e.start].decode(codec))
            text.append("".join(chr(0xDC00 + b) for b in data[start + e.start:start + e.end]))
            bad.append((start + e.start, data[start + e.start:start + e.end]))
            start += e.end


def table_lines(physical):
    """The table lines zenfold reads from the file's lines: at most 1023
    characters each, the rest of a longer line read as the next table line.
    Returns the lines and, for each, the file line (from 0) it came from."""
    lines, origins, k, pos = [], [], 0, 0
    for _ in range(TABLE_LINES):
        if k >= len(physical):
            lines.append("")
            origins.append(None)
            continue
        piece = physical[k][pos:pos + LINE_LIMIT]
        lines.append(piece)
        origins.append(k)
        pos += len(piece)
        if pos >= len(physical[k]):  # the line feed is read, after exactly 1023 characters too
            k, pos = k + 1, 0
    return lines, origins


def overflow_note(number, text, lines, origins, file_line_count):
    """What zenfold does with a file line over 1023 characters."""
    pieces = [(t + 1, len(lines[t])) for t, o in enumerate(origins) if o == number]
    read = sum(n for _, n in pieces)
    named = " and ".join(f"{n} as table line {t}" for t, n in pieces)
    note = f"{counted(len(text), 'character')}, over {LINE_LIMIT}: zenfold reads {named}"
    if read < len(text):
        note += f", and ignores the last {len(text) - read}"
    shifts = []
    for later in range(number + 1, min(file_line_count, TABLE_LINES)):
        where = [t + 1 for t, o in enumerate(origins) if o == later]
        if not where:
            shifts.append(f"its line {later + 1} is not read")
        elif where[0] != later + 1:
            shifts.append(f"its line {later + 1} is read as table line {where[0]}")
    return note + ("; " + ", ".join(shifts) if shifts else "")


class Checker:
    def __init__(self, folder, codec, codec_chosen):
        self.folder, self.codec, self.codec_chosen = folder, codec, codec_chosen
        self.problems = []

    def report(self, name, line, text):
        where = os.path.join(self.folder, name) + (f":{line}" if line else "")
        self.problems.append(f"{where}: {text}")

    def read(self, name):
        """The bytes of a file, or None for a missing one (a problem). A file
        that is there but cannot be read whole, or is no regular file (a
        folder, a FIFO), is a Failure: the folder cannot be checked."""
        path = os.path.join(self.folder, name)
        try:
            fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)  # a FIFO does not wait for a writer
        except FileNotFoundError:
            self.report(name, 0, "missing: zenfold takes its table as empty")
            return None
        except OSError as e:
            raise Failure(f"cannot read {path}: {e.strerror}") from None
        try:
            mode = os.fstat(fd).st_mode
            if not stat.S_ISREG(mode):
                what = os.strerror(errno.EISDIR) if stat.S_ISDIR(mode) else "not a regular file"
                raise Failure(f"cannot read {path}: {what}")
            os.set_blocking(fd, True)
            with os.fdopen(fd, "rb", closefd=False) as f:
                return f.read()
        except OSError as e:
            raise Failure(f"cannot read {path}: {e.strerror}") from None
        finally:
            os.close(fd)

    def lines(self, name):
        """The three table lines of a file as zenfold reads them, with its
        problems of bytes and length reported."""
        data = self.read(name)
        if data is None:
            return [""] * TABLE_LINES
        for bom, kind in BOMS:
            if data.startswith(bom):
                if kind == "UTF-8" and self.codec == "utf-8":
                    self.report(name, 0, "starts with a byte order mark: zenfold skips it in UTF-8, "
                                "other programs may take it for a character; save the file without it")
                    data = data[len(bom):]
                else:
                    self.report(name, 0, f"starts with a {kind} byte order mark: the file seems to be {kind}, "
                                f"not {self.codec}; zenfold reads the mark as characters")
                break
        split = data.split(b"\n")
        count = len(split) - (1 if split[-1] == b"" else 0)
        physical = []
        for number, line in enumerate(split[:TABLE_LINES], 1):
            text, bad = decoded(line[:-1] if line.endswith(b"\r") else line, self.codec)
            if bad:
                offset, first = bad[0]
                hint = "" if self.codec_chosen else " (the locale's encoding; name the files' with -e)"
                total = sum(len(b) for _, b in bad)
                self.report(name, number, f"{counted(total, 'byte')} not valid in {self.codec}{hint}, "
                            f"the first at byte {offset + 1} of the line: {first.hex(' ')}")
            physical.append(text)
        lines, origins = table_lines(physical)
        for number, text in enumerate(physical):
            if len(text) > LINE_LIMIT and number in origins:
                self.report(name, number + 1, overflow_note(number, text, lines, origins, count))
        return lines

    def check_lengths(self, zenkaku, hankaku):
        for line, size in ((0, 1), (1, 2)):
            have = len(hankaku[line]) // size
            if have < len(zenkaku[line]):
                missing = list(zenkaku[line][have:])
                self.report("hankaku.def", line + 1,
                            f"{counted(len(hankaku[line]), 'character')}, too few for the {len(zenkaku[line])} of "
                            f"zenkaku.def line {line + 1} (it needs {size * len(zenkaku[line])}): the last "
                            f"{len(missing)} there have no replacement and pass unchanged: {some(missing)}")
        pairs = joined_pairs(zenkaku[2])
        if len(hankaku[2]) < len(pairs):
            missing = pairs[len(hankaku[2]):]
            self.report("hankaku.def", 3,
                        f"{counted(len(hankaku[2]), 'character')}, too few for the {len(pairs)} joined pairs of "
                        f"zenkaku.def line 3: the last {len(missing)} have no replacement and are not joined: "
                        f"{some(missing)}")

    def check_repeats(self, zenkaku):
        positions = [{}, {}]
        for line in (0, 1):
            for p, c in enumerate(zenkaku[line]):
                if not is_byte(c):
                    positions[line].setdefault(c, []).append(p)
        for line in (0, 1):
            for c, places in positions[line].items():
                if len(places) > 1:
                    listed = ", ".join(map(str, places))
                    self.report("zenkaku.def", line + 1, f"{shown(c)} is listed {len(places)} times, at positions "
                                f"{listed}; position {places[-1]} counts")
        for c, places in positions[1].items():
            if c in positions[0]:
                self.report("zenkaku.def", 0, f"{shown(c)} is in line 1 (position {positions[0][c][-1]}) and in "
                            f"line 2 (position {places[-1]}); line 1 counts")
        entries = {}
        for p, pair in enumerate(joined_pairs(zenkaku[2])):
            entries.setdefault(pair, []).append(p)
        for pair, places in entries.items():
            if len(places) > 1:
                listed = ", ".join(map(str, places))
                self.report("zenkaku.def", 3, f"the joined pair {shown(pair)} is listed {len(places)} times, as "
                            f"entries {listed}; entry {places[-1]} counts")
        if len(zenkaku[2]) % 2:
            self.report("zenkaku.def", 3, f"{counted(len(zenkaku[2]), 'character')}, an odd number: the last, "
                        f"{shown(zenkaku[2][-1])}, pairs with nothing and is no entry")

    def run(self):
        zenkaku = self.lines("zenkaku.def")
        hankaku = self.lines("hankaku.def")
        self.check_lengths(zenkaku, hankaku)
        self.check_repeats(zenkaku)
        return zenkaku


def joined_pairs(line):
    """The entries of a third line: characters 2p and 2p + 1 are entry p."""
    return [line[i:i + 2] for i in range(0, len(line) - 1, 2)]


def check_one(folder, codec, codec_chosen):
    """Prints the problems of one folder, or a line saying it has none;
    returns whether it has any."""
    checker = Checker(folder, codec, codec_chosen)
    zenkaku = checker.run()
    for problem in checker.problems:
        out(problem + "\n")
    if not checker.problems:
        entries = f"{len(zenkaku[0])} single and {len(zenkaku[1])} pair entries"
        if zenkaku[2]:
            entries = f"{len(zenkaku[0])} single, {len(zenkaku[1])} pair and {len(zenkaku[2]) // 2} joined entries"
        out(f"{folder}: no problems; {entries} in {codec}\n")
    return bool(checker.problems)


def present(folder, name):
    """Whether there is a file (or anything) named name in folder. A failure
    to look other than its absence, such as a folder without search
    permission, is a Failure."""
    path = os.path.join(folder, name)
    try:
        os.lstat(path)
        return True
    except (FileNotFoundError, NotADirectoryError):
        return False
    except OSError as e:
        raise Failure(f"cannot read {folder if e.errno == errno.EACCES else path}: {e.strerror}") from None


def check(folder, codec, locale_codec):
    """Checks a folder that holds the files itself, in the encoding given
    (else the locale's), or each encoding folder of a set folder in its own
    encoding (only the one given, with -e). Returns the exit status."""
    try:
        is_folder = stat.S_ISDIR(os.stat(folder).st_mode)
    except (FileNotFoundError, NotADirectoryError):
        is_folder = False
    except OSError as e:
        raise Failure(f"cannot read {folder}: {e.strerror}") from None
    if not is_folder:
        raise UsageError(f'no folder "{folder}"')
    if any([present(folder, name) for name in FILES]):
        return 1 if check_one(folder, codec or locale_codec(), bool(codec)) else 0
    try:
        os.listdir(folder)
    except OSError as e:
        raise Failure(f"cannot read {folder}: {e.strerror}") from None
    found = encoding_folders(folder)
    if codec:
        if os.path.isdir(os.path.join(folder, codec)):
            found = [(codec, codec)]  # also an encoding zenfold does not know, as -e writes it
        elif not found:
            raise UsageError(f"{folder} holds no table set (no zenkaku.def, no encoding folders)")
        else:
            raise UsageError(f"{folder} has no {codec} folder")
    if not found:
        raise UsageError(f"{folder} holds no table set (no zenkaku.def, no encoding folders)")
    problems = [check_one(os.path.join(folder, name), c, True) for name, c in found]
    return 1 if any(problems) else 0
