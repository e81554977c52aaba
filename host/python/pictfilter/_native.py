"""The picture library through ctypes: libpictfilter-python.so, installed
beside this file, opens, describes, reads and saves pictures by path."""

import ctypes
import os
import threading

INDEXED, GRAY, RGB = 0, 1, 2

# Bytes that say a file may be a picture the library reads: a PICT file's
# header, or a Mac file's of one picture (MacBinary, AppleSingle,
# AppleDouble, a MacPaint painting).
SIGNATURE_BYTES = 2048


class PictureError(OSError):
    """A picture the library refuses, with the library's message."""


class Layout(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int32),
        ("height", ctypes.c_int32),
        ("model", ctypes.c_int32),
        ("palette_size", ctypes.c_int32),
        ("palette", ctypes.c_uint8 * 768),
        ("dpi_x", ctypes.c_int32),
        ("dpi_y", ctypes.c_int32),
        ("bits_per_pixel", ctypes.c_int32),
        ("quick_time", ctypes.c_int32),
        ("compression", ctypes.c_char * 64),
    ]

    def row_bytes(self):
        return self.width * (3 if self.model == RGB else 1)

    def palette_bytes(self):
        return bytes(self.palette[: 3 * self.palette_size])


# What pictfilter_read_bands calls with each band: first row, rows, pixels.
BAND = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32,
                        ctypes.c_void_p)

# Rows a band holds: about 1 MiB of them.
BAND_BYTES = 1 << 20

_library = None
_library_lock = threading.Lock()


def library():
    global _library
    with _library_lock:
        if _library is None:
            path = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "libpictfilter-python.so")
            lib = ctypes.CDLL(path)
            error = ctypes.c_char_p
            size = ctypes.c_size_t
            lib.pictfilter_open.argtypes = [ctypes.c_char_p, ctypes.POINTER(Layout), error, size]
            lib.pictfilter_open.restype = ctypes.c_void_p
            lib.pictfilter_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, size, error, size]
            lib.pictfilter_read.restype = ctypes.c_int
            lib.pictfilter_read_bands.argtypes = [ctypes.c_void_p, ctypes.c_int32, BAND,
                                                  ctypes.c_void_p, error, size]
            lib.pictfilter_read_bands.restype = ctypes.c_int
            lib.pictfilter_close.argtypes = [ctypes.c_void_p]
            lib.pictfilter_close.restype = None
            lib.pictfilter_limit_pixels.argtypes = [ctypes.c_void_p, ctypes.c_int64]
            lib.pictfilter_limit_pixels.restype = None
            lib.pictfilter_save.argtypes = [ctypes.c_char_p, ctypes.POINTER(Layout),
                                            ctypes.c_char_p, size, error, size]
            lib.pictfilter_save.restype = ctypes.c_int
            lib.pictfilter_has_signature.argtypes = [ctypes.c_char_p, size]
            lib.pictfilter_has_signature.restype = ctypes.c_int
            _library = lib
    return _library


def has_signature(start):
    return library().pictfilter_has_signature(bytes(start), len(start)) == 1


def _message(buffer):
    return buffer.value.decode("utf-8", "replace")


class Picture:
    """A picture opened by path: its layout at once, its pixels on
    read_bands()."""

    def __init__(self, path):
        self.layout = Layout()
        error = ctypes.create_string_buffer(512)
        self._handle = library().pictfilter_open(os.fsencode(path), ctypes.byref(self.layout),
                                                 error, len(error))
        if not self._handle:
            raise PictureError(_message(error))

    def read_bands(self, take, max_pixels=0):
        """Every row, top first, a band at a time: take(first_row, rows,
        pixels) with the band's rows in the layout's model, a bytes-like
        ctypes array over the library's band, valid during the call only.
        An exception from take stops the read and is raised again here. An
        image of the read (the canvas, an image inside the picture) of more
        than `max_pixels` (0: no limit) fails it."""
        if max_pixels:
            library().pictfilter_limit_pixels(self._handle, max_pixels)
        row_bytes = self.layout.row_bytes()
        band_rows = max(1, BAND_BYTES // max(row_bytes, 1))
        raised = []

        def band(context, first_row, rows, pixels):
            try:
                view = (ctypes.c_uint8 * (rows * row_bytes)).from_address(pixels)
                take(first_row, rows, view)
                return 1
            except BaseException as error:  # raised again below, after the read
                raised.append(error)
                return 0

        error = ctypes.create_string_buffer(512)
        ok = library().pictfilter_read_bands(self._handle, band_rows, BAND(band), None,
                                             error, len(error))
        self.close()
        if raised:
            raise raised[0]
        if not ok:
            raise PictureError(_message(error))

    def close(self):
        if self._handle:
            library().pictfilter_close(self._handle)
            self._handle = None

    def __del__(self):
        self.close()


def save(path, width, height, model, pixels, palette=b"", dpi=(0, 0), bits=0):
    """Saves rows of `model` (with `palette`, red, green, blue a colour, for
    INDEXED) as a PICT at `path`, at `dpi` (0: unstated) and `bits` per
    pixel (0: 8 for indexed and grey, 24 for colour; 1 for two colours)."""
    layout = Layout()
    layout.width, layout.height, layout.model = width, height, model
    layout.dpi_x, layout.dpi_y = dpi
    layout.bits_per_pixel = bits
    layout.palette_size = len(palette) // 3
    ctypes.memmove(layout.palette, palette, min(len(palette), 768))
    error = ctypes.create_string_buffer(512)
    if not library().pictfilter_save(os.fsencode(path), ctypes.byref(layout), pixels,
                                     len(pixels), error, len(error)):
        raise PictureError(_message(error))
