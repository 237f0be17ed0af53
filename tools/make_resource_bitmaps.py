#!/usr/bin/python3
"""Draws the program's own bitmaps into resources/bitmaps/ (plain shapes, made here)."""
import math
import sys
from pathlib import Path

import cairo

NAVY = (15 / 255, 63 / 255, 125 / 255)
SKY = (100 / 255, 145 / 255, 204 / 255)
GOLD = (243 / 255, 233 / 255, 60 / 255)
WHITE = (1, 1, 1)


def book_mark(ctx, x, y, size):
    """An open book: two pages with a spine."""
    ctx.set_source_rgb(*WHITE)
    ctx.move_to(x, y + size * 0.15)
    ctx.curve_to(x + size * 0.25, y, x + size * 0.45, y + size * 0.05, x + size * 0.5, y + size * 0.2)
    ctx.curve_to(x + size * 0.55, y + size * 0.05, x + size * 0.75, y, x + size, y + size * 0.15)
    ctx.line_to(x + size, y + size * 0.85)
    ctx.curve_to(x + size * 0.75, y + size * 0.7, x + size * 0.55, y + size * 0.75, x + size * 0.5, y + size * 0.9)
    ctx.curve_to(x + size * 0.45, y + size * 0.75, x + size * 0.25, y + size * 0.7, x, y + size * 0.85)
    ctx.close_path()
    ctx.fill()
    ctx.set_source_rgb(*NAVY)
    ctx.set_line_width(max(1.0, size / 24))
    ctx.move_to(x + size * 0.5, y + size * 0.2)
    ctx.line_to(x + size * 0.5, y + size * 0.9)
    ctx.stroke()


def icon(path, size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(surface)
    radius = size * 0.18
    ctx.new_sub_path()
    for cx, cy, start in ((size - radius, radius, -90), (size - radius, size - radius, 0),
                          (radius, size - radius, 90), (radius, radius, 180)):
        ctx.arc(cx, cy, radius, math.radians(start), math.radians(start + 90))
    ctx.close_path()
    ctx.set_source_rgb(*NAVY)
    ctx.fill()
    book_mark(ctx, size * 0.15, size * 0.22, size * 0.7)
    surface.write_to_png(str(path))


def banner(path, width, height):
    """The message box's heading picture: the book mark and a gold rule on the dialog blue."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*NAVY)
    ctx.paint()
    book_mark(ctx, 8, height * 0.15, height * 0.7)
    ctx.set_source_rgb(*GOLD)
    ctx.rectangle(height * 0.7 + 20, height * 0.62, width - height * 0.7 - 28, 3)
    ctx.fill()
    ctx.set_source_rgb(*SKY)
    ctx.rectangle(height * 0.7 + 20, height * 0.3, (width - height * 0.7 - 28) * 0.6, 6)
    ctx.fill()
    surface.write_to_png(str(path))


def hand(path, size):
    """The link cursor: a pointing hand drawn as an outlined glove shape."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(surface)
    s = size / 32
    ctx.move_to(10 * s, 2 * s)
    ctx.line_to(13 * s, 2 * s)
    ctx.line_to(13 * s, 12 * s)
    ctx.line_to(24 * s, 14 * s)
    ctx.line_to(24 * s, 26 * s)
    ctx.line_to(20 * s, 30 * s)
    ctx.line_to(11 * s, 30 * s)
    ctx.line_to(5 * s, 20 * s)
    ctx.line_to(7 * s, 18 * s)
    ctx.line_to(10 * s, 21 * s)
    ctx.close_path()
    ctx.set_source_rgb(*WHITE)
    ctx.fill_preserve()
    ctx.set_source_rgb(0, 0, 0)
    ctx.set_line_width(1.5 * s)
    ctx.stroke()
    surface.write_to_png(str(path))


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    icon(folder / "128.png", 48)
    banner(folder / "159.png", 236, 57)
    hand(folder / "331.png", 32)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "bitmaps")
