"""The main of a tool that writes a generated source file: writes it, or with
--check compares instead and exits 1 when the file is not what it would
write."""
import os
import sys


def write_or_check(target, wanted, tool):
    """Writes wanted to target, or with --check compares; returns the exit status."""
    if sys.argv[1:] == ["--check"]:
        with open(target, encoding="utf-8") as f:
            same = f.read() == wanted
        if not same:
            print(f"{target} is not what {tool} writes", file=sys.stderr)
        return 0 if same else 1
    with open(target, "w", encoding="utf-8") as f:
        f.write(wanted)
    return 0


def tool_name(path):
    """tools/NAME for a tool's own __file__."""
    return os.path.join("tools", os.path.basename(path))
