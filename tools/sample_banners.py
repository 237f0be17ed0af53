"""The sample's banner and logo pictures: small GIF files drawn from a few flat shapes, so that
the banner strip visibly shows which banner the rotation chose.

    banner_picture(kind)   a 468 x 60 banner ("harbour" or "ferry")
    logo_picture()         a 60 x 60 logo
    heading_icon(kind)     a 32 x 32 icon of a popular heading ("plumbers" or "bakers")
    front_page_picture(pdf, height)   a PDF file's first page as a picture, height pixels high

The GIF writer stores every pixel as its own code (the encoder clears its table before the
table would need codes wider than 8 bits), which every decoder reads.
"""

import struct
import subprocess

NAVY = (15, 63, 125)
WHITE = (255, 255, 255)
YELLOW = (243, 233, 60)
RED = (210, 50, 40)
SEA = (60, 140, 200)
PALETTE = [NAVY, WHITE, YELLOW, RED, SEA]
# Colour table entries: 2 to the power (size field + 1).
TABLE_SIZE_FIELD = 6
MIN_CODE_SIZE = 7
CLEAR = 1 << MIN_CODE_SIZE
END = CLEAR + 1
# Literal codes sent between two clear codes; the table stays below 256 entries.
CODES_PER_CLEAR = 100


def _pack_codes(codes, width):
    out = bytearray()
    buffer = 0
    bits = 0
    for code in codes:
        buffer |= code << bits
        bits += width
        while bits >= 8:
            out.append(buffer & 0xFF)
            buffer >>= 8
            bits -= 8
    if bits:
        out.append(buffer & 0xFF)
    return bytes(out)


def _sub_blocks(data):
    blocks = bytearray()
    for start in range(0, len(data), 255):
        chunk = data[start:start + 255]
        blocks.append(len(chunk))
        blocks.extend(chunk)
    blocks.append(0)
    return bytes(blocks)


def gif(width, height, pixel, palette=None):
    """A GIF of the size whose pixel (x, y) is the palette index pixel(x, y) gives; the palette
    (at most 128 colours) is the banners' unless given."""
    palette = palette or PALETTE
    codes = []
    for i, index in enumerate(pixel(x, y) for y in range(height) for x in range(width)):
        if i % CODES_PER_CLEAR == 0:
            codes.append(CLEAR)
        codes.append(index)
    codes.append(END)
    table = b"".join(bytes(c) for c in palette)
    table += bytes(3 * (2 ** (TABLE_SIZE_FIELD + 1)) - len(table))
    return (b"GIF89a" + struct.pack("<HH", width, height) + bytes((0x80 | TABLE_SIZE_FIELD, 0, 0))
            + table + b"\x2c" + struct.pack("<HHHH", 0, 0, width, height) + b"\x00"
            + bytes((MIN_CODE_SIZE,)) + _sub_blocks(_pack_codes(codes, MIN_CODE_SIZE + 1)) + b";")


def _in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def _harbour(x, y):
    """Navy sky with a yellow sun over a sea with white wave crests."""
    if _in_circle(x, y, 400, 22, 14):
        return PALETTE.index(YELLOW)
    if y >= 38:
        return PALETTE.index(WHITE) if (x + 3 * y) % 24 < 3 and y < 44 else PALETTE.index(SEA)
    return PALETTE.index(NAVY)


def _ferry(x, y):
    """A red and white ferry on a blue sea under a yellow band."""
    if y < 10:
        return PALETTE.index(YELLOW)
    if 20 <= y < 34 and 60 <= x < 260:
        return PALETTE.index(WHITE if y < 27 else RED)
    if 10 <= y < 20 and 120 <= x < 170:
        return PALETTE.index(RED)
    return PALETTE.index(SEA if y >= 34 else NAVY)


def _logo(x, y):
    """A yellow ring on navy."""
    inner = _in_circle(x, y, 30, 30, 16)
    return PALETTE.index(YELLOW if _in_circle(x, y, 26, 26, 24) and not inner else NAVY)


def banner_picture(kind):
    return gif(468, 60, {"harbour": _harbour, "ferry": _ferry}[kind])


def logo_picture():
    return gif(60, 60, _logo)


def _plumbers(x, y):
    """A navy pipe across a blue field, its joint white."""
    if 12 <= y < 20:
        return PALETTE.index(WHITE if 14 <= x < 18 else NAVY)
    return PALETTE.index(SEA)


def _bakers(x, y):
    """A red loaf on a yellow field."""
    return PALETTE.index(RED if _in_circle(x, y, 16, 16, 11) else YELLOW)


def heading_icon(kind):
    return gif(32, 32, {"plumbers": _plumbers, "bakers": _bakers}[kind])


def front_page_picture(pdf, height):
    """The PDF file's first page as a GIF picture height pixels high, drawn by pdftoppm without
    smoothing so that its flat colours fit the GIF's table."""
    ppm = subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-scale-to-x", "-1", "-scale-to-y",
                          str(height), "-aa", "no", "-aaVector", "no", pdf],
                         check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("pdftoppm gave no 8-bit PPM picture")
    width, rows, data = int(fields[1]), int(fields[2]), fields[4]
    colours = [tuple(data[i:i + 3]) for i in range(0, 3 * width * rows, 3)]
    palette = sorted(set(colours))
    if len(palette) > 2 ** (TABLE_SIZE_FIELD + 1):
        raise ValueError("the page has more colours than the picture's table holds")
    index = {colour: n for n, colour in enumerate(palette)}
    return gif(width, rows, lambda x, y: index[colours[y * width + x]], palette)
