"""Drives Pillow with pictfilter.pillow imported, as a script would.

  pillow_check.py same A B      A and B open (any format) to the same
                                pixels; A's size, mode and dpi known before
                                its pixels, and A opened again from memory
  pillow_check.py refuse FILE   opening or loading raises OSError; prints it
  pillow_check.py save IN OUT [MODE] [DPI]
                                IN saved as OUT (format from OUT's name),
                                converted to MODE first, with dpi=(DPI, DPI)
  pillow_check.py info FILE     size, mode, dpi
  pillow_check.py others FILE...  each opens as its own format, not PICT
  pillow_check.py formats       the formats Pillow opens and saves
"""

import io
import sys

from PIL import Image

import pictfilter.pillow  # noqa: F401  registers PICT


def rgb(im):
    return im.convert("RGB").tobytes()


def same(a, b):
    im = Image.open(a)
    if im.im is not None:
        print(f"{a}: pixels decoded on open")
        return 1
    told = (im.size, im.mode, im.info.get("dpi"))
    im.load()
    if (im.size, im.mode) != told[:2] or (im.format == "PICT" and told[2] is None):
        print(f"{a}: told {told} before loading, loaded {im.size} {im.mode}")
        return 1
    with open(a, "rb") as f:
        from_memory = Image.open(io.BytesIO(f.read()))
    other = Image.open(b)
    if im.size != other.size:
        print(f"{a}: {im.size} against {other.size}")
        return 1
    if rgb(im) != rgb(other):
        print(f"{a}: pixels differ")
        return 1
    if rgb(from_memory) != rgb(other):
        print(f"{a} from memory: pixels differ")
        return 1
    return 0


def refuse(path):
    try:
        Image.open(path).load()
    except (OSError, MemoryError) as error:
        print(error if str(error) else type(error).__name__)
        return 0
    print(f"{path} opened")
    return 1


def limited(most, path):
    """Refused under a MAX_IMAGE_PIXELS of `most`."""
    Image.MAX_IMAGE_PIXELS = int(most)
    return refuse(path)


def save(source, out, mode=None, dpi=None):
    im = Image.open(source)
    if mode:
        im = im.convert(mode)
    options = {"dpi": (float(dpi), float(dpi))} if dpi else {}
    im.save(out, **options)
    return 0


def info(path):
    im = Image.open(path)
    print(f"{im.format} {im.size[0]} x {im.size[1]}, {im.mode}, {im.info['dpi'][0]} x "
          f"{im.info['dpi'][1]} dpi")
    return 0


def others(paths):
    failures = 0
    for path in paths:
        im = Image.open(path)
        im.load()
        if im.format in ("PICT", "MACPAINT"):
            print(f"{path} opened as {im.format}")
            failures += 1
    return 1 if failures else 0


def formats():
    Image.init()
    for name in sorted(Image.OPEN):
        print("open", name)
    for name in sorted(Image.SAVE):
        print("save", name)
    return 0


def main(args):
    command = args[0] if args else ""
    if command == "same" and len(args) == 3:
        return same(args[1], args[2])
    if command == "refuse" and len(args) == 2:
        return refuse(args[1])
    if command == "limited" and len(args) == 3:
        return limited(args[1], args[2])
    if command == "save" and 3 <= len(args) <= 5:
        return save(*args[1:])
    if command == "info" and len(args) == 2:
        return info(args[1])
    if command == "others":
        return others(args[1:])
    if command == "formats":
        return formats()
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main(sys.argv[1:]))
