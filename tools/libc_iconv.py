"""The C library's iconv(3), through ctypes: whether bytes are whole
characters of an encoding as it reads them."""
import ctypes
import ctypes.util

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)] * 2
_FAILED = ctypes.c_size_t(-1).value


class Reader:
    """Reads bytes in one encoding (an iconv name such as CP932 or EUC-JP)."""

    def __init__(self, encoding):
        self._cd = _libc.iconv_open(b"UTF-32LE", encoding.encode())
        if self._cd in (None, _FAILED):
            raise OSError(ctypes.get_errno(), f"iconv_open: {encoding}")
        self._out = ctypes.create_string_buffer(4096)

    def reads(self, data):
        """Whether data is whole characters of the encoding throughout."""
        _libc.iconv(self._cd, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        in_at, in_left = ctypes.c_char_p(ctypes.addressof(source)), ctypes.c_size_t(len(data))
        while in_left.value:
            out_at, out_left = ctypes.c_char_p(ctypes.addressof(self._out)), ctypes.c_size_t(len(self._out))
            if _libc.iconv(self._cd, ctypes.byref(in_at), ctypes.byref(in_left),
                           ctypes.byref(out_at), ctypes.byref(out_left)) == _FAILED:
                if ctypes.get_errno() != 7:  # E2BIG: room again
                    return False
        return True


class Converter:
    """Converts one character at a time between Unicode and an encoding,
    both ways, as the C library's iconv does."""

    def __init__(self, encoding):
        self._from = _open(b"UTF-32LE", encoding.encode())
        self._to = _open(encoding.encode(), b"UTF-32LE")
        self._out = ctypes.create_string_buffer(64)

    def _run(self, cd, data):
        """data converted whole, or None where iconv stops short."""
        _libc.iconv(cd, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        in_at, in_left = ctypes.c_char_p(ctypes.addressof(source)), ctypes.c_size_t(len(data))
        out_at, out_left = ctypes.c_char_p(ctypes.addressof(self._out)), ctypes.c_size_t(len(self._out))
        if _libc.iconv(cd, ctypes.byref(in_at), ctypes.byref(in_left),
                       ctypes.byref(out_at), ctypes.byref(out_left)) == _FAILED or in_left.value:
            return None
        if _libc.iconv(cd, None, None, ctypes.byref(out_at), ctypes.byref(out_left)) == _FAILED:
            return None
        return self._out.raw[:len(self._out) - out_left.value]

    def decode(self, data):
        """The code points that the bytes data read as, or None."""
        out = self._run(self._from, data)
        return None if out is None else [int.from_bytes(out[k:k + 4], "little") for k in range(0, len(out), 4)]

    def encode(self, code_point):
        """The bytes the code point is written as, or None where it has none."""
        return self._run(self._to, code_point.to_bytes(4, "little"))


def _open(to, source):
    cd = _libc.iconv_open(to, source)
    if cd in (None, _FAILED):
        raise OSError(ctypes.get_errno(), f"iconv_open: {source.decode()} to {to.decode()}")
    return cd
