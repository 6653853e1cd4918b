#!/usr/bin/env python3
"""Converts every file of a folder tree by a zenfold table set on a Dask
cluster: each worker imports zenfold and converts its share of the files.

    python3 dask_convert.py [options] FOLDER

Each file is read in its own encoding (UTF-8, Shift_JIS or EUC-JP, told
from its bytes as zenfold-with -e auto tells it; or the one -e names) and
rewritten in place the way zenfold-with -i rewrites it: the new text goes
to a temporary file beside it, which is renamed over it, with the file's
permissions; files that would not change are not touched, and a file whose
encoding cannot be told is named and left as it was (exit status 1). With
-o OUTPUT the results go into a tree of the same shape under OUTPUT and the
sources stay as they are.

With --lines, the files (in the encoding -e names, UTF-8 by default) are a
Dask bag of lines instead, each line converted as a str, written as numbered
UTF-8 part files into OUTPUT: the shape of a text-cleaning stage.

Without --scheduler a LocalCluster of two worker processes is started here.
On a real cluster, give the scheduler's address (tcp://HOST:8786); every
worker needs zenfold installed (the Debian package python3-zenfold) and the
files at the same path (a shared file system).

Needs Debian's python3-distributed."""
import argparse
import contextlib
import os
import sys
import tempfile
import time

import dask.bag
from distributed import Client, LocalCluster


def convert_file(source, target, set_name, encoding):
    """Converts one file; returns what became of it: "converted",
    "unchanged" or a message for a file left as it was."""
    import zenfold
    with open(source, "rb") as f:
        data = f.read()
    try:
        result = zenfold.convert(data, set_name, encoding=encoding)
    except ValueError as e:
        return f"{source}: {e}"
    if result == data and target == source:
        return "unchanged"
    write_replacing(target, result, os.stat(source).st_mode & 0o7777)
    return "converted" if result != data else "unchanged"


def write_replacing(path, data, mode):
    """Writes data to a temporary file beside path, flushed to disk, and
    renames it over path: the file is at every moment old or new, whole."""
    folder, name = os.path.split(os.path.realpath(path))
    os.makedirs(folder, exist_ok=True)
    fd, temporary = tempfile.mkstemp(prefix=f".{name}.", dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temporary, mode)
        os.replace(temporary, os.path.join(folder, name))
    except BaseException:
        os.unlink(temporary)
        raise


def convert_batch(pairs, set_name, encoding):
    """One task: a batch of (source, target) files. Returns what became of each."""
    return [convert_file(source, target, set_name, encoding) for source, target in pairs]


def files_of(folder):
    """The regular files under folder, by path relative to it, sorted."""
    found = []
    for top, folders, names in os.walk(folder):
        folders.sort()
        found += [os.path.relpath(os.path.join(top, n), folder) for n in sorted(names)
                  if os.path.isfile(os.path.join(top, n))]
    return found


def batches(folder, names, output, most_bytes):
    """The files in batches of about most_bytes each, one task each: a task
    costs the scheduler about a millisecond, a small file far less to convert."""
    batch, size = [], 0
    for name in names:
        source = os.path.join(folder, name)
        batch.append((source, os.path.join(output, name) if output else source))
        size += os.path.getsize(source)
        if size >= most_bytes:
            yield batch
            batch, size = [], 0
    if batch:
        yield batch


def convert_tree(client, folder, output, set_name, encoding, most_bytes):
    """Converts the tree on the cluster; returns (counts, messages)."""
    names = files_of(folder)
    futures = client.map(convert_batch, list(batches(folder, names, output, most_bytes)), set_name=set_name,
                         encoding=encoding, pure=False)
    counts, messages = {"converted": 0, "unchanged": 0}, []
    for outcomes in client.gather(futures):
        for outcome in outcomes:
            if outcome in counts:
                counts[outcome] += 1
            else:
                messages.append(outcome)
    return counts, messages


def convert_lines(bag, set_name="all"):
    """A bag of str lines converted by a set, a bag of str lines."""
    def convert(line):
        import zenfold
        return zenfold.convert(line, set_name)
    return bag.map(convert)


def convert_tree_as_lines(folder, output, set_name, encoding):
    """The tree's files as a bag of lines, converted into OUTPUT's part files."""
    paths = [os.path.join(folder, name) for name in files_of(folder)]
    lines = dask.bag.read_text(paths, encoding=encoding).map(lambda line: line[:-1] if line.endswith("\n") else line)
    os.makedirs(output, exist_ok=True)
    convert_lines(lines, set_name).to_textfiles(os.path.join(output, "part-*.txt"), encoding="utf-8",
                                               last_endline=True)


def check_workers(client):
    """Every worker must import zenfold; a worker without it is named."""
    def version():
        import zenfold
        return zenfold.__version__
    try:
        return client.run(version)
    except ImportError as e:
        sys.exit(f"dask_convert: a worker cannot import zenfold ({e}); install python3-zenfold on every worker")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the tree of files to convert")
    parser.add_argument("-s", "--set", default="all", help="the table set (default: all)")
    parser.add_argument("-e", "--encoding", default=None,
                        help="the encoding of every file (default: auto, each file's own; --lines: utf-8)")
    parser.add_argument("-o", "--output", help="the tree to write the results into, instead of in place")
    parser.add_argument("--lines", action="store_true", help="convert the files as a bag of lines into OUTPUT")
    parser.add_argument("--scheduler", help="the scheduler's address (default: a LocalCluster started here)")
    parser.add_argument("--workers", type=int, default=2, help="the LocalCluster's worker processes (default: 2)")
    parser.add_argument("--batch", type=float, default=4, help="MiB of files for each task (default: 4)")
    args = parser.parse_args()
    if args.lines and not args.output:
        parser.error("--lines writes part files: name their folder with -o")

    with contextlib.ExitStack() as stack:
        if args.scheduler:
            client = stack.enter_context(Client(args.scheduler))
        else:
            cluster = stack.enter_context(LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                                                       dashboard_address=None))
            client = stack.enter_context(Client(cluster))
        versions = check_workers(client)
        start = time.perf_counter()
        if args.lines:
            convert_tree_as_lines(args.folder, args.output, args.set, args.encoding or "utf-8")
            print(f"{args.folder} as lines into {args.output}")
            return 0
        counts, messages = convert_tree(client, args.folder, args.output, args.set, args.encoding or "auto",
                                        int(args.batch * (1 << 20)))
        seconds = time.perf_counter() - start
    for message in messages:
        print(f"dask_convert: {message}; left as it was", file=sys.stderr)
    print(f"{counts['converted']} converted, {counts['unchanged']} unchanged, {len(messages)} left as they were, "
          f"on {len(versions)} workers in {seconds:.2f} s")
    return 1 if messages else 0


if __name__ == "__main__":
    sys.exit(main())
