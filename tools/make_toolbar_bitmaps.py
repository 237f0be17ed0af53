#!/usr/bin/python3
"""Draws the main view's toolbar bitmaps into resources/bitmaps/ (plain shapes, made here).

Every button has up to four looks: normal, hover, pressed and disabled. They share one
glyph drawn in white (light grey when disabled) on a face of the look's colour inside a
dark one-pixel frame, the style of the page and zoom buttons already in the folder.
"""
import math
import shutil
import sys
from pathlib import Path

import cairo

FRAME = (13 / 255, 31 / 255, 55 / 255)
NAVY = (15 / 255, 63 / 255, 125 / 255)
FACES = {
    "normal": (100 / 255, 145 / 255, 204 / 255),
    "hover": (150 / 255, 185 / 255, 232 / 255),
    "pressed": NAVY,
    "disabled": (160 / 255, 160 / 255, 160 / 255),
}
WHITE = (1, 1, 1)
GRAYED = (210 / 255, 210 / 255, 210 / 255)


def options(ctx, w, h):
    """Three sliders."""
    for i, knob in enumerate((0.3, 0.65, 0.45)):
        y = h * (0.3 + 0.2 * i)
        ctx.rectangle(w * 0.22, y - 0.5, w * 0.56, 1)
        ctx.fill()
        ctx.rectangle(w * (0.22 + 0.56 * knob) - 1.5, y - 2.5, 3, 5)
        ctx.fill()


def facing(ctx, w, h):
    """Two facing pages."""
    ctx.set_line_width(1)
    for x in (w * 0.2, w * 0.5):
        ctx.rectangle(x + 0.5, h * 0.22 + 0.5, w * 0.3 - 1, h * 0.56)
        ctx.stroke()


def optimal(ctx, w, h):
    """A page inside a frame of corner marks."""
    ctx.rectangle(w * 0.38, h * 0.3, w * 0.24, h * 0.4)
    ctx.fill()
    ctx.set_line_width(1)
    for sx, sy in ((0.2, 0.2), (0.8, 0.2), (0.2, 0.8), (0.8, 0.8)):
        x, y = w * sx, h * sy
        dx = 3 if sx < 0.5 else -3
        dy = 3 if sy < 0.5 else -3
        ctx.move_to(x + dx, y + 0.5)
        ctx.line_to(x, y + 0.5)
        ctx.line_to(x, y + dy)
        ctx.stroke()


def view_menu(ctx, w, h):
    """A magnifier with a drop-down mark."""
    ctx.set_line_width(1.5)
    ctx.arc(w * 0.4, h * 0.45, h * 0.2, 0, 2 * math.pi)
    ctx.stroke()
    ctx.move_to(w * 0.4 + h * 0.14, h * 0.45 + h * 0.14)
    ctx.line_to(w * 0.4 + h * 0.3, h * 0.45 + h * 0.3)
    ctx.stroke()
    ctx.move_to(w * 0.68, h * 0.42)
    ctx.line_to(w * 0.84, h * 0.42)
    ctx.line_to(w * 0.76, h * 0.56)
    ctx.close_path()
    ctx.fill()


def tabs_pane(ctx, w, h):
    """A window with its left pane."""
    ctx.set_line_width(1)
    ctx.rectangle(w * 0.2 + 0.5, h * 0.22 + 0.5, w * 0.6, h * 0.56)
    ctx.stroke()
    ctx.rectangle(w * 0.2, h * 0.22, w * 0.22, h * 0.56)
    ctx.fill()


def tabs_pane_hidden(ctx, w, h):
    """A window whose left pane is folded away."""
    ctx.set_line_width(1)
    ctx.rectangle(w * 0.2 + 0.5, h * 0.22 + 0.5, w * 0.6, h * 0.56)
    ctx.stroke()
    ctx.move_to(w * 0.36, h * 0.36)
    ctx.line_to(w * 0.28, h * 0.5)
    ctx.line_to(w * 0.36, h * 0.64)
    ctx.close_path()
    ctx.fill()


def print_glyph(ctx, w, h):
    """A printer."""
    ctx.rectangle(w * 0.2, h * 0.4, w * 0.6, h * 0.3)
    ctx.fill()
    ctx.set_line_width(1)
    ctx.rectangle(w * 0.32 + 0.5, h * 0.18 + 0.5, w * 0.36, h * 0.2)
    ctx.stroke()
    ctx.rectangle(w * 0.32 + 0.5, h * 0.62 + 0.5, w * 0.36, h * 0.22)
    ctx.stroke()


def export(ctx, w, h):
    """An arrow leaving a tray."""
    ctx.set_line_width(1.5)
    ctx.move_to(w * 0.22, h * 0.5)
    ctx.line_to(w * 0.22, h * 0.78)
    ctx.line_to(w * 0.78, h * 0.78)
    ctx.line_to(w * 0.78, h * 0.5)
    ctx.stroke()
    ctx.move_to(w * 0.5, h * 0.65)
    ctx.line_to(w * 0.5, h * 0.22)
    ctx.stroke()
    ctx.move_to(w * 0.38, h * 0.36)
    ctx.line_to(w * 0.5, h * 0.2)
    ctx.line_to(w * 0.62, h * 0.36)
    ctx.stroke()


def note(ctx, w, h):
    """A note with a folded corner."""
    ctx.move_to(w * 0.28, h * 0.2)
    ctx.line_to(w * 0.72, h * 0.2)
    ctx.line_to(w * 0.72, h * 0.62)
    ctx.line_to(w * 0.6, h * 0.8)
    ctx.line_to(w * 0.28, h * 0.8)
    ctx.close_path()
    ctx.fill()


def highlight(ctx, w, h):
    """A marker stroke under a line of text."""
    ctx.rectangle(w * 0.2, h * 0.56, w * 0.6, h * 0.2)
    ctx.fill()
    ctx.set_line_width(1)
    ctx.move_to(w * 0.2, h * 0.35 + 0.5)
    ctx.line_to(w * 0.8, h * 0.35 + 0.5)
    ctx.stroke()


def cart(ctx, w, h):
    """A shopping cart."""
    ctx.set_line_width(1.5)
    ctx.move_to(w * 0.18, h * 0.25)
    ctx.line_to(w * 0.3, h * 0.25)
    ctx.line_to(w * 0.38, h * 0.62)
    ctx.line_to(w * 0.76, h * 0.62)
    ctx.line_to(w * 0.82, h * 0.35)
    ctx.line_to(w * 0.33, h * 0.35)
    ctx.stroke()
    for x in (0.42, 0.72):
        ctx.arc(w * x, h * 0.78, 1.6, 0, 2 * math.pi)
        ctx.fill()


def text_glyph(text, size):
    def draw(ctx, w, h):
        ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(size)
        extents = ctx.text_extents(text)
        ctx.move_to((w - extents.width) / 2 - extents.x_bearing,
                    (h - extents.height) / 2 - extents.y_bearing)
        ctx.show_text(text)
    return draw


def close(ctx, w, h):
    """A cross."""
    ctx.set_line_width(2)
    for a, b in (((0.33, 0.25), (0.67, 0.75)), ((0.67, 0.25), (0.33, 0.75))):
        ctx.move_to(w * a[0], h * a[1])
        ctx.line_to(w * b[0], h * b[1])
        ctx.stroke()


def title_view(lit):
    """A magnifying lens over a text line; lit when the magnifier is on."""
    def draw(ctx, w, h):
        ctx.set_line_width(1.5)
        ctx.arc(w * 0.45, h * 0.45, h * 0.24, 0, 2 * math.pi)
        if lit:
            ctx.fill_preserve()
        ctx.stroke()
        ctx.move_to(w * 0.45 + h * 0.17, h * 0.45 + h * 0.17)
        ctx.line_to(w * 0.45 + h * 0.34, h * 0.45 + h * 0.34)
        ctx.stroke()
    return draw


def button(path, glyph, look, width=26, height=21):
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*FRAME)
    ctx.paint()
    ctx.set_source_rgb(*FACES[look])
    ctx.rectangle(1, 1, width - 2, height - 2)
    ctx.fill()
    ctx.set_source_rgb(*(GRAYED if look == "disabled" else WHITE))
    glyph(ctx, width, height)
    surface.write_to_png(str(path))


def plate(path, width, height):
    """A plain plate of the toolbar's colour: spacers and the band behind the page box."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*NAVY)
    ctx.paint()
    surface.write_to_png(str(path))


def counter(path, glyph):
    """The small pictures before the reverse search's two count labels."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 21, 10)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*NAVY)
    ctx.paint()
    ctx.set_source_rgb(*WHITE)
    glyph(ctx, 21, 10)
    surface.write_to_png(str(path))


def rows(ctx, w, h):
    for y in (1, 4, 7):
        ctx.rectangle(4, y, w - 8, 2)
        ctx.fill()


def ticks(ctx, w, h):
    ctx.set_line_width(1.5)
    ctx.move_to(5, 5)
    ctx.line_to(9, 8)
    ctx.line_to(16, 1)
    ctx.stroke()


# Resource ids by look (normal, hover, pressed, disabled; 0 for none) and the glyph.
BUTTONS = [
    ((205, 155, 187, 0), options),
    ((398, 203, 204, 0), facing),
    ((0, 0, 396, 0), facing),
    ((400, 401, 402, 0), optimal),
    ((0, 0, 405, 0), optimal),
    ((430, 429, 428, 432), view_menu),
    ((436, 0, 433, 0), tabs_pane),
    ((434, 0, 435, 0), tabs_pane_hidden),
    ((151, 179, 193, 506), print_glyph),
    ((495, 494, 492, 493), export),
    ((517, 515, 514, 0), note),
    ((542, 540, 539, 0), highlight),
    ((0, 0, 541, 0), highlight),
    ((471, 470, 469, 0), cart),
    ((163, 183, 197, 0), text_glyph("?", 14)),
    ((474, 473, 472, 0), close),
    ((178, 0, 103, 0), title_view(True)),
    ((158, 0, 199, 0), title_view(False)),
    ((567, 565, 568, 566), text_glyph("1", 12)),
    ((575, 573, 572, 574), text_glyph("2", 12)),
    ((563, 561, 560, 562), text_glyph("3", 12)),
]
LOOKS = ("normal", "hover", "pressed", "disabled")


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for ids, glyph in BUTTONS:
        for look, number in zip(LOOKS, ids):
            if number:
                button(folder / f"{number}.png", glyph, look)
    # The fit-page and fit-width buttons' active looks press in as their pressed looks do.
    for pressed, active in ((189, 403), (190, 404)):
        shutil.copyfile(folder / f"{pressed}.png", folder / f"{active}.png")
    plate(folder / "142.png", 12, 21)
    plate(folder / "168.png", 42, 21)
    counter(folder / "440.png", rows)
    counter(folder / "504.png", ticks)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "bitmaps")
