#!/usr/bin/env python3
"""zenfold-with's command line as the GNU tools take theirs: options
anywhere, "--", POSIXLY_CORRECT; -i SUFFIX and its backups; -i on files
that need no temporary file; messages that name the folder at fault; write
errors of --list, --help and --version.

    tests/zenfold_with_options_test.py PATH_TO_ZENFOLD PATH_TO_ZENFOLD_WITH BUILD_FOLDER [PATH_TO_CMAKE]
"""
import os
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

from companion_support import plain_env, program, run_on_pipe

ZENFOLD_WITH = None
CHANGING, CHANGED = "ＡＢ　ガ\n".encode(), "AB ｶﾞ\n".encode()  # by the set all
PLAIN = b"plain text\n"
# A time long past, to the nanosecond, and an access time older still.
MTIME_NS, ATIME_NS = 1_000_000_000_123_456_789, 900_000_000_987_654_321


def zenfold_with(args, data=b"", cwd=None, stdout=subprocess.PIPE, **variables):
    done, _ = run_on_pipe(program(ZENFOLD_WITH, *args), data, env=plain_env(**variables), cwd=cwd, stdout=stdout)
    return done


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    os.utime(path, ns=(ATIME_NS, MTIME_NS))
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def listing(folder):
    return sorted(os.listdir(folder))


class Folder(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = os.path.realpath(tmp.name)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def assertUntouched(self, path, data, before):
        after = os.stat(path)
        self.assertEqual((read(path), after.st_ino, after.st_mtime_ns), (data, before.st_ino, before.st_mtime_ns))


class OptionsAnywhere(Folder):
    def test_options_among_operands(self):
        write(self.path("f"), CHANGING)
        write(self.path("-x"), CHANGING)
        write(self.path("-i"), CHANGING)
        # (arguments, environment, standard input) -> status, standard output, standard error
        cases = [
            (["all", "f", "-e", "utf-8"], {}, b"", (0, CHANGED, "")),
            (["-e", "sjis", "all", "-", "-k"], {}, CHANGING.decode().encode("cp932"),
             (0, CHANGED.decode().encode("cp932"), "")),
            (["all", "-", "f", "--encoding=utf-8", "-c"], {}, b"x",
             (0, b"x\r\n\r\n" + CHANGED[:-1] + b"\r\n\r\n\r\n", "")),
            (["-e", "utf-8", "all", "--", "-x", "-i"], {}, b"", (0, CHANGED * 2, "")),
            (["--", "all", "-x"], {"ZENFOLD_ENCODING": "utf-8"}, b"", (0, CHANGED, "")),
            (["-e", "utf-8", "all", "f", "-i"], {"POSIXLY_CORRECT": "1"}, b"", (0, CHANGED * 2, "")),
            (["-e", "utf-8", "all", "f", "-q"], {"POSIXLY_CORRECT": ""}, b"",
             (1, CHANGED, "zenfold-with: -q: No such file or directory\n")),
            (["-e", "utf-8", "all", "f", "--", "-x"], {"POSIXLY_CORRECT": "1"}, b"",
             (1, CHANGED * 2, "zenfold-with: --: No such file or directory\n")),
            (["-e", "utf-8", "all", "f", "-q"], {}, b"",
             (2, b"", "zenfold-with: unknown option -q; usage: zenfold-with [OPTION]... SET [FILE]...\n")),
            (["all", "f", "-e"], {}, b"",
             (2, b"", "zenfold-with: -e needs an ENCODING; usage: zenfold-with [OPTION]... SET [FILE]...\n")),
            (["-e", "utf-8", "all", "f", "-i", "-"], {}, b"",
             (2, b"", "zenfold-with: -i cannot rewrite standard input (-); usage: zenfold-with [OPTION]... SET "
                      "[FILE]...\n")),
        ]
        for args, variables, data, expected in cases:
            with self.subTest(args=args, **variables):
                done = zenfold_with(args, data, cwd=self.dir, **variables)
                self.assertEqual((done.returncode, done.stdout, done.stderr.decode()), expected)
        # none of them rewrote a file: "-i" came after the operands only as a FILE
        for name in ("f", "-x", "-i"):
            self.assertEqual(read(self.path(name)), CHANGING)

    def test_in_place_after_the_operands(self):
        f = write(self.path("f"), CHANGING)
        done = zenfold_with(["all", f, "-i", "-e", "utf-8"])
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        self.assertEqual(read(f), CHANGED)

    def test_help_list_and_version_anywhere(self):
        for args in (["all", "f", "--help"], ["-e", "utf-8", "all", "--version", "f"], ["all", "--list"]):
            with self.subTest(args=args):
                done = zenfold_with(args, cwd=self.dir)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertNotEqual(done.stdout, b"")

    def test_suffix_only_attached(self):
        # "-i .bak" is -i and a FILE .bak, as in sed
        f, bak = write(self.path("f"), CHANGING), write(self.path(".bak"), CHANGING)
        done = zenfold_with(["-e", "utf-8", "all", "-i", ".bak", "f"], cwd=self.dir)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual((read(f), read(bak), listing(self.dir)), (CHANGED, CHANGED, [".bak", "f"]))


class Backups(Folder):
    def test_suffixes(self):
        os.mkdir(self.path("bak"))
        # option -> the backup of "f", from the folder
        cases = [("-i.bak", "f.bak"), ("--in-place=~", "f~"), ("-i" + "old_*", "old_f"),
                 ("-i" + "bak/*", os.path.join("bak", "f")), ("--in-place=bak/*.*", os.path.join("bak", "f.f")),
                 ("-ki.orig", "f.orig")]
        for option, backup in cases:
            with self.subTest(option=option):
                f = write(self.path("f"), CHANGING, 0o640)
                same = write(self.path("same"), PLAIN)
                before = os.stat(same)
                done = zenfold_with([option, "-e", "utf-8", "all", f, same])
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
                self.assertEqual(read(f), CHANGED)
                kept = os.stat(self.path(backup))
                self.assertEqual((read(self.path(backup)), stat.S_IMODE(kept.st_mode), kept.st_mtime_ns,
                                  kept.st_atime_ns), (CHANGING, 0o640, MTIME_NS, ATIME_NS))
                self.assertUntouched(same, PLAIN, before)
                os.remove(self.path(backup))
                self.assertEqual(listing(self.dir), ["bak", "f", "same"])  # no backup of same, no temporary file
                self.assertEqual(listing(self.path("bak")), [])

    def test_empty_suffix_keeps_no_backup(self):
        f = write(self.path("f"), CHANGING)
        for option in ("--in-place=", "-i"):
            with self.subTest(option=option):
                write(f, CHANGING)
                self.assertEqual(zenfold_with([option, "-e", "utf-8", "all", f]).returncode, 0)
                self.assertEqual((read(f), listing(self.dir)), (CHANGED, ["f"]))

    def test_an_older_backup_is_replaced(self):
        f = write(self.path("f"), CHANGING)
        write(self.path("f.bak"), b"an older backup")
        self.assertEqual(zenfold_with(["-i.bak", "-e", "utf-8", "all", f]).returncode, 0)
        self.assertEqual((read(f), read(self.path("f.bak"))), (CHANGED, CHANGING))
        # run again: the file does not change, and its backup stays as it is
        self.assertEqual(zenfold_with(["-i.bak", "-e", "utf-8", "all", f]).returncode, 0)
        self.assertEqual((read(f), read(self.path("f.bak"))), (CHANGED, CHANGING))

    def test_symbolic_link_backs_up_its_target(self):
        os.mkdir(self.path("real"))
        target = write(self.path("real", "t"), CHANGING)
        os.symlink(target, self.path("link"))
        self.assertEqual(zenfold_with(["-i.bak", "-e", "utf-8", "all", self.path("link")]).returncode, 0)
        self.assertEqual((read(target), read(self.path("real", "t.bak"))), (CHANGED, CHANGING))
        self.assertTrue(os.path.islink(self.path("link")))
        self.assertEqual(listing(self.dir), ["link", "real"])

    def test_backup_that_cannot_be_made_leaves_the_file(self):
        f = write(self.path("f"), CHANGING)
        g = write(self.path("g"), CHANGING)
        done = zenfold_with(["-i" + "nowhere/*", "-e", "utf-8", "all", f, g])
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode().splitlines(),
                         [f"zenfold-with: {self.path('nowhere', name)}: cannot make the backup of {self.path(name)}: "
                          "No such file or directory" for name in ("f", "g")])
        self.assertEqual((read(f), read(g), listing(self.dir)), (CHANGING, CHANGING, ["f", "g"]))

    def test_backup_on_another_file_system_is_a_copy(self):
        # a hard link cannot cross file systems: the backup is copied
        shm = "/dev/shm"
        if not os.path.isdir(shm) or os.stat(shm).st_dev == os.stat(self.dir).st_dev:
            self.skipTest("no /dev/shm on a file system of its own")
        with tempfile.TemporaryDirectory(dir=shm) as other:
            os.symlink(other, self.path("bak"))
            f = write(self.path("f"), CHANGING, 0o604)
            owner = (1234, 5678) if os.geteuid() == 0 else (os.getuid(), os.getgid())
            os.chown(f, *owner)
            done = zenfold_with(["-i" + "bak/*", "-e", "utf-8", "all", f])
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            kept = os.stat(os.path.join(other, "f"))
            self.assertEqual((read(os.path.join(other, "f")), stat.S_IMODE(kept.st_mode), kept.st_mtime_ns,
                              kept.st_atime_ns, (kept.st_uid, kept.st_gid)),
                             (CHANGING, 0o604, MTIME_NS, ATIME_NS, owner))
            self.assertEqual((read(f), listing(other)), (CHANGED, ["f"]))


def mount_namespace():
    """The command that runs a program in a mount namespace of its own where
    it may mount (as root, or as root of a user namespace), or None."""
    if mount_namespace.prefix is None:
        mount_namespace.prefix = []
        tries = [["unshare", "-m"], ["unshare", "-rm"]] if os.geteuid() == 0 else [["unshare", "-rm"]]
        with tempfile.TemporaryDirectory() as tmp:
            for prefix in tries:
                try:
                    made = subprocess.run([*prefix, "mount", "-t", "tmpfs", "tmpfs", tmp], capture_output=True)
                except FileNotFoundError:
                    break
                if made.returncode == 0:
                    mount_namespace.prefix = prefix
                    break
    return mount_namespace.prefix or None


mount_namespace.prefix = None


class NoTemporaryFile(Folder):
    """-i on a file whose text would not change needs no temporary file: it
    succeeds where none can be made or written, and touches nothing."""

    def run_mounted(self, setup, args, after=()):
        """Runs zenfold-with with args after the shell commands of setup, in
        a mount namespace of its own, then the commands of after; $D is the
        test's folder."""
        prefix = mount_namespace()
        if not prefix:
            self.skipTest("cannot mount here (no mount namespace from unshare, as root or in a user namespace)")
        script = ('D=$1; shift\n' + "".join(f"{line} || exit 97\n" for line in setup) + '"$@"; status=$?\n'
                  + "".join(f"{line} >/dev/null 2>&1\n" for line in after) + "exit $status\n")
        done = subprocess.run([*prefix, "sh", "-c", script, "sh", self.dir, *program(ZENFOLD_WITH, *args)],
                              capture_output=True, env=plain_env())
        if done.returncode == 97:
            self.skipTest("cannot make the mount: " + done.stderr.decode().strip())
        return done

    def test_read_only_file_system(self):
        folder = self.path("ro")
        os.mkdir(folder)
        same, changing = write(os.path.join(folder, "same"), PLAIN), write(os.path.join(folder, "changing"), CHANGING)
        before = os.stat(same)
        read_only = ['mount --bind "$D/ro" "$D/ro"', 'mount -o remount,bind,ro "$D/ro"']
        for option in ("-i", "-i.bak"):
            with self.subTest(option=option):
                done = self.run_mounted(read_only, [option, "-e", "utf-8", "all", same])
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
                done = self.run_mounted(read_only, [option, "-e", "utf-8", "all", changing, same])
                self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                 (1, b"", f"zenfold-with: {folder}: cannot create a temporary file for {changing}: "
                                          "Read-only file system\n"))
                self.assertUntouched(same, PLAIN, before)
                self.assertEqual((read(changing), listing(folder)), (CHANGING, ["changing", "same"]))

    def test_full_file_system(self):
        # more than one output buffer alike before the change, which the
        # failed write of the temporary file does not yet show
        alike = b"abc\n" * 40000
        for folder in ("files", "full", "after"):
            os.mkdir(self.path(folder))
        for name, data in (("same", alike), ("late", alike + CHANGING), ("small", CHANGING)):
            write(self.path("files", name), data)
        files = [self.path("full", name) for name in ("same", "late", "small")]
        done = self.run_mounted(['mount -t tmpfs -o size=512k tmpfs "$D/full"', 'cp -p "$D"/files/* "$D/full"',
                                 '{ head -c 1048576 /dev/zero >"$D/full/filler"; true; } 2>/dev/null',
                                 '! printf x >"$D/full/more" 2>/dev/null'],
                                ["-i", "-e", "utf-8", "all", *files],
                                after=['rm "$D/full/filler" "$D/full/more"', 'cp -p "$D"/full/* "$D/after"'])
        self.assertEqual((done.returncode, done.stderr.decode().splitlines()),
                         (1, [f"zenfold-with: {self.path('full', name)}: No space left on device"
                              for name in ("late", "small")]))
        for name in ("same", "late", "small"):
            kept = os.stat(self.path("after", name))
            self.assertEqual((read(self.path("after", name)), kept.st_mtime_ns),
                             (read(self.path("files", name)), MTIME_NS))
        self.assertEqual(listing(self.path("after")), ["late", "same", "small"])

    def test_file_size_limit(self):
        # the same without privileges: writing more than 64 KiB fails (EFBIG)
        same, late = write(self.path("same"), b"abc\n" * 40000), write(self.path("late"), b"abc\n" * 40000 + CHANGING)
        before = os.stat(same)

        def small_files_only():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))

        done = subprocess.run(program(ZENFOLD_WITH, "-i", "-e", "utf-8", "all", same, late), capture_output=True,
                              env=plain_env(), preexec_fn=small_files_only)
        self.assertEqual((done.returncode, done.stderr.decode()), (1, f"zenfold-with: {late}: File too large\n"))
        self.assertUntouched(same, b"abc\n" * 40000, before)
        self.assertEqual((read(late), listing(self.dir)), (b"abc\n" * 40000 + CHANGING, ["late", "same"]))

    @unittest.skipIf(os.geteuid() == 0, "a folder without write permission does not stop root")
    def test_folder_without_write_permission(self):
        same, changing = write(self.path("same"), PLAIN), write(self.path("changing"), CHANGING)
        os.chmod(self.dir, 0o555)
        self.addCleanup(os.chmod, self.dir, 0o755)
        self.assertEqual(zenfold_with(["-i", "-e", "utf-8", "all", same]).returncode, 0)
        done = zenfold_with(["-i", "-e", "utf-8", "all", changing])
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (1, f"zenfold-with: {self.dir}: cannot create a temporary file for {changing}: "
                             "Permission denied\n"))


class Messages(unittest.TestCase):
    def test_temporary_folder_of_check(self):
        with tempfile.TemporaryDirectory() as tmp:
            a_file = os.path.join(tmp, "file")
            write(a_file, b"")
            cases = [("/nonexistent", "/nonexistent", "No such file or directory"),
                     (a_file, a_file, "Not a directory")]
            for folder, named, why in cases:
                with self.subTest(TMPDIR=folder):
                    done = zenfold_with(["--check", "-e", "utf-8", "all"], b"x", TMPDIR=folder)
                    self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                     (2, b"", f"zenfold-with: {named}: cannot create a temporary file for standard "
                                              f"input: {why}\n"))
            # TMPDIR empty or unset: /tmp
            for variables in ({"TMPDIR": ""}, {}):
                done = zenfold_with(["--check", "-e", "utf-8", "all"], CHANGING, **variables)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (1, b"-\n", b""))

    def test_write_errors_of_list_help_and_version(self):
        for option in ("--list", "--help", "--version"):
            with self.subTest(option=option), open("/dev/full", "wb") as full:
                done = zenfold_with([option], stdout=full)
                self.assertEqual((done.returncode, done.stderr.decode()),
                                 (1, "zenfold-with: write error: No space left on device\n"))


if __name__ == "__main__":
    ZENFOLD_WITH = os.path.abspath(sys.argv[2])
    del sys.argv[1:]
    unittest.main(verbosity=2)
