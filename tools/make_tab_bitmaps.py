#!/usr/bin/python3
"""Draws the tab strip's tab bitmaps, the tab pages' title and divider bitmaps and the pane
headers' bitmaps into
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

# Pane headers: (closed, open, closed under the mouse, open under the mouse) ids.
def label(ctx, text, width, height, size, colour):
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    extents = ctx.text_extents(text)
    ctx.set_source_rgb(*colour)
    ctx.move_to((width - extents.width) / 2 - extents.x_bearing,
                (height - extents.height) / 2 - extents.y_bearing)
    ctx.show_text(text)


def rounded_top(ctx, width, height, radius):
    """The path of a shape of the full height whose top corners are rounded by the radius."""
    ctx.move_to(0, height)
    ctx.line_to(0, radius)
    ctx.curve_to(0, radius - 3, radius - 3, 0, radius, 0)
    ctx.line_to(width - 1 - radius, 0)
    ctx.curve_to(width + 2 - radius, 0, width - 1, radius - 3, width - 1, radius)
    ctx.line_to(width - 1, height)
    ctx.close_path()


def tab(path, text, selected):
    """A tab of 80 by 24 pixels with rounded top corners; the selected one light, the other dark."""
    width, height = 80, 24
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*NAVY)
    ctx.paint()
    rounded_top(ctx, width, height, 5)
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


def bookmark_button(path, text, pressed):
    """A smart-bookmark button of 200 by 26 pixels: a rounded bar with the label, gold when
    pressed or under the mouse."""
    width, height = 200, 26
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*SKY)
    ctx.paint()
    rounded_top(ctx, width, height - 2, 6)
    ctx.set_source_rgb(*(GOLD if pressed else NAVY))
    ctx.fill()
    label(ctx, text, width, height - 2, 11, DARK if pressed else WHITE)
    surface.write_to_png(str(path))


def help_button(path, lit):
    """A help-page button of 232 by 24 pixels under the Directories tab's panes: a rounded bar,
    gold when pressed or under the mouse; the button writes its caption over it."""
    width, height = 232, 24
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*SKY)
    ctx.paint()
    rounded_top(ctx, width, height - 2, 6)
    ctx.set_source_rgb(*(GOLD if lit else (0.78, 0.85, 0.95)))
    ctx.fill()
    surface.write_to_png(str(path))


# The pane headers: (closed, open, closed under the mouse, open under the mouse, caption).
PANE_HEADERS = [
    (234, 269, 266, 270, "Select a Popular Category"),
    (335, 337, 336, 334, "Table of Contents"),
    (283, 285, 284, 286, "Map It"),
    (287, 289, 288, 290, "Select Directory By Title"),
    (503, 501, 500, 502, "Select Directory By Y P I M A"),
    (292, 294, 291, 293, "Search Directories By Community"),
    (523, 521, 520, 522, "Note Manager"),
    (421, 419, 422, 420, "Brochure Manager"),
    (453, 451, 449, 452, "Search"),
    (535, 533, 532, 534, "Production Ads Not Found"),
]


def pane_header(path, text, opened, hover):
    """A pane header of 232 by 24 pixels: a bar with a triangle that points down when the pane
    is open, right when closed, and the caption; lighter under the mouse."""
    width, height = 232, 24
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*SKY)
    ctx.paint()
    bar = (0.22, 0.36, 0.62) if hover else NAVY
    ctx.rectangle(0, 1, width, height - 2)
    ctx.set_source_rgb(*bar)
    ctx.fill()
    ctx.set_source_rgb(*(GOLD if opened else WHITE))
    if opened:
        ctx.move_to(7, 8)
        ctx.line_to(17, 8)
        ctx.line_to(12, 16)
    else:
        ctx.move_to(9, 6)
        ctx.line_to(16, 12)
        ctx.line_to(9, 18)
    ctx.close_path()
    ctx.fill()
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(11)
    extents = ctx.text_extents(text)
    ctx.set_source_rgb(*(GOLD if opened else WHITE))
    ctx.move_to(24 - extents.x_bearing, (height - extents.height) / 2 - extents.y_bearing)
    ctx.show_text(text)
    surface.write_to_png(str(path))


def tree_pictures(path):
    """The directory trees' pictures, 16 by 16 each on black (the mask colour): an open and a
    closed folder, the web site's globe, a directory found locally, one found at the live site,
    an unused place and a directory found by its code."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 7 * 16, 16)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(0, 0, 0)
    ctx.paint()
    folder = (0.93, 0.78, 0.25)
    # 0: an open folder, its flap tilted.
    ctx.set_source_rgb(*folder)
    ctx.rectangle(1, 4, 6, 2)
    ctx.rectangle(1, 5, 12, 9)
    ctx.fill()
    ctx.set_source_rgb(0.99, 0.9, 0.5)
    ctx.move_to(3, 8)
    ctx.line_to(15, 8)
    ctx.line_to(13, 14)
    ctx.line_to(1, 14)
    ctx.close_path()
    ctx.fill()
    # 1: a closed folder.
    ctx.set_source_rgb(*folder)
    ctx.rectangle(17, 3, 6, 2)
    ctx.rectangle(17, 4, 14, 10)
    ctx.fill()
    # 2: the web site's globe.
    ctx.set_source_rgb(0.2, 0.45, 0.85)
    ctx.arc(40, 8, 6.5, 0, 6.2832)
    ctx.fill()
    ctx.set_source_rgb(0.6, 0.85, 0.4)
    ctx.rectangle(36, 5, 4, 3)
    ctx.rectangle(41, 9, 3, 3)
    ctx.fill()
    # 3: found locally: a book with a green mark.
    ctx.set_source_rgb(*WHITE)
    ctx.rectangle(50, 2, 10, 12)
    ctx.fill()
    ctx.set_source_rgb(0.1, 0.6, 0.2)
    ctx.set_line_width(2)
    ctx.move_to(51, 8)
    ctx.line_to(54, 12)
    ctx.line_to(61, 3)
    ctx.stroke()
    # 4: found at the live site: a book with an orange bolt.
    ctx.set_source_rgb(*WHITE)
    ctx.rectangle(66, 2, 10, 12)
    ctx.fill()
    ctx.set_source_rgb(0.95, 0.5, 0.1)
    ctx.move_to(74, 1)
    ctx.line_to(69, 9)
    ctx.line_to(73, 9)
    ctx.line_to(71, 15)
    ctx.line_to(78, 6)
    ctx.line_to(74, 6)
    ctx.close_path()
    ctx.fill()
    # 6: a directory found by its code: a navy book.
    ctx.set_source_rgb(*SKY)
    ctx.rectangle(98, 2, 11, 12)
    ctx.fill()
    ctx.set_source_rgb(*NAVY)
    ctx.rectangle(98, 2, 3, 12)
    ctx.fill()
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
    title(folder / "216.png", "Search this Book", 234, 22)
    title(folder / "518.png", "Note Manager", 234, 22)
    bookmark_button(folder / "513.png", "Table of Contents", False)
    bookmark_button(folder / "512.png", "Table of Contents", True)
    tree_pictures(folder / "343.png")
    # The Directories tab's help buttons: "Access Online Site" and "Order C D  ROM Online".
    for normal, lit in ((300, 302), (305, 304)):
        help_button(folder / f"{normal}.png", False)
        help_button(folder / f"{lit}.png", True)
    for closed, opened, closed_hover, open_hover, text in PANE_HEADERS:
        pane_header(folder / f"{closed}.png", text, False, False)
        pane_header(folder / f"{opened}.png", text, True, False)
        pane_header(folder / f"{closed_hover}.png", text, False, True)
        pane_header(folder / f"{open_hover}.png", text, True, True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "bitmaps")
