"""What the module's tests share: the characters the sets are about, drawn
from Unicode's blocks rather than from the tables, so that a character a
set misses shows."""
import zenfold

HALF_KANA = [chr(c) for c in range(0xFF61, 0xFFA0)]
# Full-width ASCII, the ideographic space, the full-width signs, katakana
# and the Japanese punctuation that has half-width forms.
FULL = ([chr(c) for c in range(0xFF01, 0xFF5F)] + ["\u3000"] + [chr(c) for c in range(0xFFE0, 0xFFE7)]
        + [chr(c) for c in range(0x30A1, 0x30FF)] + list("、。「」゛゜・ー"))
# ASCII, the signs' half-width forms, half-width kana, and each kana with
# each sound mark after it.
HALF = ([chr(c) for c in range(0x20, 0x7F)] + list("¢£¬¯¦¥₩") + HALF_KANA
        + [k + m for k in HALF_KANA for m in "ﾞﾟ"])
HIRAGANA = [chr(c) for c in range(0x3041, 0x30A0)]
KATAKANA = [chr(c) for c in range(0x30A1, 0x3100)]
OTHERS = ["漢字", "かな", "é", "\t", "\n", "\r\n", "😀", "𠮷", "Ω"]


def pytest_report_header(config):
    return f"zenfold {zenfold.__version__} from {zenfold.__file__}"


def mixed(*pools, seed=1, length=3000):
    """Text of the pools' items and others in a random order, the same each run."""
    import random
    rng = random.Random(seed)
    items = [x for pool in pools for x in pool] + OTHERS
    return "".join(rng.choice(items) for _ in range(length))
