"""Whether `wideall` gives back what `all` changed, on real text.

    python3 bench/give_back.py ENCODING TEXT HALF BACK ALL_FOLDER WIDEALL_FOLDER

TEXT is the original, HALF what zenfold made of it with the set `all`, BACK
what zenfold made of HALF with `wideall` (both with line ends kept and three
table lines read). Each character of TEXT that `all` changed is followed
through both runs: where `wideall` takes back exactly its half-width form as
one unit, that unit must give the character back. Prints the counts and
exits 1 if any such character came back otherwise.
"""
import sys


def table_lines(folder, codec):
    lines = []
    for name in ("zenkaku.def", "hankaku.def"):
        with open(f"{folder}/{name}", "rb") as f:
            text = f.read().decode(codec)
        found = [line.rstrip("\r") for line in text.split("\n")[:3]]
        lines.append(found + [""] * (3 - len(found)))
    return lines


def table(folder, codec):
    """The entries of a set folder: FROM of one character or a joined pair, TO."""
    (z1, z2, z3), (h1, h2, h3) = table_lines(folder, codec)
    entries = {c: h2[2 * p:2 * p + 2] for p, c in enumerate(z2) if 2 * p + 1 < len(h2)}
    entries.update({c: h1[p] for p, c in enumerate(z1) if p < len(h1)})
    entries.update({z3[2 * p:2 * p + 2]: h3[p] for p in range(len(z3) // 2) if p < len(h3)})
    return entries


def main(codec, text_path, half_path, back_path, all_folder, wideall_folder):
    read = lambda path: open(path, "rb").read().decode(codec, "surrogateescape")  # noqa: E731
    text, half, back = read(text_path), read(half_path), read(back_path)
    to_half, to_wide = table(all_folder, codec), table(wideall_folder, codec)
    # where each character's half-width form stands in HALF
    spans, pos = [], 0
    for c in text:
        image = to_half.get(c, c)
        spans.append((pos, pos + len(image)))
        pos += len(image)
    if "".join(to_half.get(c, c) for c in text) != half:
        sys.exit("HALF is not what `all` makes of TEXT")
    # the units `wideall` takes of HALF, by where they start
    units, out, i = {}, [], 0
    while i < len(half):
        size = 2 if half[i:i + 2] in to_wide and i + 1 < len(half) else 1
        result = to_wide.get(half[i:i + size], half[i:i + size])
        units[i] = (i + size, result)
        out.append(result)
        i += size
    if "".join(out) != back:
        sys.exit("BACK is not what `wideall` makes of HALF")
    changed = one_unit = given_back = 0
    for c, (start, end) in zip(text, spans):
        if to_half.get(c, c) == c:
            continue
        changed += 1
        unit = units.get(start)
        if unit and unit[0] == end and len(unit[1]) == 1:
            one_unit += 1
            given_back += unit[1] == c
    print(f"{changed} {one_unit} {given_back}")
    return 0 if given_back == one_unit else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
