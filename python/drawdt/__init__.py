"""Drawings (SVG documents, IFF DR2D files) opened, drawn and saved through the drawing
datatypes, by way of the C API (libdrawdt) through ctypes.

    import drawdt
    d = drawdt.open("kite.svg")
    pixels = d.render(width=640)     # a numpy array (rows, columns, RGBA), or bytes
    d.save("kite.dr2d")

The library is looked for beside this module's install (lib/ of its prefix, as the install
puts it), then where DRAWDT_LIBRARY names it, then where the system finds libraries.
"""

import ctypes
import ctypes.util
import os

__all__ = ["open", "load", "Drawing", "Error", "DEFAULT", "CLASSIC", "DR2D", "SVG", "PNG"]

DEFAULT, CLASSIC = 0, 1
DR2D, SVG, PNG = 1, 2, 3
_FORMATS = {".dr2d": DR2D, ".iff": DR2D, ".svg": SVG, ".png": PNG}


def _load_library():
    here = os.path.dirname(os.path.abspath(__file__))
    # <prefix>/lib/python3/dist-packages/drawdt/__init__.py -> <prefix>/lib
    beside = os.path.normpath(os.path.join(here, "..", "..", ".."))
    candidates = [os.path.join(beside, "libdrawdt.so.1")]
    if os.environ.get("DRAWDT_LIBRARY"):
        candidates.append(os.environ["DRAWDT_LIBRARY"])
    found = ctypes.util.find_library("drawdt")
    if found:
        candidates.append(found)
    for path in candidates:
        if os.path.sep in path and not os.path.exists(path):
            continue
        try:
            return ctypes.CDLL(path)
        except OSError:
            continue
    raise ImportError("libdrawdt not found (looked for " + ", ".join(candidates) + ")")


_lib = _load_library()
_p = ctypes.c_void_p
_int, _float, _size = ctypes.c_int, ctypes.c_float, ctypes.c_size_t
_IP, _FP = ctypes.POINTER(_int), ctypes.POINTER(_float)
for _name, _res, _args in [
    ("drawdt_strerror", ctypes.c_char_p, [_int]),
    ("drawdt_last_error", ctypes.c_char_p, []),
    ("drawdt_open_file", _int, [ctypes.c_char_p, _int, ctypes.POINTER(_p)]),
    ("drawdt_open_memory", _int, [ctypes.c_char_p, _size, _int, ctypes.POINTER(_p)]),
    ("drawdt_close", None, [_p]),
    ("drawdt_bounds", None, [_p, _FP, _FP, _FP, _FP]),
    ("drawdt_size", None, [_p, _FP, _FP]),
    ("drawdt_pixel_size", None, [_p, _IP, _IP]),
    ("drawdt_not_drawn", ctypes.c_char_p, [_p]),
    ("drawdt_cut_short", _int, [_p]),
    ("drawdt_picture_size", _int, [_p, _IP, _IP]),
    ("drawdt_render", _int, [_p, ctypes.c_void_p, _int, _int, _size]),
    ("drawdt_render_transform", _int, [_p, ctypes.c_void_p, _int, _int, _size, _FP]),
    ("drawdt_save", _int, [_p, ctypes.c_char_p, _int, _int, _int]),
    ("drawdt_save_memory", _int, [_p, _int, _int, _int, ctypes.POINTER(_p), ctypes.POINTER(_size)]),
    ("drawdt_free", None, [_p]),
]:
    _f = getattr(_lib, _name)
    _f.restype, _f.argtypes = _res, _args


class Error(Exception):
    """A failed call: .code is the C API's error code, the text its message."""

    def __init__(self, code, message):
        super().__init__(message)
        self.code = code


def _check(code):
    if code:
        message = _lib.drawdt_last_error().decode("utf-8", "replace")
        raise Error(code, message or _lib.drawdt_strerror(code).decode())


def _path(path):
    return os.fsencode(path)


class Drawing:
    """An open drawing. Close it with close(), or use it in a with statement."""

    def __init__(self, handle):
        self._handle = handle

    def _h(self):
        if not self._handle:
            raise ValueError("the drawing is closed")
        return self._handle

    def close(self):
        handle, self._handle = getattr(self, "_handle", None), None
        if handle and _lib is not None:
            _lib.drawdt_close(handle)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        self.close()

    @property
    def bounds(self):
        """(left, top, right, bottom) in drawing units."""
        v = [_float() for _ in range(4)]
        _lib.drawdt_bounds(self._h(), *[ctypes.byref(x) for x in v])
        return tuple(x.value for x in v)

    @property
    def size(self):
        """(width, height) in drawing units."""
        w, h = _float(), _float()
        _lib.drawdt_size(self._h(), ctypes.byref(w), ctypes.byref(h))
        return w.value, h.value

    @property
    def pixel_size(self):
        """(width, height): the drawing's own size in pixels, (0, 0) when it has none."""
        w, h = _int(), _int()
        _lib.drawdt_pixel_size(self._h(), ctypes.byref(w), ctypes.byref(h))
        return w.value, h.value

    @property
    def not_drawn(self):
        """What the document holds that is not drawn, as one line, or None."""
        text = _lib.drawdt_not_drawn(self._h())
        return text.decode("utf-8", "replace") if text is not None else None

    @property
    def cut_short(self):
        """Whether the file ended before the drawing did."""
        return bool(_lib.drawdt_cut_short(self._h()))

    def picture_size(self, width=0, height=0):
        """The picture size that width and height (0: from the other, or the drawing's own) stand for."""
        w, h = _int(width or 0), _int(height or 0)
        _check(_lib.drawdt_picture_size(self._h(), ctypes.byref(w), ctypes.byref(h)))
        return w.value, h.value

    def render(self, width=0, height=0, transform=None):
        """The drawing drawn on white, RGBA: a numpy array of (height, width, 4) bytes when
        numpy can be imported, else bytes (rows of width * 4). Without a transform it fills
        a picture of width x height (0: from the other side, or the drawing's own size);
        a transform (scale_x, scale_y, offset_x, offset_y) puts the drawing's point (x, y)
        on (x * scale_x + offset_x, y * scale_y + offset_y) of a picture of width x height."""
        if transform is None:
            width, height = self.picture_size(width, height)
        buf = ctypes.create_string_buffer(width * height * 4)
        if transform is None:
            _check(_lib.drawdt_render(self._h(), buf, width, height, 0))
        else:
            t = (_float * 4)(*transform)
            _check(_lib.drawdt_render_transform(self._h(), buf, width, height, 0, t))
        data = buf.raw
        try:
            import numpy
        except ImportError:
            return data
        return numpy.frombuffer(data, dtype=numpy.uint8).reshape(height, width, 4)

    def to_bytes(self, format, width=0, height=0):
        """The drawing saved as DR2D, SVG or PNG (drawdt.DR2D, ... or "dr2d", "svg", "png")."""
        fmt = _format(format)
        data, size = _p(), _size()
        _check(_lib.drawdt_save_memory(self._h(), fmt, width, height, ctypes.byref(data), ctypes.byref(size)))
        try:
            return ctypes.string_at(data, size.value)
        finally:
            _lib.drawdt_free(data)

    def save(self, path, format=None, width=0, height=0):
        """Saves the drawing into the file at path, of the kind its name says (.dr2d, .iff,
        .svg, .png) unless format is given; written whole or not at all."""
        if format is None:
            suffix = os.path.splitext(os.fspath(path))[1].lower()
            if suffix not in _FORMATS:
                raise ValueError("cannot tell the kind of file from the name %r: give format" % (path,))
            format = _FORMATS[suffix]
        _check(_lib.drawdt_save(self._h(), _path(path), _format(format), width, height))


def _format(format):
    if isinstance(format, str):
        key = "." + format.lower().lstrip(".")
        if key not in _FORMATS:
            raise ValueError("unknown format %r" % (format,))
        return _FORMATS[key]
    return format


def open(path, classic=False):
    """Opens the drawing in a file, recognised by its content. classic: the platform's own drawing."""
    handle = _p()
    _check(_lib.drawdt_open_file(_path(path), CLASSIC if classic else DEFAULT, ctypes.byref(handle)))
    return Drawing(handle)


def load(data, classic=False):
    """Opens the drawing held in bytes."""
    data = bytes(data)
    handle = _p()
    _check(_lib.drawdt_open_memory(data, len(data), CLASSIC if classic else DEFAULT, ctypes.byref(handle)))
    return Drawing(handle)
