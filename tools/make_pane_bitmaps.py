#!/usr/bin/python3
"""Draws the search panes' header bitmaps (closed, open, closed under the mouse, open under the
mouse: the pane's caption on a gold bar with an arrow; the headers show their bitmaps only),
the result trees' expander pictures and the keyword panes' ad and blank pictures into
resources/bitmaps/ (plain shapes and the captions, made here)."""
import sys
from pathlib import Path

import cairo

GOLD = (242 / 255, 235 / 255, 59 / 255)
LIGHT_GOLD = (250 / 255, 245 / 255, 150 / 255)
DARK = (13 / 255, 31 / 255, 55 / 255)
NAVY = (15 / 255, 63 / 255, 125 / 255)
GREEN = (35 / 255, 130 / 255, 50 / 255)
WHITE = (1, 1, 1)

HEADER_WIDTH, HEADER_HEIGHT = 228, 20

# (closed, open, closed under the mouse, open under the mouse) in the order the header takes
# them, and the caption, per pane: name, headings, business names, phone numbers, keywords.
HEADERS = [
    ((327, 329, 326, 328), "Search By Name"),
    ((271, 273, 272, 274), "Search By Category"),
    ((275, 277, 276, 278), "Search By Business Name"),
    ((468, 466, 465, 467), "Search by phone number"),
    ((490, 488, 487, 489), "Search by keyword"),
]


def rounded(ctx, width, height, radius):
    ctx.new_path()
    ctx.arc(width - radius - 0.5, radius + 0.5, radius, -1.5708, 0)
    ctx.arc(width - radius - 0.5, height - radius - 0.5, radius, 0, 1.5708)
    ctx.arc(radius + 0.5, height - radius - 0.5, radius, 1.5708, 3.1416)
    ctx.arc(radius + 0.5, radius + 0.5, radius, 3.1416, 4.7124)
    ctx.close_path()


def header(path, caption, opened, hover):
    """A gold bar with a dark frame and an arrow at the right: pointing right while closed,
    down while open; lighter under the mouse."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, HEADER_WIDTH, HEADER_HEIGHT)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*WHITE)
    ctx.paint()
    rounded(ctx, HEADER_WIDTH, HEADER_HEIGHT, 4)
    ctx.set_source_rgb(*(LIGHT_GOLD if hover else GOLD))
    ctx.fill_preserve()
    ctx.set_source_rgb(*DARK)
    ctx.set_line_width(1)
    ctx.stroke()
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(11)
    extents = ctx.text_extents(caption)
    ctx.set_source_rgb(*DARK)
    ctx.move_to(10, (HEADER_HEIGHT - extents.height) / 2 - extents.y_bearing)
    ctx.show_text(caption)
    x, y = HEADER_WIDTH - 16, HEADER_HEIGHT / 2
    ctx.new_path()
    if opened:
        ctx.move_to(x - 5, y - 3)
        ctx.line_to(x + 5, y - 3)
        ctx.line_to(x, y + 4)
    else:
        ctx.move_to(x - 3, y - 5)
        ctx.line_to(x + 4, y)
        ctx.line_to(x - 3, y + 5)
    ctx.close_path()
    ctx.set_source_rgb(*NAVY)
    ctx.fill()
    surface.write_to_png(str(path))


def expander(path, kind):
    """9 by 9 pictures before a tree row: a boxed plus (collapsed), a boxed minus (expanded),
    a dot (a row without children)."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 9, 9)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*WHITE)
    ctx.paint()
    ctx.set_source_rgb(*DARK)
    ctx.set_line_width(1)
    if kind == "leaf":
        ctx.arc(4.5, 4.5, 1.5, 0, 6.2832)
        ctx.fill()
    else:
        ctx.rectangle(0.5, 0.5, 8, 8)
        ctx.stroke()
        ctx.move_to(2, 4.5)
        ctx.line_to(7, 4.5)
        if kind == "plus":
            ctx.move_to(4.5, 2)
            ctx.line_to(4.5, 7)
        ctx.stroke()
    surface.write_to_png(str(path))


def badge(path, ad):
    """21 by 12: a green badge with the letters Ad, or white all over (white is transparent)."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 21, 12)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*WHITE)
    ctx.paint()
    if ad:
        rounded(ctx, 20, 12, 3)
        ctx.set_source_rgb(*GREEN)
        ctx.fill()
        ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(9)
        extents = ctx.text_extents("Ad")
        ctx.set_source_rgb(*WHITE)
        ctx.move_to((20 - extents.width) / 2 - extents.x_bearing,
                    (12 - extents.height) / 2 - extents.y_bearing)
        ctx.show_text("Ad")
    surface.write_to_png(str(path))


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for (closed, opened, closed_hover, opened_hover), caption in HEADERS:
        header(folder / f"{closed}.png", caption, False, False)
        header(folder / f"{opened}.png", caption, True, False)
        header(folder / f"{closed_hover}.png", caption, False, True)
        header(folder / f"{opened_hover}.png", caption, True, True)
    expander(folder / "525.png", "plus")
    expander(folder / "527.png", "minus")
    expander(folder / "526.png", "leaf")
    badge(folder / "528.png", True)
    badge(folder / "529.png", False)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "bitmaps")
