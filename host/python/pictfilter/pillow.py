"""The PICT and MACPAINT formats for Pillow, registered on import.

``Image.open`` takes PICT files with or without the 512-byte preamble,
MacPaint paintings (mode ``1``), and either in MacBinary, AppleSingle or
AppleDouble, or as the one picture of a resource fork; it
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
MACPAINT_FORMAT = "MACPAINT"
MACPAINT_EXTENSIONS = (".pntg",)
# What the library calls a painting's compression.
MACPAINT_COMPRESSION = b"MacPaint"
WHITE_AND_BLACK = (b"\xff\xff\xff\x00\x00\x00", b"\x00\x00\x00\xff\xff\xff")


def _accept(prefix):
    # Pillow shows the first 16 bytes only, and a PICT may have its
    # signature at 522: every file is looked at by _open.
    return True


def _named_as(filename, extensions):
    return isinstance(filename, (str, bytes, os.PathLike)) and \
        os.fsdecode(filename).lower().endswith(extensions)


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
    extensions = EXTENSIONS
    paintings = False  # MacPaint paintings are MacPaintImageFile's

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
            if _named_as(self.filename, self.extensions):
                raise
            # A file of another kind may show those bytes: let the other
            # formats try it.
            raise SyntaxError(str(error)) from error
        layout = self._picture.layout
        if (layout.compression == MACPAINT_COMPRESSION) != self.paintings:
            self._picture = None
            self._release_memory()
            raise SyntaxError("a MacPaint painting" if not self.paintings else "not a painting")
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
            # The rows go into Pillow's image a band at a time, as the
            # library reads them: the picture is held once, in the image,
            # which is made when the first band comes (a picture refused
            # before any row costs none) and kept only once every row is in.
            width = self.size[0]
            image = []
            # Index of white or of black to Pillow's 1 (white) and 0.
            to_bits = bytes(255 if i == getattr(self, "_white", 0) else 0 for i in range(256))

            def take(first_row, rows, pixels):
                if not image:
                    image.append(Image.core.new(self.mode, self.size))
                if self.mode == "1":
                    pixels = bytes(pixels).translate(to_bits)
                decoder = Image._getdecoder(self.mode, "raw", self._rawmode)
                decoder.setimage(image[0], (0, first_row, width, first_row + rows))
                consumed, status = decoder.decode(pixels)
                if status < 0:
                    raise OSError("the picture's rows do not fit the image")

            try:
                self._picture.read_bands(take, _pixel_limit())
            finally:
                self._picture = None
                self._release_memory()
            self.im = image[0] if image else Image.core.new(self.mode, self.size)
            if self._exclusive_fp and self._close_exclusive_fp_after_loading:
                self.fp.close()
            self.fp = None
        return super().load()


class MacPaintImageFile(PictImageFile):
    format = MACPAINT_FORMAT
    format_description = "MacPaint painting"
    extensions = MACPAINT_EXTENSIONS
    paintings = True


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
Image.register_open(MACPAINT_FORMAT, MacPaintImageFile, _accept)
Image.register_extensions(MACPAINT_FORMAT, list(MACPAINT_EXTENSIONS))
Image.register_mime(MACPAINT_FORMAT, "image/x-macpaint")
