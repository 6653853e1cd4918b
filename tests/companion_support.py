"""What the tests of the table sets and of the companion commands share:
where things are, a plain environment, and running a command on a pipe."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, "tables")
ZENFOLD_TABLES_COMMAND = os.path.join(ROOT, "tools", "zenfold-tables")
CODECS = {"utf-8": "utf-8", "cp932": "cp932", "euc-jp": "euc_jp"}
# The command, words split at spaces, that runs programs of a cross build
# (qemu-user); none for a native build.
EMULATOR = os.environ.get("ZENFOLD_TEST_EMULATOR", "").split()
SETS = ["digit", "alpha", "symbol", "space", "sign", "ascii", "kana", "all", "wide", "widekana", "wideall", "hira2kata",
        "kata2hira"]


def program(path, *args):
    """The command line that starts a built executable: the one place where
    the tests put anything in front of it (a cross build's emulator)."""
    return [*EMULATOR, path, *args]


def plain_env(**variables):
    """The environment of the test run less every variable that chooses an
    encoding, a table root or line ends, plus the ones given."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE") and not k.startswith(("LC_", "ZENFOLD_"))}
    env.update(variables)
    return env


def run_on_pipe(command, data=b"", env=None, cwd=None, stdout=subprocess.PIPE):
    """Runs command with data waiting on a pipe as its standard input.
    Returns the finished process and the bytes it left unread."""
    read_end, write_end = os.pipe()
    os.write(write_end, data)
    os.close(write_end)
    try:
        done = subprocess.run(command, stdin=read_end, stdout=stdout, stderr=subprocess.PIPE, env=env, cwd=cwd)
        os.set_blocking(read_end, False)
        try:
            left = os.read(read_end, len(data) + 1) if data else b""
        except BlockingIOError:
            left = b""
    finally:
        os.close(read_end)
    return done, left


def zenfold_tables(args, env=None, cwd=None):
    """Runs zenfold-tables with the interpreter running the tests."""
    return subprocess.run([sys.executable, ZENFOLD_TABLES_COMMAND, *args], capture_output=True,
                          env=env or plain_env(), cwd=cwd)


def convert(zenfold, folder, encoding, text):
    """Text run through zenfold with folder's tables, three lines of each
    read, line ends kept."""
    env = plain_env(ZENFOLD_ENCODING=encoding, ZENFOLD_LINE_ENDS="keep", ZENFOLD_TABLE_LINES="3")
    codec = CODECS.get(encoding, encoding)
    done = subprocess.run(program(zenfold), cwd=folder, input=text.encode(codec), capture_output=True, env=env, check=True)
    return done.stdout.decode(codec)


class InFolder(unittest.TestCase):
    """A test with a temporary folder of its own, self.dir, removed after it."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name, data=None):
        """The path of name in the folder, written with data when given."""
        path = os.path.join(self.dir, name)
        if data is not None:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        return path
