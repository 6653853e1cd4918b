"""Another encoding in the same pass: convert(bytes, to=), decode() and
encode(), against the str conversion and Python's own codecs."""
import random

import pytest
import zenfold

TEXT = "ＡＢＣ　カナ１\r\nガｶﾞ漢字"


@pytest.mark.parametrize("source", ["utf-8", "cp932", "euc-jp"])
@pytest.mark.parametrize("target", ["utf-8", "cp932", "euc-jp"])
def test_random_text_as_the_str_conversion_encoded(source, target):
    rng = random.Random(f"{source} {target}")
    pieces = ["Ａ", "ｶ", "ﾞ", "a", "\n", "ガ", "１", "漢", "　", "ｱ", "ー", "\r\n", "ﾟ", "ﾊ"]
    for set_name in ("all", "widekana", "wideall"):
        for _ in range(50):
            text = "".join(rng.choice(pieces) for _ in range(rng.randint(0, 30)))
            expected = zenfold.convert(text, set_name).encode(target)
            assert zenfold.convert(text.encode(source), set_name, encoding=source, to=target) == expected
            assert zenfold.encode(text, set_name, to=target) == expected
            assert zenfold.decode(text.encode(source), set_name, encoding=source) == zenfold.convert(text, set_name)


def test_decode_guesses_and_encode_defaults():
    assert zenfold.decode(TEXT.encode("cp932")) == zenfold.convert(TEXT)
    assert zenfold.decode(TEXT.encode("euc-jp")) == zenfold.convert(TEXT)
    assert zenfold.encode(TEXT) == zenfold.convert(TEXT).encode()
    assert zenfold.encode("ＡＢ", to="utf-8-bom") == b"\xef\xbb\xbfAB"
    assert zenfold.convert(b"\xef\xbb\xbf" + "ＡＢ".encode(), to="cp932") == b"AB"


def test_what_the_output_cannot_hold():
    text = "ＡＢ\nｱ😀①"
    with pytest.raises(UnicodeEncodeError) as raised:
        zenfold.encode(text, to="cp932")
    assert (raised.value.encoding, raised.value.object) == ("cp932", "😀")
    assert "line 2, column 2: U+1F600" in raised.value.reason
    assert zenfold.encode(text, to="euc-jp", errors="replace") == "AB\nｱ??".encode("euc-jp")
    assert zenfold.encode(text, to="euc-jp", errors="xmlcharrefreplace") == "AB\nｱ&#128512;&#9312;".encode("euc-jp")


def test_invalid_bytes_into_another_encoding():
    data = "Ａ".encode() + b"\xff" + "Ｂ".encode()
    with pytest.raises(UnicodeDecodeError) as raised:
        zenfold.convert(data, to="cp932")
    assert raised.value.start == 3
    assert zenfold.convert(data, to="cp932", errors="replace") == b"A?B"
    assert zenfold.decode(data, encoding="utf-8", errors="replace") == "A\ufffdB"
    with pytest.raises(UnicodeDecodeError):
        zenfold.decode(data, encoding="utf-8")


def test_arguments():
    with pytest.raises(TypeError, match="for bytes"):
        zenfold.convert("Ａ", to="cp932")
    with pytest.raises(ValueError, match="cannot write the encoding"):
        zenfold.convert(b"a", to="klingon")
    with pytest.raises(TypeError):
        zenfold.encode(b"a")
    with pytest.raises(ValueError, match="errors must be"):
        zenfold.encode("a", errors="ignore")
