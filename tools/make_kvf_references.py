#!/usr/bin/python3
"""Writes the sample page-description section the listing-renderer tests draw, and draws its
reference images with pycairo, independently of the program's renderer.

The section (header "wp.fnt", page 1, a one-bit bitmap and a 24-bit BMP picture) and the
reference images go to tests/book/sections/references/kvf_draw/. The images are drawn from
this script's own description of the same records: panel, heading split at double blanks,
listing lines with a leader filling the gap before a right-aligned phone number, a linked run
with its underline, rules, the one-bit bitmap ANDed in its class colour and the picture fitted
into its box and at its own size times the scales. Text placement follows the device-context
rules: whole-pixel advances, the text's bottom at the record's y.

Run with the system python3 (python3-cairo):  /usr/bin/python3 tools/make_kvf_references.py
"""

import math
import os
import struct

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "book", "sections", "references", "kvf_draw")

HEADER = """1 10 1.0 |Arial| FT
2 12 1.0 |Times New Roman| FT
3 10 1.0 |Courier New| FT
600 2 20 40 320 0 0 0 260 20 10 10 20 20 PD
"""

PAGE = """0 0 COL
% sample page
20 40 620 40 620 64 20 64 0 3 P
-1 60 (f2:12) C(0) |SPRINGFIELD  White Pages  2026| H
1 70 COL
40 100 (f1:10) C(0) |Adams Bob| T
40 125 (f1:10) C(0) |Jones Ann----- 555-1234| T
40 150 (f2:12) C(1) |Red Times Listing| T
40 175 (f1:10) C(0) |Visit our site|http://example.com/| LU
40 185 300 185 2 0 L
2 70 COL
320 100 (f3:10) C(3) |Courier Blue| T
320 125 (f1:10) C(0) |Brown Dan----- 555-9876| T
330 140 2.0 2.0 C(1) |mark.txt| IMG
330 190 64 32 1 0 RGB(0,0,0) |pic.bmp| DIB
420 190 1.5 1.5 C(0) |pic.bmp| TD
310 70 310 260 1 5 L
"""

# The one-bit bitmap: 'X' is ink.
MARK = [
    "XXXXXXXXXXXXXXXX",
    "X..............X",
    "X..XXXX..XXXX..X",
    "X..X........X..X",
    "X..X........X..X",
    "X..XXXX..XXXX..X",
    "X..............X",
    "XXXXXXXXXXXXXXXX",
]

# Fonts by id: face and size, as the header gives them.
FONTS = {1: ("Liberation Sans", 10), 2: ("Liberation Serif", 12), 3: ("Liberation Mono", 10)}

RED, BLUE, BLACK, WHITE = (1, 0, 0), (0, 0, 1), (0, 0, 0), (1, 1, 1)
GREY = (0.8, 0.8, 0.8)
PANEL_BLUE = (153 / 255, 204 / 255, 1)


def picture_pixel(x, y):
    """The 32 x 32 picture: four quadrants."""
    if y < 16:
        return (255, 0, 0) if x < 16 else (0, 255, 0)
    return (0, 0, 255) if x < 16 else (255, 255, 0)


def write_section():
    os.makedirs(os.path.join(OUT, "pages", "00"), exist_ok=True)
    with open(os.path.join(OUT, "wp.fnt"), "w", newline="\r\n") as f:
        f.write(HEADER)
    with open(os.path.join(OUT, "pages", "00", "wp0001.kvf"), "w", newline="\r\n") as f:
        f.write(PAGE)
    with open(os.path.join(OUT, "pages", "00", "mark.txt"), "w", newline="\r\n") as f:
        f.write("16 \n8 \nmark\n")
        for row in MARK:
            groups = []
            for g in range(2):
                value = 0
                for bit in range(8):
                    if row[g * 8 + bit] == "X":
                        value |= 1 << bit
                groups.append("0x%02x, " % value)
            f.write("".join(groups) + "\n")
    rows = []
    for y in reversed(range(32)):
        row = b"".join(bytes((b, g, r)) for r, g, b in (picture_pixel(x, y) for x in range(32)))
        rows.append(row)
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 32, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    with open(os.path.join(OUT, "pages", "00", "pic.bmp"), "wb") as f:
        f.write(head + info + pixels)


class Page:
    """Draws the sample page at a zoom onto a white surface."""

    def __init__(self, zoom):
        self.f = zoom / 100.0
        self.zoom = zoom
        self.width = self.s(640)
        self.surface = cairo.ImageSurface(cairo.FORMAT_RGB24, self.width, self.s(280))
        self.cr = cairo.Context(self.surface)
        self.cr.set_source_rgb(*WHITE)
        self.cr.paint()

    def s(self, value):
        return int(self.f * value + 0.5)

    def font(self, fid):
        face, size = FONTS[fid]
        self.cr.select_font_face(face, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        self.cr.set_font_size(int(self.zoom * size * 0.02 + 0.25))

    def width_of(self, text):
        return round(self.cr.text_extents(text).x_advance)

    def cell(self):
        ascent, descent = self.cr.font_extents()[:2]
        return round(ascent), round(descent)

    def text(self, x, bottom, text, colour):
        """Text whose left edge is x and whose cell bottom is at bottom."""
        _, descent = self.cell()
        self.cr.set_source_rgb(*colour)
        self.cr.move_to(x, bottom - descent)
        self.cr.show_text(text)

    def line(self, x0, y0, x1, y1, width, colour):
        cr = self.cr
        cr.save()
        cr.set_antialias(cairo.ANTIALIAS_NONE)
        cr.set_line_width(max(width, 1))
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_source_rgb(*colour)
        cr.move_to(x0 + 0.5, y0 + 0.5)
        cr.line_to(x1 + 0.5, y1 + 0.5)
        cr.stroke()
        cr.restore()

    def fill(self, x0, y0, x1, y1, colour):
        self.cr.set_source_rgb(*colour)
        self.cr.rectangle(x0, y0, x1 - x0, y1 - y0)
        self.cr.fill()

    def blit(self, pixels, x, y, width, height, multiply):
        cr = self.cr
        cr.save()
        cr.translate(x, y)
        cr.scale(width / pixels.get_width(), height / pixels.get_height())
        cr.set_source_surface(pixels, 0, 0)
        cr.get_source().set_filter(cairo.FILTER_NEAREST)
        if multiply:
            cr.set_operator(cairo.OPERATOR_MULTIPLY)
        cr.rectangle(0, 0, pixels.get_width(), pixels.get_height())
        cr.fill()
        cr.restore()

    def heading(self):
        s = self.s
        self.font(2)
        y = s(60)
        left, right = s(40), s(320) + s(260)
        self.text(left, y, "SPRINGFIELD", BLACK)
        right_start = right - self.width_of("2026")
        self.text(right_start, y, "2026", BLACK)
        left_end = left + self.width_of("SPRINGFIELD")
        centre = (left_end + right_start) // 2
        self.text(centre - self.width_of("White Pages") // 2, y, "White Pages", BLACK)

    def flowing(self, x, y, text, colour):
        """A run drawn at the current position, followed by one blank; the new position."""
        self.text(x, y, text, colour)
        return x + self.width_of(text) + self.width_of(" ")

    def listing(self, x, y, name, phone, right_edge, leader_colour=BLACK, text_colour=BLACK):
        """Name, leader run and right-aligned phone: the phone ends at the column's edge, then
        a blank, then as many whole leaders as fit after the name's blank."""
        self.font(1)
        remembered = self.flowing(x, y, name, text_colour)
        phone_left = right_edge - self.width_of(phone)
        self.text(phone_left, y, phone, text_colour)
        at = phone_left - self.width_of(" ")
        count = int((at - remembered) / (self.width_of("-" * 10) * 0.1))
        leaders = "-" * count
        self.text(at - self.width_of(leaders), y, leaders, leader_colour)

    def item_rect(self, y, column_x):
        self.font(1)
        ascent, descent = self.cell()
        bottom = y + 1
        return column_x, bottom - (ascent + descent), column_x + self.s(260), bottom

    def draw(self, selected=False):
        s = self.s
        self.fill(s(20), s(40), s(620), s(64), PANEL_BLUE)
        self.heading()
        edge1 = s(40) + s(260)
        edge2 = s(320) + s(260)
        self.font(1)
        self.flowing(s(40), s(100), "Adams Bob", BLACK)
        self.listing(s(40), s(125), "Jones Ann", " 555-1234", edge1)
        self.font(2)
        self.flowing(s(40), s(150), "Red Times Listing", RED)
        self.font(1)
        link_y = s(175)
        cx = self.width_of("Visit our site")
        ascent, descent = self.cell()
        bottom = link_y + 1
        top = bottom - (ascent + descent)
        self.text(s(40), link_y, "Visit our site", BLUE)
        underline = bottom - (bottom - top) // 8
        self.line(s(40), underline, s(40) + cx, underline, 1, BLUE)
        self.line(s(40), s(185), s(300), s(185), s(2), BLACK)
        self.font(3)
        self.flowing(s(320), s(100), "Courier Blue", BLUE)
        self.listing(s(320), s(125), "Brown Dan", " 555-9876", edge2)
        self.mark(s(330), s(140), 2.0 * self.f)
        self.pictures()
        self.line(s(310), s(70), s(310), s(260), s(1), GREY)
        if selected:
            left, top, right, bottom = self.item_rect(s(125), s(40))
            self.fill(left, top, right, bottom, BLACK)
            self.listing(s(40), s(125), "Jones Ann", " 555-1234", edge1, BLACK, WHITE)

    def mark(self, x, y, scale):
        pixels = cairo.ImageSurface(cairo.FORMAT_RGB24, 16, 8)
        cr = cairo.Context(pixels)
        cr.set_source_rgb(*WHITE)
        cr.paint()
        cr.set_source_rgb(*RED)
        for row, text in enumerate(MARK):
            for column, c in enumerate(text):
                if c == "X":
                    cr.rectangle(column, row, 1, 1)
        cr.fill()
        self.blit(pixels, x, y, int(16 * scale), int(8 * scale), True)

    def pictures(self):
        s = self.s
        pixels = cairo.ImageSurface(cairo.FORMAT_RGB24, 32, 32)
        cr = cairo.Context(pixels)
        for y in range(32):
            for x in range(32):
                r, g, b = picture_pixel(x, y)
                cr.set_source_rgb(r / 255, g / 255, b / 255)
                cr.rectangle(x, y, 1, 1)
                cr.fill()
        # The fitted box: the picture's proportions, centred in the record's box.
        box_x, box_y, box_w, box_h = s(330), s(190), s(64), s(32)
        scale = min(box_w / 32, box_h / 32)
        w, h = int(32 * scale), int(32 * scale)
        self.blit(pixels, box_x + (box_w - w) // 2, box_y + (box_h - h) // 2, w, h, False)
        own = 1.5 * self.f
        self.blit(pixels, s(420), s(190), int(32 * own), int(32 * own), False)


def main():
    write_section()
    for name, zoom, selected in (("zoom100.png", 100, False), ("zoom150.png", 150, False),
                                 ("zoom100_selected.png", 100, True)):
        page = Page(zoom)
        page.draw(selected)
        page.surface.write_to_png(os.path.join(OUT, name))
        print("wrote", name, page.surface.get_width(), "x", page.surface.get_height())


if __name__ == "__main__":
    main()
