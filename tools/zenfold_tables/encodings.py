"""Encodings: the codeset names zenfold knows, the locale's encoding, and the
folder a set keeps each encoding's files in."""
import codecs
import os

from .common import UsageError


def _normalized(name):
    return name.upper().replace("-", "").replace("_", "")


def zenfold_encoding(name):
    """The folder name (also a Python codec) of a codeset name zenfold knows,
    compared as zenfold does, ignoring case, '-' and '_'; None for others.
    zenfold-with maps names the same way."""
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
    if n.startswith("ISO8859") and n[7:].isdigit():
        return "iso-8859-" + n[7:]
    if n.startswith("KOI8") and len(n) > 4:
        return "koi8-" + n[4:].lower()
    for prefix in ("CP125", "WINDOWS125"):
        if n.startswith(prefix) and len(n) == len(prefix) + 1 and n[-1].isdigit():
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
    """The locale's encoding by the rule zenfold-with follows: the codeset of
    LC_ALL, else LC_CTYPE, else LANG (the first set and not empty); none, or
    no codeset, C or POSIX: UTF-8. Returns a codec name."""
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
