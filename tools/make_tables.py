#!/usr/bin/env python3
"""Writes the table sets under tables/<set>/<encoding>/ from Unicode's
decomposition data, as Python's unicodedata module holds it.

    tools/make_tables.py [OUTPUT_FOLDER]    (default: tables/ beside tools/)
"""
import os
import sys
import unicodedata

ENCODINGS = {"utf-8": "utf-8", "cp932": "cp932", "euc-jp": "euc_jp"}


def narrow_forms():
    """Maps each character that has a half-width form to that form."""
    forms = {}
    for code in range(0xFF61, 0xFFA0):
        half = chr(code)
        tag, _, target = unicodedata.decomposition(half).partition(" ")
        if tag == "<narrow>":
            forms[chr(int(target, 16))] = half
    # the spacing sound marks have the same half-width forms as the combining ones
    forms["\u309B"] = forms["\u3099"]
    forms["\u309C"] = forms["\u309A"]
    del forms["\u3099"], forms["\u309A"]
    return forms


def ascii_pairs():
    """Ideographic space and the full-width forms of ASCII, with their ASCII."""
    pairs = [("\u3000", " ")]
    for code in range(0xFF01, 0xFF5F):
        tag, _, target = unicodedata.decomposition(chr(code)).partition(" ")
        assert tag == "<wide>", hex(code)
        pairs.append((chr(code), chr(int(target, 16))))
    return pairs


def kana_entries():
    """Single entries (katakana and punctuation with a half-width form) and
    pair entries (voiced and semi-voiced katakana as base and mark)."""
    forms = narrow_forms()
    singles = [(full, half) for full, half in sorted(forms.items())]
    pairs = []
    for code in range(0x30A1, 0x30FF):
        full = chr(code)
        parts = unicodedata.normalize("NFD", full)
        if len(parts) == 2 and parts[0] in forms and parts[1] in "\u3099\u309A":
            mark = forms["\u309B" if parts[1] == "\u3099" else "\u309C"]
            pairs.append((full, forms[parts[0]] + mark))
    return singles, pairs


def table_sets():
    ascii_singles = ascii_pairs()
    kana_singles, kana_pairs = kana_entries()
    wide = [(half, full) for full, half in ascii_singles]
    return {
        "ascii": (ascii_singles, []),
        "kana": (kana_singles, kana_pairs),
        "all": (ascii_singles + kana_singles, kana_pairs),
        "wide": (wide, []),
    }


def encodable(text, codec):
    try:
        text.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def write_set(folder, singles, pairs, codec):
    singles = [(a, b) for a, b in singles if encodable(a + b, codec)]
    pairs = [(a, b) for a, b in pairs if encodable(a + b, codec)]
    lines = {
        "zenkaku.def": ("".join(a for a, _ in singles), "".join(a for a, _ in pairs)),
        "hankaku.def": ("".join(b for _, b in singles), "".join(b for _, b in pairs)),
    }
    os.makedirs(folder, exist_ok=True)
    for name, (single, pair) in lines.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write((single + "\n" + pair + "\n").encode(codec))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tables")
    for set_name, (singles, pairs) in table_sets().items():
        for encoding, codec in ENCODINGS.items():
            write_set(os.path.join(out, set_name, encoding), singles, pairs, codec)


if __name__ == "__main__":
    main()
