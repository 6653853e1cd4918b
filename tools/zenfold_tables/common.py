"""What every part of zenfold-tables uses: its errors, the limits of the
definition files, and characters written into messages."""

PROG = "zenfold-tables"
LINE_LIMIT = 1023  # the characters zenfold reads of a definition line
FILES = ("zenkaku.def", "hankaku.def")
SET_FOLDERS = ("utf-8", "cp932", "euc-jp")  # the encodings of a set written without -e


class UsageError(Exception):
    """A mistake in the command: one line on standard error, exit status 2."""


class WriteError(Exception):
    """The files could not be written: one line on standard error, exit status 1."""


def is_byte(c):
    """Whether c stands for a byte that is not valid in the encoding read."""
    return "\uDC00" <= c <= "\uDCFF"


def shown(text):
    """One or two characters for a message: themselves and their code points."""
    if len(text) == 1 and is_byte(text):
        return f"\\x{ord(text) - 0xDC00:02x} (a byte)"
    return f"{text} ({' '.join(f'U+{ord(c):04X}' for c in text)})"


def some(chars, most=10):
    """Up to `most` characters (or pairs) of a list, for a message."""
    text = " ".join(f"\\x{ord(c) - 0xDC00:02x}" if len(c) == 1 and is_byte(c) else c for c in chars[:most])
    return text + (" ..." if len(chars) > most else "")


def counted(n, word, plural=None):
    return f"{n} {word if n == 1 else plural or word + 's'}"
