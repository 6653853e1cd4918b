"""The groups of conversions, each made from Unicode's character data as
Python's unicodedata module holds it. A group is a list of entries (FROM,
TO): one character to one or two, or two characters (a joined pair) to one."""
import unicodedata


def wide_forms(*ranges):
    """Each full-width character of the code point ranges with the character
    its <wide> decomposition names."""
    entries = []
    for low, high in ranges:
        for code in range(low, high + 1):
            tag, _, target = unicodedata.decomposition(chr(code)).partition(" ")
            assert tag == "<wide>", hex(code)
            entries.append((chr(code), chr(int(target, 16))))
    return entries


def kana():
    """Katakana and Japanese punctuation with a half-width form, by their
    <narrow> decompositions (single entries), then voiced and semi-voiced
    katakana as half-width base and sound mark (pair entries)."""
    forms = {}
    for code in range(0xFF61, 0xFFA0):
        tag, _, target = unicodedata.decomposition(chr(code)).partition(" ")
        if tag == "<narrow>":
            forms[chr(int(target, 16))] = chr(code)
    # the spacing sound marks take the half-width forms of the combining ones
    forms["\u309B"] = forms.pop("\u3099")
    forms["\u309C"] = forms.pop("\u309A")
    entries = sorted(forms.items())
    for code in range(0x30A1, 0x30FF):
        parts = unicodedata.normalize("NFD", chr(code))
        if len(parts) == 2 and parts[0] in forms and parts[1] in "\u3099\u309A":
            mark = forms["\u309B" if parts[1] == "\u3099" else "\u309C"]
            entries.append((chr(code), forms[parts[0]] + mark))
    return entries


def hira2kata():
    """Each hiragana with the katakana of the same name."""
    entries = []
    for code in range(0x3041, 0x30A0):
        name = unicodedata.name(chr(code), "")
        if name.startswith("HIRAGANA "):
            try:
                entries.append((chr(code), unicodedata.lookup("KATAKANA " + name[len("HIRAGANA "):])))
            except KeyError:
                pass  # a digraph with no katakana twin
    return entries


def reverse(entries):
    """Each entry turned round: a character that becomes two gives a joined
    pair, and a joined pair a character that becomes two."""
    return [(to, frm) for frm, to in entries]


def ascii_group():
    return sorted(digit() + alpha() + symbol() + space())


def digit():
    return wide_forms((0xFF10, 0xFF19))


def alpha():
    return wide_forms((0xFF21, 0xFF3A), (0xFF41, 0xFF5A))


def symbol():
    return wide_forms((0xFF01, 0xFF0F), (0xFF1A, 0xFF20), (0xFF3B, 0xFF40), (0xFF5B, 0xFF5E))


def space():
    return wide_forms((0x3000, 0x3000))


def sign():
    return wide_forms((0xFFE0, 0xFFE6))


def widekana():
    """Half-width katakana and punctuation to full width, a base and its
    sound mark joined (ｶﾞ -> ガ): the reverse of kana."""
    return reverse(kana())


def wideall():
    """ASCII, half-width kana and the signs to full width. A sign is taken
    back only where its full-width form is its one <wide> source."""
    sources = {}
    for frm, to in sign():
        sources.setdefault(to, []).append(frm)
    signs = [(to, frms[0]) for to, frms in sources.items() if len(frms) == 1]
    return reverse(ascii_group()) + widekana() + signs


# name: (what it converts, its entries in order)
GROUPS = {
    "digit": ("full-width digits to ASCII: ０-９ -> 0-9", digit),
    "alpha": ("full-width letters to ASCII: Ａ-Ｚ ａ-ｚ -> A-Z a-z", alpha),
    "symbol": ("the other full-width ASCII to ASCII: ！-／ ：-＠ ［-｀ ｛-～", symbol),
    "space": ("the ideographic space (U+3000) to a space", space),
    "sign": ("full-width signs: ￠ ￡ ￢ ￣ ￤ ￥ ￦ -> ¢ £ ¬ ¯ ¦ ¥ ₩", sign),
    "ascii": ("digit + alpha + symbol + space", ascii_group),
    "kana": ("katakana and Japanese punctuation to half-width: ア -> ｱ, ガ -> ｶﾞ, 。 -> ｡", kana),
    "all": ("ascii + sign + kana", lambda: ascii_group() + sign() + kana()),
    "wide": ("the reverse of ascii: ASCII and space to full-width", lambda: reverse(ascii_group())),
    "widekana": ("half-width kana to full width, sound marks joined: ｱ -> ア, ｶﾞ -> ガ, ｡ -> 。", widekana),
    "wideall": ("wide + widekana + the reverse of sign: half-width to full-width", wideall),
    "hira2kata": ("hiragana to katakana: ぁ-ゖ -> ァ-ヶ, ゝ ゞ -> ヽ ヾ", hira2kata),
    "kata2hira": ("katakana to hiragana: ァ-ヶ -> ぁ-ゖ, ヽ ヾ -> ゝ ゞ (ヷ-ヺ stay)", lambda: reverse(hira2kata())),
}
