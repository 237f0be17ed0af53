#!/usr/bin/python3
"""Draws the tab strip's tab bitmaps and the tab pages' title and divider bitmaps into
resources/bitmaps/ (plain shapes and the tab's name, made here)."""
import sys
from pathlib import Path

import cairo

NAVY = (15 / 255, 63 / 255, 125 / 255)
SKY = (100 / 255, 145 / 255, 204 / 255)
DARK = (13 / 255, 31 / 255, 55 / 255)
GOLD = (243 / 255, 233 / 255, 60 / 255)
WHITE = (1, 1, 1)

# (normal id, selected id, name)
TABS = [
    (104, 105, "View"),
    (106, 107, "Directories"),
    (411, 410, "Tear Pages"),
    (448, 447, "Reverse"),
    (476, 475, "Catalog"),
]


def label(ctx, text, width, height, size, colour):
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    extents = ctx.text_extents(text)
    ctx.set_source_rgb(*colour)
    ctx.move_to((width - extents.width) / 2 - extents.x_bearing,
                (height - extents.height) / 2 - extents.y_bearing)
    ctx.show_text(text)


def tab(path, text, selected):
    """A tab of 80 by 24 pixels with rounded top corners; the selected one light, the other dark."""
    width, height = 80, 24
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*NAVY)
    ctx.paint()
    ctx.move_to(0, height)
    ctx.line_to(0, 5)
    ctx.curve_to(0, 2, 2, 0, 5, 0)
    ctx.line_to(width - 6, 0)
    ctx.curve_to(width - 3, 0, width - 1, 2, width - 1, 5)
    ctx.line_to(width - 1, height)
    ctx.close_path()
    ctx.set_source_rgb(*(SKY if selected else DARK))
    ctx.fill()
    label(ctx, text, width, height, 11, DARK if selected else WHITE)
    surface.write_to_png(str(path))


def title(path, text, width, height):
    """A tab page's title: the name in white on the page colour with a gold rule under it."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*SKY)
    ctx.paint()
    band = min(height, 22)
    label(ctx, text, width, band, min(15, band * 0.7), WHITE)
    ctx.set_source_rgb(*GOLD)
    ctx.rectangle(6, height - 3, width - 12, 2)
    ctx.fill()
    surface.write_to_png(str(path))


def divider(path, width, height):
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*SKY)
    ctx.paint()
    ctx.set_source_rgb(*DARK)
    ctx.rectangle(4, height // 2 - 1, width - 8, 2)
    ctx.fill()
    surface.write_to_png(str(path))


# Pane headers: (closed, open, closed-hover, open-hover ids, caption)
PANE_HEADERS = [
    (453, 451, 449, 452, "Search"),
]


def pane_header(path, text, opened, hover):
    """A pane header of 226 by 20 pixels: the caption on a bar, an arrow that points down
    when the pane is open; the hovered one lighter."""
    width, height = 226, 20
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*(SKY if hover else DARK))
    ctx.paint()
    ctx.set_source_rgb(*GOLD)
    if opened:
        ctx.move_to(8, 7)
        ctx.line_to(16, 7)
        ctx.line_to(12, 13)
    else:
        ctx.move_to(9, 6)
        ctx.line_to(15, 10)
        ctx.line_to(9, 14)
    ctx.close_path()
    ctx.fill()
    label(ctx, text, width, height, 11, DARK if hover else WHITE)
    surface.write_to_png(str(path))


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for normal, selected, text in TABS:
        tab(folder / f"{normal}.png", text, False)
        tab(folder / f"{selected}.png", text, True)
    title(folder / "395.png", "Choose a Section", 234, 70)
    title(folder / "463.png", "Catalog", 225, 18)
    divider(folder / "389.png", 234, 8)
    for closed, opened, closed_hover, open_hover, text in PANE_HEADERS:
        pane_header(folder / f"{closed}.png", text, False, False)
        pane_header(folder / f"{opened}.png", text, True, False)
        pane_header(folder / f"{closed_hover}.png", text, False, True)
        pane_header(folder / f"{open_hover}.png", text, True, True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "bitmaps")
