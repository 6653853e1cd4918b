#!/usr/bin/env python3
"""Converts every file of a folder tree by a zenfold table set on a Dask
cluster: each worker imports zenfold and converts its share of the files.

    python3 dask_convert.py [options] FOLDER

Each file is read in its own encoding (UTF-8, Shift_JIS or EUC-JP, told
from its bytes by zenfold.guess, as zenfold-with -e auto tells it; or the
one -e names) and rewritten in place the way zenfold-with -i rewrites it:
the new text goes to a temporary file beside it, which is renamed over it,
with the file's permissions; files that would not change are not touched.
A file whose encoding cannot be told, or for whose encoding the set has no
tables, is named as zenfold-with names it and left as it was (exit status
1). With -o OUTPUT the results go into a tree of the same shape under
OUTPUT and the sources stay as they are; a file that is not converted is
copied there unchanged, and named all the same. With -t ENCODING each
file is written in ENCODING (utf-8-bom: UTF-8 with a byte order mark
first), as zenfold-with -t writes it: a file with bytes that are no text in
its encoding, or with a character ENCODING cannot hold, is named with where
and left as it was.

With --lines, the files are a Dask bag of lines instead, each line
converted as a str, written as numbered UTF-8 part files into OUTPUT
(part-0.txt, part-1.txt, ...: the shape of a text-cleaning stage). Each
file is read in its own encoding as above, and every line keeps its end as
it was (CR LF, LF, or none after a file's last line), so that the part
files in their order hold the files' converted text, byte for byte in
UTF-8. A file whose encoding cannot be told is named and passed over (exit
status 1). The part files are written into a temporary folder in OUTPUT
and moved into OUTPUT once all are written; when a task fails, none is.

Without --scheduler a LocalCluster of two worker processes is started here.
On a real cluster, give the scheduler's address (tcp://HOST:8786); every
worker needs zenfold installed (the Debian package python3-zenfold) and the
files at the same path (a shared file system).

Needs Debian's python3-distributed."""
import argparse
import codecs
import contextlib
import os
import shutil
import sys
import tempfile
import time

import dask
import dask.bag
from distributed import Client, LocalCluster, wait

UNTOLD = "cannot tell its encoding (UTF-8, Shift_JIS or EUC-JP); name it with -e"


def read_file(source, encoding):
    """A file's bytes and the encoding to read them in: the one named, or
    for "auto" the one zenfold.guess tells (None when it cannot)."""
    import zenfold
    with open(source, "rb") as f:
        data = f.read()
    return data, zenfold.guess(data) if encoding == "auto" else encoding


def convert_file(source, target, set_name, encoding, to=None):
    """Converts one file; returns what became of it: "converted",
    "unchanged" or a message naming a file that is not converted (with a
    target of its own, copied there as it is)."""
    import zenfold
    data, encoding = read_file(source, encoding)
    try:
        if encoding is None:
            raise ValueError(UNTOLD)
        result = zenfold.convert(data, set_name, encoding=encoding, to=to)
    except UnicodeDecodeError as e:
        return not_converted(source, target, data, f"byte {e.start}: invalid {encoding}")
    except UnicodeEncodeError as e:
        return not_converted(source, target, data, e.reason.replace(" has no code in ", " cannot be written in "))
    except ValueError as e:
        if target != source:
            write_replacing(target, data, os.stat(source).st_mode & 0o7777)
        return f"{source}: {e}"
    if result == data and target == source:
        return "unchanged"
    write_replacing(target, result, os.stat(source).st_mode & 0o7777)
    return "converted" if result != data else "unchanged"


def not_converted(source, target, data, message):
    """A file left as it was (copied as it is where it has a target of its
    own), named with why."""
    if target != source:
        write_replacing(target, data, os.stat(source).st_mode & 0o7777)
    return f"{source}: {message}"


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


def convert_batch(pairs, set_name, encoding, to=None):
    """One task: a batch of (source, target) files. Returns what became of each."""
    return [convert_file(source, target, set_name, encoding, to) for source, target in pairs]


def files_of(folder):
    """The regular files under folder, by path relative to it, sorted."""
    found = []
    for top, folders, names in os.walk(folder):
        folders.sort()
        found += [os.path.relpath(os.path.join(top, n), folder) for n in sorted(names)
                  if os.path.isfile(os.path.join(top, n))]
    return found


def batches(paths, most_bytes):
    """The files in batches of about most_bytes each, one task each: a task
    costs the scheduler about a millisecond, a small file far less to convert."""
    batch, size = [], 0
    for path in paths:
        batch.append(path)
        size += os.path.getsize(path)
        if size >= most_bytes:
            yield batch
            batch, size = [], 0
    if batch:
        yield batch


def convert_tree(client, folder, output, set_name, encoding, most_bytes, to=None):
    """Converts the tree on the cluster; returns (counts, messages)."""
    names = files_of(folder)
    sources = [os.path.join(folder, name) for name in names]
    target_of = {s: os.path.join(output, name) if output else s for s, name in zip(sources, names)}
    work = [[(source, target_of[source]) for source in batch] for batch in batches(sources, most_bytes)]
    futures = client.map(convert_batch, work, set_name=set_name, encoding=encoding, to=to, pure=False)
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


def lines_of(text):
    """The lines of a text, each with its line end as it was: LF, CR LF,
    or none after a last line that has none."""
    lines = text.split("\n")
    last = lines.pop()
    return [line + "\n" for line in lines] + ([last] if last else [])


def texts_of(paths, encoding):
    """One task: a batch of files as (path, text), the text None for a file
    whose encoding cannot be told. Bytes that are not text in the encoding
    are kept as surrogates (surrogateescape), and written back as they were."""
    texts = []
    for path in paths:
        data, read_in = read_file(path, encoding)
        texts.append((path, None if read_in is None else data.decode(codec_of(read_in), "surrogateescape")))
    return texts


def codec_of(encoding):
    """The Python codec for an encoding zenfold names: Shift_JIS is cp932 to
    zenfold (Python's shift_jis lacks its NEC and IBM characters)."""
    return "cp932" if encoding.lower().replace("-", "").replace("_", "") in ("sjis", "shiftjis") else encoding


def write_part(lines, path):
    """One part file: the lines in UTF-8 as they are, nothing added."""
    with open(path, "x", encoding="utf-8", errors="surrogateescape", newline="") as f:
        f.writelines(lines)
    return path


def convert_tree_as_lines(client, folder, output, set_name, encoding, most_bytes):
    """The tree's files as a bag of lines, converted into OUTPUT's part
    files; returns the messages naming the files passed over. When a task
    fails, every task is let finish, the part files are removed and its
    error is raised."""
    paths = [os.path.join(folder, name) for name in files_of(folder)]
    texts = dask.bag.from_delayed([dask.delayed(texts_of, pure=False)(batch, encoding)
                                   for batch in batches(paths, most_bytes)])
    lines = texts.map_partitions(lambda told: [line for _, text in told if text is not None
                                               for line in lines_of(text)])
    untold = texts.map_partitions(lambda told: [f"{path}: {UNTOLD}" for path, text in told if text is None])
    os.makedirs(output, exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".dask_convert.", dir=output)
    try:
        parts = [dask.delayed(write_part)(part, os.path.join(staging, f"part-{i}.txt"))
                 for i, part in enumerate(convert_lines(lines, set_name).to_delayed())]
        futures = client.compute(parts + untold.to_delayed())
        wait(futures)
        for future in futures:
            if future.status == "error":
                raise future.exception()
        for part in client.gather(futures[:len(parts)]):
            os.replace(part, os.path.join(output, os.path.basename(part)))
        return [message for messages in client.gather(futures[len(parts):]) for message in messages]
    finally:
        shutil.rmtree(staging)


def check_workers(client):
    """Every worker must import zenfold; a worker without it is named."""
    def version():
        import zenfold
        return zenfold.__version__
    try:
        return client.run(version)
    except ImportError as e:
        sys.exit(f"dask_convert: a worker cannot import zenfold ({e}); install python3-zenfold on every worker")


def options():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the tree of files to convert")
    parser.add_argument("-s", "--set", default="all", help="the table set (default: all)")
    parser.add_argument("-e", "--encoding", default="auto",
                        help="the encoding of every file (default: auto, each file's own)")
    parser.add_argument("-t", "--to", help="the encoding to write every file in (default: each file's own)")
    parser.add_argument("-o", "--output", help="the tree to write the results into, instead of in place")
    parser.add_argument("--lines", action="store_true", help="convert the files as a bag of lines into OUTPUT")
    parser.add_argument("--scheduler", help="the scheduler's address (default: a LocalCluster started here)")
    parser.add_argument("--workers", type=int, default=2, help="the LocalCluster's worker processes (default: 2)")
    parser.add_argument("--batch", type=float, default=4, help="MiB of files for each task (default: 4)")
    args = parser.parse_args()
    if args.lines and not args.output:
        parser.error("--lines writes part files: name their folder with -o")
    if args.lines and args.to:
        parser.error("--lines writes UTF-8 part files: -t is for files")
    if args.lines and args.encoding != "auto":
        try:
            codecs.lookup(codec_of(args.encoding))
        except LookupError:
            parser.error(f'unknown encoding "{args.encoding}"')
    return args


def main():
    args = options()
    most_bytes = int(args.batch * (1 << 20))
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
            try:
                messages = convert_tree_as_lines(client, args.folder, args.output, args.set, args.encoding,
                                                 most_bytes)
            except (OSError, ValueError) as e:
                print(f"dask_convert: {e}; no part files written", file=sys.stderr)
                return 1
        else:
            counts, messages = convert_tree(client, args.folder, args.output, args.set, args.encoding, most_bytes,
                                            args.to)
        seconds = time.perf_counter() - start
    for message in messages:
        print(f"dask_convert: {message}", file=sys.stderr)
    if args.lines:
        print(f"{args.folder} as lines into {args.output}, {len(messages)} files passed over, "
              f"on {len(versions)} workers in {seconds:.2f} s")
    else:
        print(f"{counts['converted']} converted, {counts['unchanged']} unchanged, {len(messages)} "
              f"{'copied as they were' if args.output else 'left as they were'}, "
              f"on {len(versions)} workers in {seconds:.2f} s")
    return 1 if messages else 0


if __name__ == "__main__":
    sys.exit(main())
