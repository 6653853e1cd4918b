"""The command line of zenfold-tables: options, building a set folder or one
encoding's folder, --check, --list, --help and --version."""
import getopt
import os
import signal
import sys

from .check import check
from .common import (FILES, PROG, SET_FOLDERS, Failure, OutputError, UsageError, WriteError, discard_output,
                     finish_output, out, say, some)
from .encodings import file_encoding, locale_encoding, message_encoding
from .files import encodable_part, file_bytes, file_lines, refuse_long_lines, write_files
from .groups import GROUPS
from .table import build, parse_add

USAGE = (
    "usage: zenfold-tables [-e ENCODING] [-a FROM=TO]... [-r] [-x CHARS] -o FOLDER GROUP...\n"
    "       zenfold-tables --check FOLDER [-e ENCODING]\n"
    "       zenfold-tables --list | --help | --version\n"
)
HELP = USAGE + """
Writes zenkaku.def and hankaku.def into FOLDER/utf-8, FOLDER/cp932 and
FOLDER/euc-jp (with -e, into FOLDER's folder for that encoding only): the
groups in the order given, as if zenfold ran once per group, folded into one
table.

  -e, --encoding ENCODING  write one encoding: any Python codec that keeps
                           ASCII bytes (SJIS, EUC-JP, ... mean what they mean
                           to zenfold)
  -a, --add FROM=TO        add or replace an entry: one character to one or
                           two, or two characters (a joined pair) to one
  -r, --reverse            reverse the table
  -x, --except CHARS       leave out the entries of these characters
  -o, --output FOLDER      the set folder to write
      --check FOLDER       report each problem of FOLDER's files, or of each
                           encoding folder of a set folder; exit status 1 if
                           there is any
      --list               the groups and what each converts
      --version            the version

Exit status: 0 done (--check: no problem), 1 --check found a problem or the
files could not be written, 2 a usage error or another failure, such as a
folder that cannot be read or a write error on standard output.

Characters on the command line are in the locale's encoding. Entries an
encoding cannot hold exactly are left out of its files, and counted on
standard error.
"""


def command_line_text(value, option):
    """An option's characters, decoded by the locale's encoding."""
    codec = locale_encoding()
    try:
        return os.fsencode(value).decode(codec)
    except UnicodeDecodeError:
        raise UsageError(f"{option}: characters not valid in {codec}, the locale's encoding") from None


def parse(args):
    try:
        options, operands = getopt.gnu_getopt(
            args, "e:a:rx:o:h",
            ["encoding=", "add=", "reverse", "except=", "output=", "check=", "list", "help", "version"])
    except getopt.GetoptError as e:
        raise UsageError(f"{e.msg}; see zenfold-tables --help") from None
    settings = {"encoding": None, "add": [], "reverse": False, "except": "", "output": None, "check": None,
                "mode": "build"}
    for option, value in options:
        if option in ("-e", "--encoding"):
            settings["encoding"] = value
        elif option in ("-a", "--add"):
            settings["add"].append(parse_add(command_line_text(value, option)))
        elif option in ("-r", "--reverse"):
            settings["reverse"] = True
        elif option in ("-x", "--except"):
            settings["except"] += command_line_text(value, option)
        elif option in ("-o", "--output"):
            settings["output"] = value
        elif option == "--check":
            settings["check"] = value
            settings["mode"] = "check"
        elif option == "--list":
            settings["mode"] = "list"
        elif option == "--version":
            settings["mode"] = "version"
        else:
            settings["mode"] = "help"
    settings["groups"] = operands
    return settings


def write_set(folder, table, codecs_):
    """Writes the table into FOLDER/<codec>/ for each codec: every file's
    lines are checked before any file is written."""
    contents = []
    for codec in codecs_:
        kept, left_out = encodable_part(table, codec)
        if left_out:
            say(f"left out {len(left_out)} entr{'ies' if len(left_out) > 1 else 'y'} that {codec} cannot "
                f"hold exactly: {some(left_out)}")
        lines = file_lines(kept)
        refuse_long_lines(os.path.join(folder, codec), lines)
        contents += [(os.path.join(folder, codec, name), data) for name, data in zip(FILES, file_bytes(lines, codec))]
    write_files(contents)


def main(args, version):
    settings = parse(args)
    mode = settings["mode"]
    if mode == "help":
        out(HELP)
        return 0
    if mode == "version":
        out(f"{PROG} (zenfold) {version}\n")
        return 0
    if mode == "list":
        for name, (what, _) in GROUPS.items():
            out(f"{name:<10} {what}\n")
        return 0
    building = settings["add"] or settings["reverse"] or settings["except"] or settings["output"]
    if mode == "check":
        if building or settings["groups"]:
            raise UsageError("--check takes a FOLDER and -e only")
        chosen = settings["encoding"]
        return check(settings["check"], file_encoding(chosen) if chosen is not None else None, locale_encoding)
    unknown = [g for g in settings["groups"] if g not in GROUPS]
    if unknown:
        raise UsageError(f'unknown group "{unknown[0]}"; the groups are: {", ".join(GROUPS)}')
    if not settings["groups"] and not settings["add"]:
        raise UsageError("no GROUP; the groups are: " + ", ".join(GROUPS))
    if not settings["output"]:
        raise UsageError("no -o FOLDER to write the tables into")
    codecs_ = [file_encoding(settings["encoding"])] if settings["encoding"] is not None else list(SET_FOLDERS)
    table = build(settings["groups"], settings["add"], settings["reverse"], settings["except"])
    write_set(settings["output"], table, codecs_)
    return 0


def failure(e):
    """The exit status and the line on standard error for an exception."""
    if isinstance(e, (UsageError, Failure)):
        return 2, str(e)
    if isinstance(e, WriteError):
        return 1, str(e)
    if isinstance(e, OutputError):
        return 2, f"write error: {e}"
    if isinstance(e, OSError):  # one not foreseen elsewhere
        what = e.strerror or str(e)
        return 2, f"{os.fsdecode(e.filename)}: {what}" if e.filename is not None else what
    return 2, f"internal error: {type(e).__name__}: {e}"  # a fault of zenfold-tables, told in one line all the same


def run(version):
    """Runs the command and exits. Whatever goes wrong is one line on standard
    error, never a traceback: exit status 2, or 1 for files that could not be
    written. Standard output is flushed and closed before the exit, so that a
    write error there is met and told too."""
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader that stops early ends us, as it ends other commands
    if signal.getsignal(signal.SIGINT) is signal.SIG_DFL:  # as the script leaves it, unless it was ignored
        signal.signal(signal.SIGINT, signal.default_int_handler)  # so that files half written are removed
    try:
        error = None
        try:
            for stream in (sys.stdout, sys.stderr):
                if stream is not None:
                    stream.reconfigure(encoding=message_encoding(), errors="backslashreplace")
            status = main(sys.argv[1:], version)
        except Exception as e:
            error = e
            status, message = failure(e)
        if not isinstance(error, OutputError):
            try:
                finish_output()  # what was written before a failure is written too
            except OutputError as e:
                if error is None:
                    error = e
                    status, message = failure(e)
        if error is not None:
            say(message)
    except KeyboardInterrupt:
        # ended as an interrupted command ends, with nothing more said
        discard_output()
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGINT)
        status = 130
    discard_output()
    sys.exit(status)
