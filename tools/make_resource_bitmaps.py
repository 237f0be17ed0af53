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


NOTE_TITLE = (236 / 255, 232 / 255, 0)
NOTE_BODY = (254 / 255, 253 / 255, 171 / 255)


def note_button(path, mark, pressed):
    """A 14-pixel button of a sticky note's title bar: a cross (delete) or a bar (minimise)."""
    size = 14
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, size, size)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*(NOTE_BODY if pressed else NOTE_TITLE))
    ctx.paint()
    ctx.set_source_rgb(0, 0, 0)
    ctx.set_line_width(1)
    ctx.rectangle(0.5, 0.5, size - 1, size - 1)
    ctx.stroke()
    ctx.set_line_width(2)
    if mark == "cross":
        ctx.move_to(4, 4)
        ctx.line_to(10, 10)
        ctx.move_to(10, 4)
        ctx.line_to(4, 10)
    else:
        ctx.move_to(4, 9)
        ctx.line_to(10, 9)
    ctx.stroke()
    surface.write_to_png(str(path))


def paper_note(ctx, x, y, size):
    """A yellow note with a folded corner and three lines of writing."""
    fold = size * 0.3
    ctx.move_to(x, y)
    ctx.line_to(x + size, y)
    ctx.line_to(x + size, y + size - fold)
    ctx.line_to(x + size - fold, y + size)
    ctx.line_to(x, y + size)
    ctx.close_path()
    ctx.set_source_rgb(*NOTE_BODY)
    ctx.fill_preserve()
    ctx.set_source_rgb(*NOTE_TITLE)
    ctx.set_line_width(max(1.0, size / 12))
    ctx.stroke()
    ctx.set_source_rgb(*NAVY)
    ctx.set_line_width(max(1.0, size / 16))
    for i in range(3):
        line_y = y + size * (0.3 + 0.2 * i)
        ctx.move_to(x + size * 0.15, line_y)
        ctx.line_to(x + size * (0.8 if i < 2 else 0.5), line_y)
    ctx.stroke()


def add_note(path, state):
    """The toolbar's add-note button, 26 by 21: normal, hover (lighter) or pressed (shifted)."""
    width, height = 26, 21
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*(SKY if state == "hover" else NAVY))
    ctx.paint()
    shift = 1 if state == "pressed" else 0
    paper_note(ctx, 6 + shift, 3 + shift, 15)
    surface.write_to_png(str(path))


def note_icons(path):
    """The notes list's two 16-pixel images on black (the transparent colour): a note, then a
    highlighter."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 32, 16)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(0, 0, 0)
    ctx.paint()
    paper_note(ctx, 2, 2, 12)
    ctx.set_source_rgb(*GOLD)
    ctx.move_to(19, 13)
    ctx.line_to(27, 3)
    ctx.line_to(30, 6)
    ctx.line_to(22, 15)
    ctx.close_path()
    ctx.fill()
    ctx.set_source_rgb(*WHITE)
    ctx.rectangle(17, 14, 5, 2)
    ctx.fill()
    surface.write_to_png(str(path))


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    icon(folder / "128.png", 48)
    banner(folder / "159.png", 236, 57)
    note_button(folder / "508.png", "bar", False)
    note_button(folder / "511.png", "bar", True)
    note_button(folder / "510.png", "cross", False)
    note_button(folder / "509.png", "cross", True)
    add_note(folder / "517.png", "normal")
    add_note(folder / "515.png", "hover")
    add_note(folder / "514.png", "pressed")
    note_icons(folder / "544.png")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "bitmaps")
