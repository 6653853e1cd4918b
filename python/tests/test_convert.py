"""zenfold.convert on str and bytes, by names, folders and Sets; the guess;
errors; the manual."""
import array
import doctest
import os
import pickle
import pydoc
import re
import subprocess
import sys

import pytest
import zenfold

TEXT = "ＡＢＣ　カナ１\r\n＂ガ"
HALF = "ABC ｶﾅ1\r\n\"ｶﾞ"


@pytest.mark.parametrize("encoding,codec", [
    ("utf-8", "utf-8"), ("UTF8", "utf-8"), ("sjis", "cp932"), ("Shift_JIS", "cp932"), ("cp932", "cp932"),
    ("euc-jp", "euc-jp"), ("eucJP", "euc-jp"), ("auto", "utf-8"), ("auto", "cp932"), ("auto", "euc-jp"),
])
def test_bytes(encoding, codec):
    source = TEXT if codec != "euc-jp" else TEXT.replace("＂", "")  # ＂ has no EUC-JP bytes of its own
    expected = HALF if codec != "euc-jp" else HALF.replace('"', "")
    assert zenfold.convert(source.encode(codec), encoding=encoding) == expected.encode(codec)


def test_bytes_like_and_defaults():
    data = TEXT.encode()
    assert zenfold.convert(bytearray(data)) == zenfold.convert(memoryview(data)) == HALF.encode()
    assert zenfold.convert(memoryview(b"x" + data)[1:], encoding="auto") == HALF.encode()  # a view inside
    assert zenfold.convert(memoryview(data.replace(b"", b"-"))[1::2]) == HALF.encode()  # one with strides
    assert zenfold.convert(array.array("H", data[:len(data) // 2 * 2])) == zenfold.convert(data[:len(data) // 2 * 2])
    assert zenfold.convert(b"") == b""
    assert zenfold.convert(b"\xff\xfe\x00A\xef\xbc") == b"\xff\xfe\x00A\xef\xbc"  # bytes outside the encoding pass
    assert zenfold.convert(TEXT) == HALF
    assert zenfold.convert("ｶﾞ", "widekana") == zenfold.convert(text="ｶﾞ", set="widekana") == "ガ"


def write_set(folder, zenkaku, hankaku, codec="utf-8"):
    os.makedirs(folder, exist_ok=True)
    for name, line in (("zenkaku.def", zenkaku), ("hankaku.def", hankaku)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write((line + "\n").encode(codec))


@pytest.mark.parametrize("set_name", ["all", "wideall"])
def test_invalid_bytes_as_pythons_codec_reads_them(set_name):
    """errors= against UTF-8 decoded by Python's own codec: 'replace' as the
    str it decodes with U+FFFD, converted; 'strict' stopping where it does."""
    import random
    rng = random.Random(5)
    parts = ["Ａ", "ｶ", "ﾞ", "a", "\n", "ガ", "１"]
    broken = [b"\xff", b"\xe3\x81", b"\xed\xa0\x80", b"\xf0\x9f\x98", b"\xc0", b"\x80"]
    for _ in range(200):
        data = b"".join(rng.choice(broken) if rng.random() < 0.15 else rng.choice(parts).encode()
                        for _ in range(rng.randint(0, 12)))
        replaced = zenfold.convert(data.decode("utf-8", "replace"), set_name).encode()
        assert zenfold.convert(data, set_name, errors="replace") == replaced
        assert zenfold.convert(data, set_name, errors="pass") == zenfold.convert(data, set_name)
        try:
            data.decode("utf-8")
        except UnicodeDecodeError as expected:
            with pytest.raises(UnicodeDecodeError) as raised:
                zenfold.convert(data, set_name, errors="strict")
            assert (raised.value.encoding, raised.value.start) == ("utf-8", expected.start)
        else:
            assert zenfold.convert(data, set_name, errors="strict") == replaced
    assert zenfold.convert(b"\x82\x60\x85\x40\x81\n", encoding="cp932", errors="replace") == b"A??\n"
    with pytest.raises(ValueError, match="errors must be"):
        zenfold.convert(b"a", errors="ignore")


def test_folders(tmp_path):
    plain = tmp_path / "plain"
    write_set(plain, "ａｂ", "xy")
    assert zenfold.convert("ａｂｃ", plain) == zenfold.convert("ａｂｃ", str(plain)) == "xyｃ"
    write_set(tmp_path / "mine" / "utf-8", "ａ", "A")
    write_set(tmp_path / "mine" / "cp932", "ａ", "B", "cp932")
    assert zenfold.convert("ａ", tmp_path / "mine") == "A"
    assert zenfold.convert("ａ".encode("cp932"), tmp_path / "mine", encoding="sjis") == b"B"
    write_set(plain, "ｃ", "z")  # a folder is read at each call
    assert zenfold.convert("ａｂｃ", plain) == "ａｂz"


def test_sets_by_name_in_another_root(tmp_path):
    """ZENFOLD_TABLES names the sets' root, as for zenfold-with."""
    write_set(tmp_path / "mine" / "utf-8", "ａ", "A")
    code = "import zenfold; print(zenfold.sets(), zenfold.convert('ａ', 'mine'))"
    env = dict(os.environ, ZENFOLD_TABLES=str(tmp_path))
    out = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, check=True).stdout
    assert out == "['mine'] A\n"


def test_sets_and_codesets():
    assert {"all", "ascii", "kana", "wide", "widekana", "wideall", "hira2kata", "kata2hira"} <= set(zenfold.sets())
    assert {"UTF-8", "SJIS", "EUC-JP"} <= set(zenfold.codesets())
    assert "kana" in zenfold.groups() and "wideall" in zenfold.groups()


@pytest.mark.parametrize("data,expected", [
    ("漢字とカナのテキスト".encode(), "utf-8"),
    ("漢字とカナのテキスト".encode("cp932"), "cp932"),
    ("漢字とカナのテキスト".encode("euc-jp"), "euc-jp"),
    ("ｱｲ".encode("cp932"), None),  # Shift_JIS half-width kana are EUC-JP kanji too
    ("ｦｹｯﾀ､ﾉ･･ｦｽﾙ｡\n".encode("cp932"), "cp932"),  # well-formed EUC-JP, but A6 B9 is no character there
    (b"plain", "utf-8"),
])
def test_guess(data, expected):
    assert zenfold.guess(data) == expected
    assert zenfold.guess(bytearray(data)) == zenfold.guess(memoryview(b"." + data)[1:]) == expected
    assert zenfold.guess(memoryview(data.replace(b"", b"."))[1::2]) == expected


def test_set_in_memory():
    s = zenfold.Set(["ascii", "kana"], exclude="～", add={"☆": "*", "ｶﾞ": "ガ"})
    assert zenfold.convert("ＡＢ～☆ガ", s) == "AB～*ｶﾞ"
    assert s.entries["☆"] == "*" and "～" not in s.entries
    wide = zenfold.Set(["ascii"], reverse=True)
    assert zenfold.convert("ABC 123", wide) == "ＡＢＣ　１２３"
    assert zenfold.convert("ABC".encode("euc-jp"), wide, encoding="euc-jp") == "ＡＢＣ".encode("euc-jp")
    signs = zenfold.Set(["sign"])
    assert "￠" in signs.left_out("cp932") and signs.left_out("utf-8") == []
    assert zenfold.convert("￠".encode("cp932"), signs, encoding="cp932") == "￠".encode("cp932")
    again = pickle.loads(pickle.dumps(s))
    assert again.entries == s.entries and repr(again) == repr(s)
    assert zenfold.Set("kana").entries == zenfold.Set(["kana"]).entries


@pytest.mark.parametrize("call,error,words", [
    (lambda: zenfold.convert("a", "nosuch"), ValueError, 'unknown set "nosuch"'),
    (lambda: zenfold.convert("a", ".."), ValueError, "unknown set"),
    (lambda: zenfold.convert(b"a", encoding="klingon"), ValueError, 'unknown encoding "klingon"'),
    (lambda: zenfold.convert("ｱｲ".encode("cp932"), encoding="auto"), ValueError, "cannot tell"),
    (lambda: zenfold.convert(b"a", "all", encoding="koi8-r"), ValueError, "no tables for encoding koi8-r"),
    (lambda: zenfold.convert("a", "/no/such/folder"), FileNotFoundError, "the table set cannot be read"),
    (lambda: zenfold.convert("a", os.devnull), NotADirectoryError, "the table set cannot be read"),
    (lambda: zenfold.convert("a", "/"), ValueError, "holds no table set"),
    (lambda: zenfold.Converter("nosuch"), ValueError, "unknown set"),
    (lambda: zenfold.Converter("all", encoding="auto"), ValueError, "name it"),
    (lambda: zenfold.Set(["nosuch"]), ValueError, 'unknown group "nosuch"'),
    (lambda: zenfold.Set(["alpha"], add={"x": "A"}, reverse=True), ValueError, "both become A"),
    (lambda: zenfold.Set([], add={"ab": "cd"}), ValueError, "two characters to one"),
    (lambda: zenfold.Set([], add={"a": "\n"}), ValueError, "line end"),
    (lambda: zenfold.Set([], add={"a": 1}), TypeError, "add="),
    (lambda: zenfold.convert(1), TypeError, "takes a str, or bytes"),
    (lambda: zenfold.convert("a", encoding="utf-8"), TypeError, "encoding= is for bytes"),
    (lambda: zenfold.convert("a", 3), TypeError, "a set is a name"),
    (lambda: zenfold.convert("a", "all", "utf-8"), TypeError, "positional"),
])
def test_errors(call, error, words):
    with pytest.raises(error, match=words):
        call()


def test_folder_in_another_encoding(tmp_path):
    """A folder's own files are read in the text's encoding; files that are
    plainly in another are refused, as zenfold-with refuses them."""
    write_set(tmp_path, "ａｂｃｄｅ", "abcde", "cp932")
    with pytest.raises(ValueError, match="its tables are Shift_JIS, the text is UTF-8"):
        zenfold.convert("ａ", tmp_path)
    assert zenfold.convert("ａ".encode("cp932"), tmp_path, encoding="cp932") == b"a"


def test_definition_files_not_text(tmp_path):
    """A set whose table lines are not text in its encoding is refused, str
    and bytes alike, with the file, line and character where."""
    write_set(tmp_path, "ＡＢ", "A")
    with open(tmp_path / "hankaku.def", "ab") as f:
        f.write(b"x\xff\n")
    where = f"{tmp_path}/hankaku.def: line 2, character 2: byte 0xFF is not a character in utf-8"
    for text in ("ＡＢ", "ＡＢ".encode()):
        with pytest.raises(ValueError, match=re.escape(where)):
            zenfold.convert(text, tmp_path)
    with pytest.raises(ValueError, match=re.escape(where)):
        zenfold.Converter(tmp_path)
    with pytest.raises(ValueError, match="^the table set's .*: zenkaku.def: line 1, character 2: byte 0xE3 "):
        zenfold._zenfold._from_bytes(b"A\xe3\n", b"B\n", "utf-8")


def test_folders_that_would_convert_nothing_or_wait(tmp_path):
    """A set's folder instead of its encoding's is refused, and so is a
    FIFO for a table file, at once (in a child, killed if it waits)."""
    with pytest.raises(FileNotFoundError, match="the table set cannot be read"):
        zenfold._zenfold._load(os.path.join(zenfold._resolve.tables_root(), "all"), "utf-8")
    os.mkfifo(tmp_path / "zenkaku.def")
    write_set(tmp_path / "other", "ａ", "a")
    os.rename(tmp_path / "other" / "hankaku.def", tmp_path / "hankaku.def")
    code = ("import sys, zenfold\n"
            "try:\n    zenfold.convert('a', sys.argv[1])\n"
            "except OSError as e:\n    print(type(e).__name__, e.errno, e.filename)")
    out = subprocess.run([sys.executable, "-c", code, str(tmp_path)], capture_output=True, text=True, check=True,
                         timeout=60).stdout
    assert out == f"OSError 22 {tmp_path}\n"


def test_manual():
    """Every public name has its own page in help(zenfold), signatures too,
    and the examples there give what they show."""
    for name in zenfold.__all__:
        assert getattr(zenfold, name).__doc__, name
    page = pydoc.render_doc(zenfold, renderer=pydoc.plaintext)
    for words in ("zen_to_han(text, *, ascii=True, digit=True, kana=True, ignore='')",
                  "convert(text, set='all', *, encoding=None, errors=None, to=None)", "class Converter", "class Set", "guess(data, /)"):
        assert words in page, words
    tried = doctest.testmod(zenfold, extraglobs={"zenfold": zenfold})
    assert tried.failed == 0 and tried.attempted >= 10
