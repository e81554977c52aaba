"""PICT (QuickDraw picture) files for Python, through the PICT filter module.

``import pictfilter.pillow`` registers the format ``PICT`` with Pillow:
``Image.open`` reads PICT files (with the 512-byte preamble or without it)
and ``Image.save(..., "PICT")`` or a ``.pict`` name writes them.
"""

__all__ = ["PictureError"]

from pictfilter._native import PictureError
