#!/usr/bin/env python3
"""The Python module's speed on Python's own strings, beside str.translate
and unicodedata.normalize, printed as bench/run.sh prints its figures.

    python3 bench/python_speed.py [FOLDER]

FOLDER holds the package zenfold to measure (build-bench/python, as
bench/run.sh builds it); without it, the one Python imports (the installed
python3-zenfold). The text is the Japanese manual pages (Debian's
manpages-ja) as one str. Times are the best of runs taken in turn; the
figures that matter are the ratios.

Each call's result is new, on pages fresh from the system as a program's
first result of that size would be: glibc's malloc gives a large block
(above its mmap threshold, 128 KiB at the start) pages of its own and
hands them back when it is freed, but raises the threshold to the size
of the block freed, so that from the second call on a 15 MB result would
take the last one's pages, already faulted in. The threshold is fixed
here at its first value (mallopt), for every call alike, and the page
faults a call takes are printed beside its time."""
import ctypes
import ctypes.util
import gzip
import os
import resource
import sys
import time
import timeit
import tracemalloc
import unicodedata

if len(sys.argv) > 1:
    sys.path.insert(0, os.path.abspath(sys.argv[1]))
import zenfold  # noqa: E402 - from the folder given

MANUAL_PAGES = "/usr/share/man/ja"
WIDTH_GROUPS = ["digit", "alpha", "symbol", "space", "sign", "kana"]  # zen_to_han's, flags all on


def report(label, value, target):
    print(f"{label:<66} {value:>10}   target {target}")


def manual_pages():
    paths = sorted(os.path.join(d, n) for d, _, names in os.walk(MANUAL_PAGES) for n in names if n.endswith(".gz"))
    if not paths:
        sys.exit(f"no manual pages in {MANUAL_PAGES}: apt-get install manpages-ja")
    data = b"".join(gzip.open(p).read() for p in paths)
    return data.decode("utf-8").replace("\x1a", "")


def fresh_pages():
    """Large blocks on pages of their own, given back when freed, at every
    call (glibc's M_MMAP_THRESHOLD fixed at its first value). Returns
    whether it could: not on another C library."""
    name = ctypes.util.find_library("c")
    libc = ctypes.CDLL(name) if name else None
    mallopt = getattr(libc, "mallopt", None)
    # M_MMAP_THRESHOLD and M_TRIM_THRESHOLD, before any large block is freed.
    return bool(mallopt and os.confstr("CS_GNU_LIBC_VERSION") and mallopt(-3, 128 * 1024) and mallopt(-1, 128 * 1024))


def faults():
    return resource.getrusage(resource.RUSAGE_SELF).ru_minflt


def best(runs, **calls):
    """Each call's least seconds over runs, the calls taken in turn, each
    result dropped before the next call; and its page faults a call, the
    least too."""
    times = {name: [] for name in calls}
    faulted = {name: [] for name in calls}
    for _ in range(runs):
        for name, call in calls.items():
            before = faults()
            start = time.perf_counter()
            result = call()
            times[name].append(time.perf_counter() - start)
            faulted[name].append(faults() - before)
            del result
    return {name: min(t) for name, t in times.items()}, {name: min(f) for name, f in faulted.items()}


def per_call(call, text, number=200000):
    """Microseconds a call takes, best of five rounds."""
    return min(timeit.repeat(lambda: call(text), number=number, repeat=5)) / number * 1e6


def extra_memory(call, text):
    """Bytes allocated at the peak of a call beyond its result."""
    tracemalloc.start()
    tracemalloc.reset_peak()
    before, _ = tracemalloc.get_traced_memory()
    result = call(text)
    after, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    del result
    return peak - before - (after - before)


def resident_mib():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2**20


def ignore_cost(short, values):
    """Microseconds a call with a new ignore string takes beyond one without,
    best of five rounds over the same loop."""
    def plain():
        for _ in values:
            zenfold.zen_to_han(short)

    def ignoring():
        for value in values:
            zenfold.zen_to_han(short, ignore=value)

    spent = {f: min(timeit.repeat(f, number=1, repeat=5)) for f in (plain, ignoring)}
    return (spent[ignoring] - spent[plain]) / len(values) * 1e6


def main():
    fresh = fresh_pages()
    text = manual_pages()
    half = zenfold.zen_to_han(text)
    width_set = zenfold.Set(WIDTH_GROUPS)
    to_half = {ord(k): v for k, v in width_set.entries.items()}  # one character to one or two: all of it
    back = zenfold.Set(WIDTH_GROUPS, reverse=True).entries
    to_full = {ord(k): v for k, v in back.items() if len(k) == 1}  # the one-to-one part: no joined pairs
    assert text.translate(to_half) == half, "str.translate's mapping is not zen_to_han's"
    assert zenfold.han_to_zen(half) == zenfold.convert(half, "wideall")

    print(f"zenfold {zenfold.__version__} from {os.path.dirname(zenfold.__file__)}")
    top = ord(max(text))
    width = 4 if top > 0xFFFF else 2 if top > 0xFF else 1
    print(f"text: {len(text.encode())} bytes of manual pages in UTF-8, {len(text)} characters of {width} bytes in the str")
    if not fresh:
        print("(no mallopt: a result may take the last one's pages, already faulted in)")
    t, f = best(9, zen_to_han=lambda: zenfold.zen_to_han(text), translate=lambda: text.translate(to_half),
                nfkc=lambda: unicodedata.normalize("NFKC", text),
                round_trip=lambda: zenfold.convert(text.encode(), encoding="utf-8").decode())
    report("zen_to_han of the pages (ms)", f"{t['zen_to_han'] * 1e3:.1f}", "")
    report("  its page faults a call (str.translate's)", f"{f['zen_to_han']} ({f['translate']})", "")
    report("str.translate with the same mapping over zen_to_han", f"{t['translate'] / t['zen_to_han']:.1f}", ">= 30")
    report('unicodedata.normalize("NFKC") over zen_to_han', f"{t['nfkc'] / t['zen_to_han']:.1f}", ">= 10")
    report("by way of UTF-8 (encode, convert the bytes, decode) over zen_to_han",
           f"{t['round_trip'] / t['zen_to_han']:.1f}", "")
    t, f = best(9, han_to_zen=lambda: zenfold.han_to_zen(half), translate=lambda: half.translate(to_full))
    report("han_to_zen of the pages made half-width (ms)", f"{t['han_to_zen'] * 1e3:.1f}", "")
    report("  its page faults a call (str.translate's)", f"{f['han_to_zen']} ({f['translate']})", "")
    report("str.translate of its one-to-one part over han_to_zen", f"{t['translate'] / t['han_to_zen']:.1f}", ">= 30")

    short = "ＡＢＣ１２３　データベースｶﾀｶﾅですね"
    assert len(short) == 20
    for name, call in (("zen_to_han", zenfold.zen_to_han), ("han_to_zen", zenfold.han_to_zen),
                       ("convert, set \"all\"", zenfold.convert), ("str.translate", lambda s: s.translate(to_half))):
        call(short)
        report(f"{name}, a 20-character str, per call (µs)", f"{per_call(call, short):.3f}",
               "< 1" if name.startswith(("zen", "han")) else "")
    # The result is written into the library's room for it (the text's
    # length and its units that may grow) and then cut: the room's slack.
    beyond = extra_memory(zenfold.zen_to_han, text)
    report("zen_to_han of the pages: memory beyond the result at its peak (bytes)",
           f"{beyond} ({beyond / sys.getsizeof(half):.1%} of it)", "small")

    # ignore=: a new string each call, naming characters that are not in the
    # text, then ones that are (the text cut at each).
    count = 100_000
    absent = [chr(0x4E00 + i % 20000) + str(i) for i in range(count)]
    present = ["ーｶ" + str(i) for i in range(count)]
    report("zen_to_han, a new ignore= each call, none in the str: µs more a call",
           f"{ignore_cost(short, absent):.3f}", "a few")
    report("zen_to_han, a new ignore= each call, cutting the str in 3: µs more",
           f"{ignore_cost(short, present):.3f}", "a few")
    before = resident_mib()
    for value in absent[:10_000] + present[:10_000]:
        zenfold.zen_to_han(short, ignore=value)
        zenfold.han_to_zen(short, ignore=value)
    report("resident memory after 20,000 distinct ignore= strings (MiB more)", f"{resident_mib() - before:.1f}",
           "flat")


if __name__ == "__main__":
    main()
