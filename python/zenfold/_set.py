"""zenfold.Set: a table set built in memory from groups, by zenfold-tables'
own package, and loaded for each encoding the first time it is used."""
import threading

from . import _resolve, _zenfold


def _additions(add):
    """The entries of add= as (FROM, TO) pairs: one character to one or two,
    or two characters (a joined pair) to one."""
    if add is None:
        return []
    pairs = list(add.items()) if hasattr(add, "items") else list(add)
    for entry in pairs:
        if len(entry) != 2 or not all(isinstance(x, str) for x in entry):
            raise TypeError(f"add= takes FROM: TO strings, not {entry!r}")
        frm, to = entry
        if any(c in "\r\n" for c in frm + to):
            raise ValueError(f"add=: a line end cannot be in a table ({frm!r}: {to!r})")
        if not ((len(frm) == 1 and len(to) in (1, 2)) or (len(frm) == 2 and len(to) == 1)):
            raise ValueError(f"add= takes one character to one or two, or two characters to one, "
                             f"not {frm!r}: {to!r}")
    return pairs


class Set:
    """A table set built in memory, as zenfold-tables builds one.

    groups are group names (see groups()), applied in the order given as if
    zenfold ran once for each and folded into one table; add (a dict, FROM:
    TO) adds or replaces entries, one character to one or two, or two
    characters (a joined pair) to one; reverse turns the table round (a
    character that becomes two gives a joined pair); exclude leaves out the
    entries of its characters. ValueError for an unknown group or a table
    that cannot be made.

    A Set is taken wherever a set name or folder is, in any encoding: an
    entry is left out of an encoding's tables when a character of it has no
    bytes of its own there (see left_out). Its tables are made for an
    encoding the first time it is used, once; a Set may be shared by
    threads, and pickled (it is built again where it is unpickled).

        >>> zenfold.convert("ABC 123", zenfold.Set(["ascii"], reverse=True))
        'ＡＢＣ　１２３'
    """

    def __init__(self, groups=(), reverse=False, exclude="", add=None):
        if isinstance(groups, str):
            groups = [groups]
        groups = list(groups)
        if not isinstance(exclude, str):
            raise TypeError(f"exclude must be a str of characters, not {type(exclude).__name__}")
        additions = _additions(add)
        tools = _resolve.table_tools()
        unknown = [g for g in groups if g not in tools.groups.GROUPS]
        if unknown:
            raise ValueError(f'unknown group "{unknown[0]}"; the groups are: {", ".join(tools.groups.GROUPS)}')
        try:
            table = tools.table.build(groups, additions, bool(reverse), exclude)
        except tools.common.UsageError as e:
            raise ValueError(str(e)) from None
        self._arguments = (groups, bool(reverse), exclude, dict(additions) if additions else None)
        self._table = table
        self._loaded = {}  # encoding folder -> tables
        self._lock = threading.Lock()

    @property
    def entries(self):
        """The table, FROM: TO, a new dict: FROM is one character (TO one or
        two) or a joined pair (TO one)."""
        return dict(self._table)

    def left_out(self, encoding):
        """The FROMs of the entries that the encoding's tables leave out: a
        character of the entry has no bytes of its own in it."""
        folder = _resolve.encoding_folder(encoding)
        return _resolve.table_tools().files.encodable_part(self._table, folder)[1]

    def _tables(self, encoding):
        """The tables for an encoding folder name, made the first time."""
        with self._lock:
            tables = self._loaded.get(encoding)
            if tables is None:
                files = _resolve.table_tools().files
                kept, _ = files.encodable_part(self._table, encoding)
                lines = files.file_lines(kept)
                try:
                    files.refuse_long_lines(f"the {encoding} tables of {self!r}:", lines)
                except _resolve.table_tools().common.UsageError as e:
                    raise ValueError(str(e)) from None
                zenkaku, hankaku = files.file_bytes(lines, encoding)
                tables = self._loaded[encoding] = _zenfold._from_bytes(zenkaku, hankaku, encoding)
            return tables

    def __repr__(self):
        groups, reverse, exclude, add = self._arguments
        shown = [repr(groups)]
        if reverse:
            shown.append("reverse=True")
        if exclude:
            shown.append(f"exclude={exclude!r}")
        if add:
            shown.append(f"add={add!r}")
        return f"zenfold.Set({', '.join(shown)})"

    def __reduce__(self):
        return (_rebuilt, self._arguments)


def _rebuilt(groups, reverse, exclude, add):
    return Set(groups, reverse=reverse, exclude=exclude, add=add)


def groups():
    """The groups a Set is built from, each with what it converts."""
    return {name: what for name, (what, _) in _resolve.table_tools().groups.GROUPS.items()}
