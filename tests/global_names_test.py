#!/usr/bin/env python3
"""The global names that libzenfold's users link with, as nm sees them:

    tests/global_names_test.py NM archive libzenfold.a
    tests/global_names_test.py NM module _zenfold.*.so

The static library defines the C interface (zenfold_*) and the core's
names, all in the namespace zenfold (their typeinfo, vtables and guard
variables too), and nothing else of its own: a program with a name the
core uses links with it all the same. What the compiler makes for the C++
library's templates (std::, __gnu_cxx::) and its exception tables
(DW.ref.) may be there, as weak definitions, which merge and never clash;
and on i386 the compiler's __x86.get_pc_thunk.* of each object, under
AddressSanitizer its __odr_asan. marks of our globals.
The Python extension exports its init function alone, neither the
library's C interface nor the C++ library's typeinfo.
"""
import re
import shutil
import subprocess
import sys

NM, KIND, FILE = sys.argv[1:4]

# A mangled name's outermost scope, after the prefix of a special name
# (vtable, VTT, typeinfo and its name, guard variable, reference temporary,
# TLS init and wrapper), a local entity's Z and a nested name's qualifiers:
# the namespace zenfold, or a zenfold_ type (the C interface's handles,
# whose inline members a build without optimization keeps).
SCOPE = r"^_Z(?:T[VTIS]|GV|GR|TH|TW)?Z?N?[rVK]*[RO]?"
OURS = re.compile(SCOPE + r"(?:7zenfold\d|\d+zenfold_)")
# The C++ library's namespaces, and its placement new and delete.
CXX_LIBRARY = re.compile(SCOPE + r"(?:St|S[absiod]|9__gnu_cxx|10__cxxabiv1)|^_Z(?:nw|na)[jm]Pv$|^_Z(?:dl|da)PvS_$")
WEAK = set("WVu")


def defined(*options):
    out = subprocess.run([NM, "-P", "--defined-only", *options, FILE], check=True, capture_output=True, text=True)
    for line in out.stdout.splitlines():
        fields = line.split()
        if len(fields) >= 2 and len(fields[1]) == 1:
            yield fields[0], fields[1]


def allowed(name, kind):
    if name.startswith("zenfold_") or OURS.match(name):
        return True
    # 32-bit x86's position-independent code: the compiler's own, one in each
    # object that needs it, the linker keeping one.
    if name.startswith("__x86.get_pc_thunk."):
        return True
    # AddressSanitizer's mark of a global of ours, beside it.
    if name.startswith("__odr_asan.") and allowed(name[len("__odr_asan."):], kind):
        return True
    return kind in WEAK and (CXX_LIBRARY.match(name) is not None or name.startswith("DW.ref."))


def shown(names):
    demangler = shutil.which("c++filt")
    text = "\n".join(names)
    if demangler:
        text = subprocess.run([demangler], input=text, check=True, capture_output=True, text=True).stdout
    return text


if KIND == "archive":
    symbols = list(defined("-g"))
    stray = sorted({name for name, kind in symbols if not allowed(name, kind)})
    # Without the C interface nm read nothing, and the check would pass anything.
    if not any(name.startswith("zenfold_") for name, _ in symbols):
        sys.exit(f"{FILE}: nm finds no C interface in it")
    if stray:
        sys.exit(f"{FILE} defines global names outside zenfold_* and the namespace zenfold:\n"
                 + shown(stray))
elif KIND == "module":
    exported = sorted({name for name, _ in defined("-D")})
    if exported != ["PyInit__zenfold"]:
        sys.exit(f"{FILE} exports more than PyInit__zenfold:\n" + shown(exported))
else:
    sys.exit(f"global_names_test.py: KIND is archive or module, not {KIND}")
print(f"{FILE}: no global name but its own")
