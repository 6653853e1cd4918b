#!/usr/bin/env python3
"""Writes packaging/libzenfold1.symbols from a built libzenfold1 package.

    tools/make_symbols.py build/libzenfold1_VERSION_ARCH.deb

dpkg-gensymbols reads what the library exports, keeping the version of each
name the file already lists; a new name gets the package's version, and a
name that is gone is dropped (the soname must change then). C++ names are
written demangled, as (c++) entries, so that the file reads the same on
every architecture whose types mangle the same.
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SYMBOLS = os.path.join(HERE, "..", "packaging", "libzenfold1.symbols")


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], check=True, capture_output=True,
                          text=True).stdout.strip()


def generated(deb):
    """The symbols file as dpkg-gensymbols writes it, C++ names mangled."""
    with tempfile.TemporaryDirectory() as work:
        package = os.path.join(work, "package")
        subprocess.run(["dpkg-deb", "-x", deb, package], check=True)
        os.makedirs(os.path.join(package, "DEBIAN"))
        os.makedirs(os.path.join(work, "debian"))
        open(os.path.join(work, "debian", "control"), "w").close()
        out = os.path.join(work, "symbols")
        subprocess.run(["dpkg-gensymbols", "-a" + field(deb, "Architecture"), "-plibzenfold1",
                        "-v" + field(deb, "Version"), "-P" + package, "-I" + SYMBOLS, "-O" + out, "-q"],
                       check=True, cwd=work)
        with open(out, encoding="utf-8") as f:
            return f.read().splitlines()


def demangled(names):
    found = subprocess.run(["c++filt"], input="\n".join(names) + "\n", check=True, capture_output=True,
                           text=True).stdout.splitlines()
    return dict(zip(names, found))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: tools/make_symbols.py LIBZENFOLD1_DEB")
    lines = [line for line in generated(sys.argv[1]) if "#MISSING" not in line]
    entry = re.compile(r"^ (_Z\S+)@(\S+) (\S+)$")
    mangled = [m.group(1) for m in map(entry.match, lines) if m]
    names = demangled(mangled)
    head, symbols = [], []
    for line in lines:
        m = entry.match(line)
        if m:
            symbols.append(' (c++)"%s@%s" %s' % (names[m.group(1)], m.group(2), m.group(3)))
        elif line.startswith(" "):
            symbols.append(line)
        else:
            head.append(line)
    with open(SYMBOLS, "w", encoding="utf-8") as f:
        # A constructor's or destructor's variants are one entry demangled.
        f.write("\n".join(head + sorted(set(symbols))) + "\n")


if __name__ == "__main__":
    main()
