"""zenfold.Converter: pieces split anywhere give the whole's bytes; many
converters at once, interleaved and in threads; text mode; long strings
converted in threads."""
import random
import threading

import pytest
import zenfold
from conftest import FULL, HALF, mixed

CODECS = ["utf-8", "cp932", "euc-jp"]


def sample(codec, seed):
    """Text of the sets' characters with CR LF, lone CR and LF line ends,
    in codec (characters it has no bytes for left out)."""
    text = mixed(FULL, HALF, ["\r", "\r\n", "\n"], seed=seed, length=4000)
    return text.encode(codec, errors="ignore")


def pieces(data, rng):
    """data cut at random places, empty pieces and one-byte ones among them."""
    cuts = sorted(rng.randrange(len(data) + 1) for _ in range(rng.randrange(1, 200)))
    return [data[a:b] for a, b in zip([0] + cuts, cuts + [len(data)])]


def fed(converter, parts):
    return b"".join(converter.convert(p) for p in parts) + converter.finish()


@pytest.mark.parametrize("codec", CODECS)
@pytest.mark.parametrize("set_name", ["all", "wideall"])
@pytest.mark.parametrize("keep_line_ends", [True, False])
def test_pieces_give_the_whole(codec, set_name, keep_line_ends):
    rng = random.Random(f"{codec}{set_name}{keep_line_ends}")
    data = sample(codec, rng.randrange(1000))
    c = zenfold.Converter(set_name, encoding=codec, keep_line_ends=keep_line_ends)
    whole = fed(c, [data])
    if keep_line_ends:
        assert whole == zenfold.convert(data, set_name, encoding=codec)
    for _ in range(20):  # the same converter, one input after another
        assert fed(c, pieces(data, rng)) == whole


@pytest.mark.parametrize("data,expected", [
    (b"", b"\r\n\r\n"),
    (b"A", b"A\r\n\r\n"),
    (b"A\n", b"A\r\n\r\n\r\n"),
    (b"A\r\nB\rC", b"A\r\nB\rC\r\n\r\n"),
    ("ＡＢ\n".encode(), b"AB\r\n\r\n\r\n"),
])
def test_text_mode(data, expected):
    c = zenfold.Converter(keep_line_ends=False)
    assert fed(c, [data]) == expected
    assert fed(c, [data[:1], data[1:]]) == expected


def test_interleaved():
    """Converters of several sets and encodings fed in turn, a piece each."""
    rng = random.Random(5)
    jobs = []
    for i in range(24):
        codec, set_name = CODECS[i % 3], ["all", "wideall", "kana", "ascii"][i % 4]
        data = sample(codec, i)
        jobs.append((zenfold.Converter(set_name, encoding=codec), pieces(data, rng),
                     zenfold.convert(data, set_name, encoding=codec), []))
    while any(parts for _, parts, _, _ in jobs):
        for c, parts, _, out in jobs:
            if parts:
                out.append(c.convert(parts.pop(0)))
    for c, _, expected, out in jobs:
        assert b"".join(out) + c.finish() == expected


def run_threads(count, work):
    errors = []

    def run(i):
        try:
            work(i)
        except BaseException as e:  # noqa: B036 - handed to the main thread
            errors.append(e)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]


def test_threads():
    """Threads at once: a converter each, over one set, with long pieces;
    the helpers and convert on long strings and bytes, their GIL released."""
    datas = {codec: sample(codec, 9) * 8 for codec in CODECS}
    expected = {codec: zenfold.convert(d, "wideall", encoding=codec) for codec, d in datas.items()}
    text = mixed(FULL, HALF, seed=10, length=100000)
    half, wide = zenfold.zen_to_han(text), zenfold.han_to_zen(text)

    def work(i):
        codec = CODECS[i % 3]
        c = zenfold.Converter("wideall", encoding=codec)
        rng = random.Random(i)
        for _ in range(10):
            assert fed(c, pieces(datas[codec], rng)) == expected[codec]
            assert zenfold.zen_to_han(text) == half and zenfold.han_to_zen(text) == wide
            assert zenfold.convert(datas[codec], "wideall", encoding=codec) == expected[codec]

    run_threads(8, work)


def test_shared_converter():
    """A converter shared by threads takes one call at a time: each whole
    line given comes out whole."""
    c = zenfold.Converter("all")
    line = "ＡＢＣ　カナ\n".encode() * 5000

    def work(i):
        for _ in range(20):
            assert c.convert(line) == "ABC ｶﾅ\n".encode() * 5000

    run_threads(4, work)
    assert c.finish() == b""


def test_reset_and_arguments():
    c = zenfold.Converter("all", "utf-8")
    assert c.convert("Ａ".encode()[:2]) == b""  # a character cut at the end waits
    c.reset()
    assert fed(c, [b"x"]) == b"x"
    assert (c.set, c.encoding, c.keep_line_ends) == ("all", "utf-8", True)
    assert zenfold.Converter(encoding="SJIS").encoding == "cp932"
    with pytest.raises(TypeError, match="not str"):
        c.convert("Ａ")
    with pytest.raises(TypeError):
        c.convert(5)


def test_with_block_closes():
    data = "ＡＢＣ\n".encode("cp932")
    with zenfold.Converter("all", "cp932") as c:
        assert fed(c, [bytearray(data[:1]), memoryview(data)[1:], memoryview(b"-" * 8)[::2]]) == b"ABC\n----"
    assert c.closed
    for call in (lambda: c.convert(b"a"), c.finish, c.reset):
        with pytest.raises(ValueError, match="closed"):
            call()
    c.close()  # again: nothing
    with zenfold.Converter() as c:
        c.convert(b"a")
        c.reset()  # dropped on purpose: no error
    with pytest.raises(ValueError, match="under way"):  # the rest of an input would be lost unseen
        with zenfold.Converter(keep_line_ends=False) as c:
            c.convert(b"a")
    with pytest.raises(KeyError):  # the block's own error, not the unfinished input's
        with zenfold.Converter() as c:
            c.convert(b"a")
            raise KeyError("a")
    assert c.closed


def test_errors_in_pieces():
    """errors= as for convert(): replace across pieces, strict raising at
    the offset within the piece given, and nothing more until reset()."""
    data = "ＡＢ\nｶ".encode() + b"\xe3\x81A\xff"
    with zenfold.Converter("all", errors="replace") as c:
        pieces = [c.convert(data[i:i + 1]) for i in range(len(data))]
        assert b"".join(pieces) + c.finish() == zenfold.convert(data, errors="replace")
    with zenfold.Converter("all", errors="strict") as c:
        assert c.convert(data[:8]) == b"AB\n"
        with pytest.raises(UnicodeDecodeError) as raised:
            c.convert(data[8:])
        assert (raised.value.start, raised.value.object) == (2, data[8:])
        with pytest.raises(UnicodeDecodeError):
            c.convert(b"x")
        c.reset()
        assert c.convert(b"\xef\xbc\xa1") + c.finish() == b"A"
        c.convert(b"a\xe3\x81")
        with pytest.raises(UnicodeDecodeError):
            c.finish()
    with pytest.raises(ValueError, match="errors must be"):
        zenfold.Converter(errors="ignore")
