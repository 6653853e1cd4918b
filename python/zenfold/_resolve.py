"""How the module finds tables: the sets' root, a set by name, a folder, a
zenfold.Set, codeset names, and the helpers' sets, each built once. The
extension calls tables_for, encoding_folder and helper_tables; what it is
given back it may keep."""
import importlib
import importlib.util
import os
import stat
import sys
import threading

from . import _where, _zenfold

# Guards what is made once: zenfold-tables' package, the named sets' tables
# and the helpers'. Reentrant: building a helper's set loads the package.
_lock = threading.RLock()
_tools = None
_named: dict = {}  # (set name, encoding folder) -> tables
_helpers: dict = {}  # (kind, ascii, digit, kana) -> tables
SHOWN = {"utf-8": "UTF-8", "cp932": "Shift_JIS", "euc-jp": "EUC-JP"}


def _here(path):
    return path if os.path.isabs(path) else os.path.normpath(os.path.join(os.path.dirname(__file__), path))


def tables_root():
    """ZENFOLD_TABLES if set, as zenfold-with takes it; else the installed
    sets (share/zenfold/tables), or a build tree's checkout's tables/."""
    return os.environ.get("ZENFOLD_TABLES") or _here(_where.TABLES)


def table_tools():
    """zenfold-tables' package zenfold_tables (the groups, building a table
    and its files), loaded once as zenfold._tables from where the zenfold
    package installs it, and writing no bytecode there."""
    global _tools
    with _lock:
        if _tools is None:
            folder = os.path.join(_here(_where.TOOLS), "zenfold_tables")
            name = __package__ + "._tables"
            found = importlib.util.spec_from_file_location(name, os.path.join(folder, "__init__.py"),
                                                           submodule_search_locations=[folder])
            if found is None:
                raise ImportError(f"zenfold-tables' modules are not in {folder}")
            module = importlib.util.module_from_spec(found)
            sys.modules[name] = module
            writes = sys.dont_write_bytecode
            sys.dont_write_bytecode = True
            try:
                found.loader.exec_module(module)
                for part in ("common", "encodings", "files", "groups", "table"):
                    importlib.import_module(name + "." + part)
            except BaseException as e:
                for loaded in [m for m in sys.modules if m == name or m.startswith(name + ".")]:
                    del sys.modules[loaded]
                if isinstance(e, (ImportError, OSError)):
                    raise ImportError(f"cannot load zenfold-tables' modules from {folder}: {e}") from None
                raise
            finally:
                sys.dont_write_bytecode = writes
            _tools = module
        return _tools


def encoding_folder(name):
    """The folder name (also a Python codec) of a codeset name the library
    knows: "sjis" -> "cp932"."""
    folder = table_tools().encodings.zenfold_encoding(name)
    if folder is None or not _zenfold._codeset_known(name):
        raise ValueError(f'unknown encoding "{name}"; the encodings are: {", ".join(_zenfold.codesets())} '
                         "(any case, with or without - and _)")
    return folder


def sets():
    """The names of the table sets, sorted."""
    root = tables_root()
    try:
        names = os.listdir(root)
    except OSError:
        return []
    return sorted(n for n in names if not n.startswith(".") and os.path.isdir(os.path.join(root, n)))


def tables_for(set_, encoding):
    """The tables of a set name, a folder or a zenfold.Set for an encoding
    folder name."""
    from ._set import Set
    if isinstance(set_, Set):
        return set_._tables(encoding)
    if isinstance(set_, os.PathLike) or (isinstance(set_, str) and "/" in set_):
        return _folder_tables(os.fspath(set_), encoding)
    if isinstance(set_, str):
        return _named_tables(set_, encoding)
    raise TypeError(f"a set is a name, a folder or a zenfold.Set, not {type(set_).__name__}")


def _no_tables(name, encoding):
    return ValueError(f'set "{name}" has no tables for encoding {encoding}; '
                      f"make them with zenfold-tables -e {encoding}")


def _named_tables(name, encoding):
    with _lock:
        tables = _named.get((name, encoding))
        if tables is None:
            root = tables_root()
            path = os.path.join(root, name)
            if not name or name.startswith(".") or not os.path.isdir(path):
                raise ValueError(f'unknown set "{name}"; the sets in {root} are: {" ".join(sets()) or "none"}')
            if not os.path.isdir(os.path.join(path, encoding)):
                raise _no_tables(name, encoding)
            tables = _named[(name, encoding)] = _zenfold._load(os.path.join(path, encoding), encoding)
        return tables


def _folder_tables(path, encoding):
    """A folder holding zenkaku.def itself, read in the text's encoding, or
    a set folder holding one folder for each encoding."""
    try:
        names = os.listdir(path)
    except OSError as e:
        raise OSError(e.errno, f"the table set cannot be read: {e.strerror}", path) from None
    if "zenkaku.def" in names:
        _refuse_other_encoding(path, encoding)
        return _zenfold._load(path, encoding)
    if encoding in names and os.path.isdir(os.path.join(path, encoding)):
        return _zenfold._load(os.path.join(path, encoding), encoding)
    if any(table_tools().encodings.zenfold_encoding(n) == n and os.path.isdir(os.path.join(path, n)) for n in names):
        raise _no_tables(path, encoding)
    raise ValueError(f"{path} holds no table set (no zenkaku.def, no encoding folders)")


def _refuse_other_encoding(path, encoding):
    """A folder's own files are read in the text's encoding: refused, as
    zenfold-with refuses them, when their bytes tell another."""
    data = b""
    for name in ("zenkaku.def", "hankaku.def"):
        try:
            # Opened without waiting: a file that is no regular file (a FIFO)
            # is not read here, and loading refuses it.
            fd = os.open(os.path.join(path, name), os.O_RDONLY | os.O_NONBLOCK)
        except OSError:
            continue  # a missing file is an empty table; one that cannot be read fails in loading
        with open(fd, "rb") as f:
            if stat.S_ISREG(os.fstat(fd).st_mode):
                data += f.read() + b"\n"
    if all(b < 0x80 for b in data):
        return
    tables = _zenfold.guess(data)
    if tables is not None and tables != encoding and (encoding in SHOWN or tables == "utf-8"):
        raise ValueError(f"{path}: its tables are {SHOWN[tables]}, the text is {SHOWN.get(encoding, encoding)}")


# The helpers, by the number the extension gives them, and the groups their
# flags choose, in the order of the set "all".
HELPERS = ("zen_to_han", "han_to_zen", "hira_to_kata", "kata_to_hira", "hira_to_hkata", "enlarge_small_kana")
FLAG_GROUPS = (("digit", ["digit"]), ("ascii", ["alpha", "symbol", "space", "sign"]), ("kana", ["kana"]))
# Where the small kana are: hiragana, katakana and its phonetic extensions,
# half-width katakana.
SMALL_KANA_RANGES = ((0x3041, 0x30FF), (0x31F0, 0x31FF), (0xFF61, 0xFF9F))


def helper_groups(kind, ascii=True, digit=True, kana=True):
    """The groups of a flag or kana helper's set, and whether they are
    reversed."""
    if HELPERS[kind] == "hira_to_kata":
        return ["hira2kata"], False
    if HELPERS[kind] == "kata_to_hira":
        return ["kata2hira"], False
    chosen = {"ascii": ascii, "digit": digit, "kana": kana}
    return [g for flag, groups in FLAG_GROUPS if chosen[flag] for g in groups], HELPERS[kind] == "han_to_zen"


def _small_kana():
    """Each small kana with the letter its name names without SMALL."""
    import unicodedata
    pairs = {}
    for low, high in SMALL_KANA_RANGES:
        for code in range(low, high + 1):
            name = unicodedata.name(chr(code), "")
            if " SMALL " in name:
                try:
                    pairs[chr(code)] = unicodedata.lookup(name.replace(" SMALL ", " "))
                except KeyError:
                    pass  # a small letter with no full-size one
    return pairs


def helper_set(kind, ascii=True, digit=True, kana=True, exclude=""):
    """The zenfold.Set of a helper's choice. exclude leaves characters out of
    it: ignore= once built such a set for each value, and the tests compare
    the ignoring conversion with it."""
    from ._set import Set
    if HELPERS[kind] == "hira_to_hkata":
        hiragana = Set(["hira2kata"]).entries
        folded = Set(["hira2kata", "kana"]).entries
        return Set([], add={c: folded[c] for c in hiragana}, exclude=exclude)
    if HELPERS[kind] == "enlarge_small_kana":
        return Set([], add=_small_kana(), exclude=exclude)
    groups, reverse = helper_groups(kind, ascii, digit, kana)
    return Set(groups, reverse=reverse, exclude=exclude)


def helper_tables(kind, ascii, digit, kana):
    """The UTF-8 tables of a helper's choice, built the first time."""
    key = (kind, bool(ascii), bool(digit), bool(kana))
    with _lock:
        tables = _helpers.get(key)
        if tables is None:
            tables = _helpers[key] = helper_set(*key)._tables("utf-8")
        return tables
