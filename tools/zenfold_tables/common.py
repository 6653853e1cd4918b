"""What every part of zenfold-tables uses: its errors, the limits of the
definition files, characters written into messages, and writing to standard
output and standard error."""
import errno
import os
import sys

PROG = "zenfold-tables"
LINE_LIMIT = 1023  # the characters zenfold reads of a definition line
FILES = ("zenkaku.def", "hankaku.def")
SET_FOLDERS = ("utf-8", "cp932", "euc-jp")  # the encodings of a set written without -e


class UsageError(Exception):
    """A mistake in the command: one line on standard error, exit status 2."""


class WriteError(Exception):
    """The files could not be written: one line on standard error, exit status 1."""


class Failure(Exception):
    """Something the command cannot go on with, such as a folder or file it
    cannot read: one line on standard error, exit status 2."""


class OutputError(Exception):
    """Standard output could not be written: one line on standard error,
    exit status 2."""


def out(text):
    """Writes text to standard output; a write error becomes an OutputError.
    Standard output closed when the command started is a write error too."""
    if sys.stdout is None:
        raise OutputError(os.strerror(errno.EBADF))
    try:
        sys.stdout.write(text)
    except OSError as e:
        raise OutputError(e.strerror or str(e)) from None


def finish_output():
    """Flushes and closes standard output, so that a write error is met here
    and not when the interpreter exits; raises an OutputError for it."""
    stream = sys.stdout
    if stream is None or stream.closed:
        return
    try:
        stream.flush()
        fd = stream.fileno()
    except OSError as e:
        raise OutputError(e.strerror or str(e)) from None
    finally:
        _close_quietly(stream)
    try:
        os.close(fd)  # close(2) may report a write error too
    except OSError as e:
        raise OutputError(e.strerror or str(e)) from None


def _close_quietly(stream):
    if stream is not None and not stream.closed:
        try:
            stream.close()
        except (OSError, ValueError):
            pass


def discard_output():
    """Closes standard output and standard error, dropping what they still
    hold: after a write error the interpreter would otherwise try them again
    at exit, and print a traceback or change the exit status."""
    _close_quietly(sys.stdout)
    _close_quietly(sys.stderr)


def say(message):
    """A line on standard error, after the command's name. An error writing it
    is passed over: there is nowhere left to report it, and the exit status
    still tells."""
    if sys.stderr is None or sys.stderr.closed:
        return
    try:
        sys.stderr.write(f"{PROG}: {message}\n")
        sys.stderr.flush()
    except (OSError, ValueError):
        pass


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
