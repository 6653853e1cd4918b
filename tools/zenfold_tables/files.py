"""Writing a table into the two definition files: what each encoding can
hold, the lines of each file, their length, and writing them whole."""
import codecs
import os
import tempfile

from . import cp932
from .common import FILES, LINE_LIMIT, UsageError, WriteError


def encoder(codec):
    """The function that writes text in the codec. CP932 writes a character
    of several byte forms in the form Windows and iconv write (FA 57 for ＂,
    where Python's codec writes EE FC): see cp932.py."""
    if codecs.lookup(codec).name == "cp932":
        return cp932.encode
    return lambda text: text.encode(codec)


def exact_in(codec):
    """A test of whether a character has bytes of its own in the codec: it
    encodes, its bytes decode as the same character, and they hold no line end."""
    known = {}
    encode = encoder(codec)

    def exact(c):
        if c not in known:
            try:
                data = encode(c)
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
    """The bytes of each file: its lines, each ended by a line feed, in the codec."""
    encode = encoder(codec)
    return [encode("".join(line + "\n" for line in file_lines_)) for file_lines_ in lines]


def write_files(contents):
    """Writes each (path, bytes) whole: all are written beside their places
    first, then each renamed into place. On any failure, or an interrupt,
    the files written beside their places are removed again."""
    written = []
    target = None
    try:
        umask = os.umask(0)
        os.umask(umask)
        for path, data in contents:
            folder, name = os.path.split(path)
            target = folder or "."
            os.makedirs(target, exist_ok=True)
            fd, temporary = tempfile.mkstemp(prefix="." + name + ".", dir=target)
            written.append((temporary, path))
            target = path
            with os.fdopen(fd, "wb") as f:
                f.write(data)
                f.flush()
                os.fsync(f.fileno())
            os.chmod(temporary, 0o666 & ~umask)
        for temporary, final in written:
            target = final
            os.replace(temporary, final)
    except BaseException as e:
        for temporary, _ in written:
            try:
                os.unlink(temporary)
            except OSError:
                pass  # renamed into place already, or gone
        if isinstance(e, OSError):
            raise WriteError(f"cannot write {target if target is not None else e.filename}: "
                             f"{e.strerror or e}") from None
        raise
