"""Writing a table into the two definition files: what each encoding can
hold, the lines of each file, their length, and writing them whole."""
import os
import tempfile

from .common import FILES, LINE_LIMIT, UsageError, WriteError


def exact_in(codec):
    """A test of whether a character has bytes of its own in the codec: it
    encodes, its bytes decode as the same character, and they hold no line end."""
    known = {}

    def exact(c):
        if c not in known:
            try:
                data = c.encode(codec)
                known[c] = data.decode(codec) == c and b"\n" not in data and b"\r" not in data
            except UnicodeError:
                known[c] = False
        return known[c]
    return exact


def encodable_part(table, codec):
    """The entries whose characters all have exact bytes in the codec, and the
    FROMs of the others."""
    exact = exact_in(codec)
    kept, left_out = {}, []
    for c, result in table.items():
        if all(exact(x) for x in c + result):
            kept[c] = result
        else:
            left_out.append(c)
    return kept, left_out


def file_lines(table):
    """The lines of zenkaku.def and of hankaku.def: single entries on the
    first, entries of two characters on the second, joined pairs on a third
    (only where there are any)."""
    kinds = [[(c, r) for c, r in table.items() if (len(c), len(r)) == size] for size in ((1, 1), (1, 2), (2, 1))]
    count = 3 if kinds[2] else 2
    zenkaku = ["".join(c for c, _ in kind) for kind in kinds[:count]]
    hankaku = ["".join(r for _, r in kind) for kind in kinds[:count]]
    return zenkaku, hankaku


def refuse_long_lines(folder, lines):
    """A line zenfold would not read whole is refused: zenfold cuts it and
    reads the rest as the next line."""
    for name, file_lines_ in zip(FILES, lines):
        for number, line in enumerate(file_lines_, 1):
            if len(line) > LINE_LIMIT:
                raise UsageError(f"{os.path.join(folder, name)} line {number} would hold {len(line)} characters, "
                                 f"over the {LINE_LIMIT} zenfold reads of a line; leave entries out with -x")


def file_bytes(lines, codec):
    return [("".join(line + "\n" for line in file_lines_)).encode(codec) for file_lines_ in lines]


def write_files(contents):
    """Writes each (path, bytes) whole: all are written beside their places
    first, then each renamed into place."""
    written = []
    try:
        umask = os.umask(0)
        os.umask(umask)
        for path, data in contents:
            folder, name = os.path.split(path)
            os.makedirs(folder or ".", exist_ok=True)
            fd, temporary = tempfile.mkstemp(prefix="." + name + ".", dir=folder or ".")
            written.append((temporary, path))
            with os.fdopen(fd, "wb") as f:
                f.write(data)
                f.flush()
                os.fsync(f.fileno())
            os.chmod(temporary, 0o666 & ~umask)
        for temporary, final in written:
            os.replace(temporary, final)
    except OSError as e:
        for temporary, _ in written:
            if os.path.exists(temporary):
                os.unlink(temporary)
        raise WriteError(f"cannot write {e.filename or path}: {e.strerror}") from None
