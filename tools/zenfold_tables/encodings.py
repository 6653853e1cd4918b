"""Encodings: the codeset names zenfold knows, the locale's encoding, and the
folder a set keeps each encoding's files in."""
import codecs
import os
import string

from .common import UsageError

# Case as the C library has it in the "C" locale, which zenfold-with runs in:
# ASCII letters only (str.upper would make "ſjis" SJIS).
_ASCII_UPPER = str.maketrans(string.ascii_lowercase, string.ascii_uppercase)
_ASCII_LOWER = str.maketrans(string.ascii_uppercase, string.ascii_lowercase)


def _normalized(name):
    return name.translate(_ASCII_UPPER).replace("-", "").replace("_", "")


def _digits(text):
    """Whether text is ASCII digits, at least one (str.isdigit takes others)."""
    return text != "" and all("0" <= c <= "9" for c in text)


def zenfold_encoding(name):
    """The folder name (also a Python codec) of a codeset name zenfold knows,
    compared as zenfold does, ignoring ASCII case, '-' and '_'; None for
    others. src/text/codeset_names.cpp is where zenfold and zenfold-with map
    names; tests/one_source_test.py checks that this agrees with it."""
    n = _normalized(name)
    fixed = {
        "UTF8": "utf-8", "65001": "utf-8",
        "SJIS": "cp932", "SHIFTJIS": "cp932", "CP932": "cp932", "MS932": "cp932",
        "WINDOWS31J": "cp932", "932": "cp932",
        "EUCJP": "euc-jp",
        "GBK": "gbk", "CP936": "gbk", "936": "gbk", "GB2312": "gb2312",
        "EUCKR": "euc-kr", "UHC": "cp949", "CP949": "cp949", "949": "cp949",
        "BIG5": "big5", "BIG5HKSCS": "big5-hkscs", "CP950": "cp950", "950": "cp950",
        "CP437": "cp437", "CP850": "cp850", "CP866": "cp866",
    }
    if n in fixed:
        return fixed[n]
    if n.startswith("ISO8859") and _digits(n[7:]):
        return "iso-8859-" + n[7:]
    if n.startswith("KOI8") and len(n) > 4:
        return "koi8-" + n[4:].translate(_ASCII_LOWER)
    for prefix in ("CP125", "WINDOWS125"):
        if n.startswith(prefix) and len(n) == len(prefix) + 1 and _digits(n[-1]):
            return "cp125" + n[-1]
    return None


def first_environment():
    """The environment this process was started with. Python may have set
    LC_CTYPE itself at start (when the locale named is not installed), so the
    kernel's copy is read where there is one."""
    try:
        with open("/proc/self/environ", "rb") as f:
            pairs = [item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item]
        return {os.fsdecode(k): os.fsdecode(v) for k, v in pairs}
    except OSError:
        return os.environ


def locale_encoding():
    """The locale's encoding by the rule zenfold-with follows
    (src/commands/with_encoding.cpp): the codeset of LC_ALL, else LC_CTYPE, else LANG
    (the first set and not empty); none, C or POSIX: UTF-8. Returns a codec
    name. Two cases differ, as the manual pages say: a name without a
    codeset (or with an empty one) is UTF-8 here, where zenfold-with takes
    the codeset of the system's locale of that name; and a codeset that
    zenfold-with does not know, no first for it, is an error here.
    tests/one_source_test.py checks the rest against zenfold-with."""
    environment = first_environment()
    for variable in ("LC_ALL", "LC_CTYPE", "LANG"):
        name = environment.get(variable, "")
        if name:
            break
    else:
        return "utf-8"
    codeset = name.split(".", 1)[1].split("@", 1)[0] if "." in name and name not in ("C", "POSIX") else ""
    if not codeset:
        return "utf-8"
    known = zenfold_encoding(codeset)
    if not known or not python_knows(known):
        raise UsageError(f'the locale\'s encoding "{codeset}" ({variable}={name}) is not one zenfold knows; '
                         "name one with -e")
    return known


def python_knows(codec):
    try:
        codecs.lookup(codec)
        return True
    except LookupError:
        return False


def file_encoding(name):
    """The codec for -e NAME: a name zenfold knows means what it means to
    zenfold (SJIS is cp932), any other is looked up among Python's codecs.
    The encoding must keep ASCII as it is, as zenfold reads lines by their
    line feed bytes. The codec's name is also the name of its folder in a set."""
    known = zenfold_encoding(name)
    if known and python_knows(known):
        return known
    try:
        codec = codecs.lookup(name)
        ascii_kept = "a\n".encode(codec.name) == b"a\n"
    except (LookupError, UnicodeError):
        raise UsageError(f'unknown encoding "{name}"') from None
    if not ascii_kept:
        raise UsageError(f'encoding "{name}" does not keep ASCII bytes as they are; zenfold cannot read it')
    return zenfold_encoding(codec.name) or codec.name


def message_encoding():
    try:
        return locale_encoding()
    except UsageError:
        return "utf-8"


def encoding_folders(folder):
    """The folders of a set folder named for an encoding zenfold knows, as
    (folder name, codec), sorted by name."""
    try:
        names = sorted(os.listdir(folder))
    except OSError:
        return []
    return [(name, name) for name in names
            if zenfold_encoding(name) == name and python_knows(name) and os.path.isdir(os.path.join(folder, name))]
