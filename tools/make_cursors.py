#!/usr/bin/python3
"""Draws the program's own cursors into resources/cursors/ (plain shapes, made here): the
pointing hand of links (331) and the production tools' cross-hairs with a letter beside the
cross: O for the online display-ad export (332), R for rasterizing (333) and U for placing
links (334). The cross-hairs' hot spot is their centre, pixel (15, 15)."""
import sys
from pathlib import Path

import cairo

WHITE = (1, 1, 1)
BLACK = (0, 0, 0)
SIZE = 32
CENTRE = 15.5


def hand(path):
    """The link cursor: a pointing hand drawn as an outlined glove shape."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    ctx = cairo.Context(surface)
    for x, y in ((10, 2), (13, 2), (13, 12), (24, 14), (24, 26), (20, 30), (11, 30), (5, 20),
                 (7, 18), (10, 21)):
        ctx.line_to(x, y)
    ctx.close_path()
    ctx.set_source_rgb(*WHITE)
    ctx.fill_preserve()
    ctx.set_source_rgb(*BLACK)
    ctx.set_line_width(1.5)
    ctx.stroke()
    surface.write_to_png(str(path))


def cross_hair(path, letter):
    """A thin black cross with a white edge, open at its centre, and the letter at the lower
    right."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    ctx = cairo.Context(surface)
    arms = ((CENTRE, 2, CENTRE, 12), (CENTRE, 19, CENTRE, 29), (2, CENTRE, 12, CENTRE),
            (19, CENTRE, 29, CENTRE))
    for colour, width in ((WHITE, 3), (BLACK, 1)):
        ctx.set_source_rgb(*colour)
        ctx.set_line_width(width)
        for x0, y0, x1, y1 in arms:
            ctx.move_to(x0, y0)
            ctx.line_to(x1, y1)
            ctx.stroke()
    ctx.select_font_face("sans-serif", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(11)
    ctx.move_to(20, 30)
    ctx.text_path(letter)
    ctx.set_source_rgb(*WHITE)
    ctx.set_line_width(2.5)
    ctx.stroke_preserve()
    ctx.set_source_rgb(*BLACK)
    ctx.fill()
    surface.write_to_png(str(path))


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    hand(folder / "331.png")
    cross_hair(folder / "332.png", "O")
    cross_hair(folder / "333.png", "R")
    cross_hair(folder / "334.png", "U")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "cursors")
