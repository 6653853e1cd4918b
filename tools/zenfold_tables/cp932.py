"""CP932's characters of several byte forms ("twins"): the NEC-selected IBM
extensions (rows ED and EE) beside the IBM extensions (FA to FC), and NEC's
row 13 (87) beside JIS X 0208. Each decodes to the same character; the form
written is the one Windows and glibc's iconv write."""
import functools


def _form_rank(code):
    """Which of a character's forms is written first: JIS X 0208, then NEC
    row 13, then the IBM extensions, then the NEC-selected IBM extensions."""
    lead = code >> 8
    if lead == 0x87:
        return 1
    if 0xFA <= lead <= 0xFC:
        return 2
    if 0xED <= lead <= 0xEE:
        return 3
    return 0


@functools.lru_cache(maxsize=None)
def twin_groups():
    """Each character of several two-byte forms, as a tuple of the forms
    (two bytes as one number, lead byte highest), the written one first;
    sorted by that form."""
    forms = {}
    for lead in range(0x81, 0x100):
        for trail in range(0x40, 0x100):
            try:
                c = bytes((lead, trail)).decode("cp932")
            except UnicodeDecodeError:
                continue
            if len(c) == 1:
                forms.setdefault(c, []).append(lead << 8 | trail)
    groups = [tuple(sorted(codes, key=lambda code: (_form_rank(code), code)))
              for codes in forms.values() if len(codes) > 1]
    return sorted(groups)


@functools.lru_cache(maxsize=None)
def _written_forms():
    return {bytes((g[0] >> 8, g[0] & 0xFF)).decode("cp932"): bytes((g[0] >> 8, g[0] & 0xFF))
            for g in twin_groups()}


def encode(text):
    """text in CP932, each character of several forms in the form Windows and
    iconv write (FA 57 for U+FF02, where Python's codec writes EE FC)."""
    forms = _written_forms()
    return b"".join(forms.get(c) or c.encode("cp932") for c in text)
