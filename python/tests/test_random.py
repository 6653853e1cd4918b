"""A str converted by its code units gives what its UTF-8 bytes give, on
random text by random tables: Sets, whose tables also give a plain model
of the conversion, and definition files of any shape."""
import random

import pytest
import zenfold
from zenfold._resolve import table_tools

# Characters of each code-unit width, with the sets' own and sound marks,
# so that joined pairs meet in the text.
POOL = list("aZ09 \t~éÿ×ｱｶｷﾊﾞﾟー、ＡＢ１アカガパ漢字ぁΩ\u3000") + ["😀", "𠮷", "\U0010fffd", "\x00", "\x7f"]


def random_text(rng, length):
    """Text of the pool, line ends and U+FEFF (which a table's files may
    not begin with: it is read as a byte order mark there)."""
    return "".join(rng.choice(POOL + ["\n", "\r\n", "\r", "\ufeff"]) for _ in range(length))


def random_set(rng):
    """A Set of a few groups, maybe reversed, and random additions: single
    characters to one or two, joined pairs to one."""
    add = {}
    for _ in range(rng.randrange(12)):
        frm = "".join(rng.choice(POOL) for _ in range(rng.choice([1, 1, 2])))
        add[frm] = "".join(rng.choice(POOL) for _ in range(1 if len(frm) == 2 else rng.choice([1, 2])))
    groups = rng.sample(["digit", "alpha", "kana", "sign", "space"], rng.randrange(3))
    try:
        return zenfold.Set(groups, reverse=rng.random() < 0.3, exclude=rng.choice(["", "ア", "ﾞ"]), add=add)
    except ValueError:  # a table that cannot be made, or reversed
        return zenfold.Set(groups)


def model(entries, text):
    """zenfold's conversion in plain Python: at each place a joined pair
    first, else the character by itself (zenfold-tables' own model)."""
    return table_tools().table.convert(entries, text)


def test_sets():
    rng = random.Random(22)
    for _ in range(400):
        s = random_set(rng)
        text = random_text(rng, rng.randrange(300))
        result = zenfold.convert(text, s)
        assert result == zenfold.convert(text.encode(), s).decode() == model(s.entries, text), (s, text)


@pytest.mark.parametrize("seed", range(4))
def test_definition_files(seed):
    """Lines of random characters: entries listed twice, replacements
    missing, an odd joined-pair line."""
    rng = random.Random(seed)
    for _ in range(100):
        lines = [["".join(rng.choice(POOL) for _ in range(rng.randrange(n))) for n in (12, 12, 9)]
                 for _ in range(2)]
        files = ["\n".join(f).encode() + b"\n" for f in lines]
        tables = zenfold._zenfold._from_bytes(files[0], files[1], "utf-8")
        text = random_text(rng, rng.randrange(200))
        units = zenfold._zenfold.convert(text, _TablesSet(tables))
        assert units == zenfold.convert(text.encode(), _TablesSet(tables)).decode(), (lines, text)


class _TablesSet(zenfold.Set):
    """A Set whose UTF-8 tables are given: files of any shape, which no
    group makes."""

    def __init__(self, tables):  # noqa: the groups' table is not wanted
        self._given = tables

    def _tables(self, encoding):
        assert encoding == "utf-8"
        return self._given
