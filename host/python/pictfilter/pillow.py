"""The PICT format for Pillow, registered on import.

``Image.open`` takes PICT files with or without the 512-byte preamble, and
knows ``size``, ``mode`` (``RGB``, ``P`` with the palette, ``1`` or ``L``)
and ``info["dpi"]`` before it decodes the pixels; ``Image.save`` writes
``1`` images at 1 bit, 8 bits with a palette for ``P`` and of greys for
``L``, ``I;16``, ``I`` (16-bit samples cut to 8, as pict cuts a 16-bit PNG's)
and ``F`` (Pillow's own conversion to ``L``), and 24 bits for the rest, alpha
composited over white; the ``dpi`` given to ``save`` is the picture's
resolution.
"""

import os

from PIL import Image, ImageFile, ImagePalette

from pictfilter import _native

FORMAT = "PICT"
EXTENSIONS = (".pict", ".pct", ".pic")
WHITE_AND_BLACK = (b"\xff\xff\xff\x00\x00\x00", b"\x00\x00\x00\xff\xff\xff")


def _accept(prefix):
    # Pillow shows the first 16 bytes only, and a PICT may have its
    # signature at 522: every file is looked at by _open.
    return True


def _named_as_pict(filename):
    return isinstance(filename, (str, bytes, os.PathLike)) and \
        os.fsdecode(filename).lower().endswith(EXTENSIONS)


class _MemoryFile:
    """Bytes the library opens by path: an anonymous in-memory file."""

    def __init__(self, data=b""):
        self.fd = os.memfd_create("pict", os.MFD_CLOEXEC)
        view = memoryview(data)
        while view:
            view = view[os.write(self.fd, view):]
        self.path = "/proc/self/fd/%d" % self.fd

    def contents(self):
        os.lseek(self.fd, 0, os.SEEK_SET)
        chunks = []
        while True:
            chunk = os.read(self.fd, 1 << 20)
            if not chunk:
                return b"".join(chunks)
            chunks.append(chunk)

    def close(self):
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1

    def __del__(self):
        self.close()


def _pixel_limit():
    """Pillow's limit, applied to every image the read makes (an image inside
    a drawing or a QuickTime picture as well as the canvas Pillow checks
    itself): past twice MAX_IMAGE_PIXELS Pillow refuses an image as a
    decompression bomb."""
    limit = Image.MAX_IMAGE_PIXELS
    return 2 * int(limit) if limit else 0


class PictImageFile(ImageFile.ImageFile):
    format = FORMAT
    format_description = "PICT (QuickDraw picture)"

    def _open(self):
        start = self.fp.read(_native.SIGNATURE_BYTES)
        if not _native.has_signature(start):
            raise SyntaxError("not a PICT file")
        self._memory = None
        path = self.filename if isinstance(self.filename, (str, bytes)) else None
        if path is None or not os.path.isfile(path):
            self.fp.seek(0)
            self._memory = _MemoryFile(self.fp.read())
            path = self._memory.path
        try:
            self._picture = _native.Picture(path)
        except _native.PictureError as error:
            self._release_memory()
            if _named_as_pict(self.filename):
                raise
            # A file of another kind may show those bytes: let the other
            # formats try it.
            raise SyntaxError(str(error)) from error
        layout = self._picture.layout
        palette = layout.palette_bytes()
        self._size = (layout.width, layout.height)
        self.info["dpi"] = (layout.dpi_x, layout.dpi_y)
        if layout.model == _native.RGB:
            self.mode, self._rawmode = "RGB", "RGB"
        elif layout.model == _native.GRAY:
            self.mode, self._rawmode = "L", "L"
        elif layout.bits_per_pixel == 1 and palette in WHITE_AND_BLACK:
            self.mode, self._rawmode = "1", "1;8"
            self._white = 0 if palette == WHITE_AND_BLACK[0] else 1
        else:
            self.mode, self._rawmode = "P", "P"
            self.palette = ImagePalette.raw("RGB", palette)
        self.tile = []

    def _release_memory(self):
        if getattr(self, "_memory", None) is not None:
            self._memory.close()
            self._memory = None

    def load(self):
        if getattr(self, "_picture", None) is not None:
            try:
                pixels = self._picture.read(_pixel_limit())
            finally:
                self._picture = None
                self._release_memory()
            if self.mode == "1":
                # Index of white or of black to Pillow's 1 (white) and 0.
                white = self._white
                pixels = pixels.translate(bytes(255 if i == white else 0 for i in range(256)))
            self.im = Image.core.new(self.mode, self.size)
            self.frombytes(pixels, "raw", self._rawmode)
            if self._exclusive_fp and self._close_exclusive_fp_after_loading:
                self.fp.close()
            self.fp = None
        return super().load()


def _rows_for_saving(im):
    """The image as (model, pixels, palette) the library saves."""
    alpha = im.mode in ("RGBA", "LA", "PA", "La", "RGBa") or \
        (im.mode in ("P", "L", "RGB") and "transparency" in im.info)
    if alpha:
        rgba = im.convert("RGBA")
        background = Image.new("RGB", im.size, (255, 255, 255))
        background.paste(rgba, mask=rgba.getchannel("A"))
        im = background
    if im.mode == "P":
        palette = im.getpalette() or []
        return _native.INDEXED, im.tobytes(), bytes(palette[:768])
    if im.mode == "1":
        # Black 0 and white 1, indices into a palette of the two.
        pixels = im.convert("L").tobytes().translate(bytes([0] * 255 + [1]))
        return _native.INDEXED, pixels, b"\x00\x00\x00\xff\xff\xff"
    if im.mode in ("I;16", "I"):
        im = im.convert("I").point(lambda v: v * (1 / 257) + 0.5)
    if im.mode in ("L", "I", "F"):
        return _native.GRAY, im.convert("L").tobytes(), b""
    return _native.RGB, im.convert("RGB").tobytes(), b""


def _save_dpi(im):
    """The whole dots per inch ``save`` was given, or (0, 0) for none."""
    dpi = im.encoderinfo.get("dpi")
    if dpi is None:
        return 0, 0
    try:
        x, y = (int(round(float(value))) for value in dpi)
    except (TypeError, ValueError):
        raise ValueError(f"dpi must be two numbers, not {dpi!r}") from None
    if not (1 <= x <= 32767 and 1 <= y <= 32767):
        raise ValueError(f"dpi must lie from 1 to 32767, not {dpi!r}")
    return x, y


def _save(im, fp, filename):
    dpi = _save_dpi(im)
    bits = 1 if im.mode == "1" else 0
    model, pixels, palette = _rows_for_saving(im)
    memory = _MemoryFile()
    try:
        _native.save(memory.path, im.size[0], im.size[1], model, pixels, palette, dpi, bits)
        fp.write(memory.contents())
    finally:
        memory.close()


# Pillow's own common formats first, so that they are asked before PICT.
Image.preinit()
Image.register_open(FORMAT, PictImageFile, _accept)
Image.register_save(FORMAT, _save)
Image.register_extensions(FORMAT, list(EXTENSIONS))
Image.register_mime(FORMAT, "image/x-pict")
