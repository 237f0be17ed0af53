"""The page-description section of the sample yellow pages, written as a publisher's tools
write it (CR LF lines, names in the letter case the publisher chose).

    s00/wp.fnt              the section's header: fonts, two columns, indents, text placement
    s00/00/wp0001.kvf       a page with a record of every kind and the listing conventions
                            (leaders, phone numbers, cross references, overprinted runs)
    s00/00/wp0002.pls       a page kept under the older extension
    s00/01/wp0023.kvf       page 123
    s00/01/wp0024.kvf       page 124, naming its own number: a sub-heading, the service
                            numbers and a cross reference to the blue pages
    s00/00/ad.bmp, s00/01/ad.bmp   a 24-bit picture: a grey ramp with one red pixel
    s00/00/logo.txt         a one-bit bitmap in the hexadecimal text form
    banners/harbour.gif     a 468 x 60 banner
    banners/harbour.bmp     the same banner as a bitmap with a 4-bit colour table

and the residence section of the page-description white pages (make_residence_section).
"""

import os
import shutil
import struct

import sample_banners
import sample_type

# The smallest GIF: one white pixel.
SMALLEST_GIF = bytes.fromhex("47494638396101000100800000ffffff00000021f90401000000002c00000000"
                             "010001000002024401003b")

HEADER = [
    "1 9 1.0 |Arial| FT",
    "2 11 1.0 |Arial Bold| FT",
    "3 14 -1 |Arial Black| FT",
    "600 2 20 40 320 0 260 20 10 10 20 20 PF",
    "6 24 ID",
    "- LD",
    "0 YD",
    "0 TA",
]

# Pixels of the picture, rows from the top: a grey ramp, and one red pixel in the last row.
PICTURE_WIDTH, PICTURE_HEIGHT = 8, 4


def picture_pixel(x, y):
    if (x, y) == (PICTURE_WIDTH - 1, PICTURE_HEIGHT - 1):
        return (255, 0, 0)
    grey = (x * 255) // (PICTURE_WIDTH - 1)
    return (grey, grey, grey)


def bitmap_file(width, height, bits, table, rows):
    """A Windows bitmap: file header, information header, colour table, rows bottom-up."""
    table_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in table)
    pixels = b"".join(reversed(rows))
    offset = 14 + 40 + len(table_bytes)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835,
                          2835, len(table), 0)
            + table_bytes + pixels)


def pad(row):
    return row + b"\0" * (-len(row) % 4)


def picture():
    rows = [pad(b"".join(bytes(reversed(picture_pixel(x, y))) for x in range(PICTURE_WIDTH)))
            for y in range(PICTURE_HEIGHT)]
    return bitmap_file(PICTURE_WIDTH, PICTURE_HEIGHT, 24, [], rows)


def banner_bitmap():
    """468 x 60 with 16 colours: vertical stripes of the table's colours."""
    table = [(i * 16, 255 - i * 16, 128) for i in range(16)]
    row = pad(bytes(((x // 30) % 16) << 4 | ((x + 1) // 30) % 16 for x in range(0, 468, 2)))
    return bitmap_file(468, 60, 4, table, [row] * 60)


def banner_gif():
    """The 468 x 60 harbour banner."""
    return sample_banners.banner_picture("harbour")


LOGO = ["16", "4", "logo", "0x00, 0x00, ", "0x18, 0x18, ", "0x3c, 0x3c, ", "0xff, 0xff, "]


def first_page(headings):
    heading = headings[0]
    return [
        "0 0 COL",
        "0 30 (f3:14) C(3) |HARBOUR CITY  YELLOW PAGES  2026| H1",
        "1 40 COL",
        "-1 60 (f2:11) C(0) |%s|%s| LH" % (heading.upper(), heading),
        "40 75 (f1:9) C(0) |%s Co 1 Harbour Rd------ 555-0101| T" % heading,
        "40 87 (f1:9) C(0) |Bay %s| T" % heading,
        "150 87 (f1:9) C(0) |----| T",
        "200 87 (f1:9) C(0) |555-0102| T",
        "40 99 (f1:9) C(0) |See %s| T" % headings[1],
        "40 111 (f1:9) C(2) |Withdrawn listing| T",
        "40 123 (f1:9) C(1) |Harbour %s| T" % heading,
        "40 123 (f1:9) C(3) |Harbour %s| T" % heading,
        "-1 135 (f1:9) C(0) |www.harbour.test|http://127.0.0.1/harbour| CU",
        "40 140 300 140 1 5 L",
        "40 150 1 1 C(3) |LOGO.TXT| IMG",
        "2 40 COL",
        "320 150 580 150 580 250 320 250 0 1 P",
        "330 160 100 50 1 1 RGB(0,0,255) |Ad.bmp|http://127.0.0.1/ad| DIBU",
        "330 220 2 2 C(3) |Ad.bmp| D",
        "330 240 1 1 RGB(255,0,0) |ad.bmp| TD",
        "Made by sample_pages.py %",
    ]


def listing_page(heading, first):
    lines = ["1 40 COL", "-1 60 (f2:11) C(0) |%s| LT" % heading.upper()]
    for n in range(5):
        lines.append("40 %d (f1:9) C(0) |%s %d Harbour Rd 555-01%02d| T"
                     % (75 + 12 * n, heading, n + 1, first + n))
    return lines


def service_page():
    """Page 124: its own number, a sub-heading, service numbers in the phone column and a
    listing sent to the blue pages."""
    return [
        "124 BPage",
        "0 0 COL",
        "0 30 (f3:14) C(3) |HARBOUR CITY  YELLOW PAGES  2026| H1",
        "1 40 COL",
        "40 60 (f2:11) C(0) |EMERGENCY AND INFORMATION| H2",
        "40 75 (f1:9) C(0) |Directory Assistance| T",
        "150 75 (f1:9) C(0) |----| T",
        "200 75 (f1:9) C(0) |Dial 1411| T",
        "40 87 (f1:9) C(0) |Operator| T",
        "150 87 (f1:9) C(0) |----| T",
        "200 87 (f1:9) C(0) |Dial 0| T",
        "40 99 (f1:9) C(0) |Harbour City Offices SEE BLUE PAGES| T",
    ]


def write_lines(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_pages(book_folder, headings):
    section = os.path.join(book_folder, "s00")
    write_lines(os.path.join(section, "wp.fnt"), HEADER)
    write_lines(os.path.join(section, "00", "wp0001.kvf"), first_page(headings))
    write_lines(os.path.join(section, "00", "wp0002.pls"), listing_page(headings[1], 20))
    write_lines(os.path.join(section, "01", "wp0023.kvf"), listing_page(headings[2], 30))
    write_lines(os.path.join(section, "01", "wp0024.kvf"), service_page())
    write_lines(os.path.join(section, "00", "logo.txt"), LOGO)
    for folder in ("00", "01"):
        write_bytes(os.path.join(section, folder, "ad.bmp"), picture())
    write_bytes(os.path.join(book_folder, "banners", "harbour.gif"), banner_gif())
    write_bytes(os.path.join(book_folder, "banners", "harbour.bmp"), banner_bitmap())


# The page-description residence section of the sample white pages: its header with the book's
# private fonts (copies of Liberation fonts under names of at most 15 characters), its pages
# of listings in two columns, a one-bit bitmap and the page-range name list of its pages.
#
# A font's character height is its size times its size factor times 2 at zoom 100, so that a
# listing face of size 8 with the factor 0.5 is 8 units high and a listing line 11 units apart
# holds it. The columns start at 24 and 324 and are 292 wide: a listing's name and address, a
# run of leader dots and its phone number fit on one line, or the address and the number go on
# an indented second line.
RESIDENCE_HEADER = [
    "1 8 0.5 libsans.ttf |Liberation Sans| FT",
    "2 8 0.5 libsansb.ttf |Liberation Sans| FT",
    "3 14 -1 libsansb.ttf |Liberation Sans| FT",
    "600 2 20 24 324 0 0 0 292 8 10 10 20 20 PD",
    "6 24 ID",
    ". LD",
]
PRIVATE_FONTS = {"libsans.ttf": "LiberationSans-Regular.ttf",
                 "libsansb.ttf": "LiberationSans-Bold.ttf"}
FONT_FOLDERS = ["/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/liberation2",
                "/usr/share/fonts/liberation-sans", "/usr/share/fonts/liberation"]
COLUMNS = ((1, 24), (2, 324))
COLUMN_WIDTH = 292
LISTING_SIZE = 8
# Liberation Sans has the advance widths of Helvetica, whose metrics sample_type reads.
LISTING_FONT = "Helvetica"
LISTINGS_PER_COLUMN = 60
LINE_STEP = 11
FIRST_LINE = 60
GIVEN_INDENT = 12
SECOND_LINE_INDENT = 18
# The room the leader dots need at least between the address and the number.
LEADER_ROOM = 12
CREST = ["16", "3", "crest", "0x81, 0x81, ", "0x42, 0x42, ", "0x3c, 0x3c, "]


def listing_text(listing, previous):
    """A listing's line as the book prints it: the surname in capitals, or a blank and the
    given name alone under a listing of the same surname."""
    if listing.surname and previous is not None and previous.surname == listing.surname:
        name = " " + listing.given
    elif listing.surname:
        name = "%s %s" % (listing.surname.upper(), listing.given)
    else:
        name = listing.name.upper()
    return "%s|%s|%s" % (name, listing.street, listing.phone_text())


def _fits(text, indent):
    return sample_type.width(LISTING_FONT, LISTING_SIZE, text) + LEADER_ROOM <= (
        COLUMN_WIDTH - indent)


def _line_runs(column, x, y, text, phone):
    """A listing line as three runs: the text from x, leader dots the page draws across the
    gap, and the number at the right edge of the column that starts at column."""
    right = column + COLUMN_WIDTH
    return ["%d %d (f1:8) C(0) |%s| T" % (x, y, text),
            "%d %d (f1:8) C(0) |...| T" % (right - 60, y),
            "%d %d (f1:8) C(0) |%s| T" % (right, y, phone)]


def residence_lines(column, y, listing):
    """The record lines of a listing in the column that starts at column, from y: name,
    address, leader dots and number on one line, or the name alone and the rest on an indented
    second line when that does not fit; answers the lines and the y of the next listing."""
    name, address, phone = listing.split("|")
    indent = GIVEN_INDENT if name.startswith(" ") else 0
    name = name.strip()
    whole = "%s %s" % (name, address)
    if _fits("%s... %s" % (whole, phone), indent):
        return _line_runs(column, column + indent, y, whole, phone), y + LINE_STEP
    return (["%d %d (f1:8) C(0) |%s| T" % (column + indent, y, name)]
            + _line_runs(column, column + SECOND_LINE_INDENT, y + LINE_STEP, address, phone),
            y + 2 * LINE_STEP)


def residence_page(lines_of_page, title):
    lines = ["0 0 COL", "0 30 (f3:14) C(0) |%s| H1" % title]
    lowest = 0
    for column, x in COLUMNS:
        lines.append("%d 40 COL" % column)
        part = lines_of_page[(column - 1) * LISTINGS_PER_COLUMN:column * LISTINGS_PER_COLUMN]
        y = FIRST_LINE
        for listing in part:
            records, y = residence_lines(x, y, listing)
            lines += records
        lowest = max(lowest, y)
    lines.append("%d %d 1 1 C(3) |Crest.txt| IMG" % (COLUMNS[1][1], lowest))
    return lines


def listing_name(listing):
    """The name the page-range list gives a listing: SURNAME GIVEN or the business name."""
    if listing.surname:
        return ("%s %s" % (listing.surname, listing.given)).upper()
    return listing.name.upper()


def make_residence_section(book_folder, listings, title):
    """Pages from 1 in s00/NN/, the name list residents.lst and the fonts in xtr/, from the
    listings (tools/sample_listings.py) in book order; answers the page count."""
    section = os.path.join(book_folder, "s00")
    write_lines(os.path.join(section, "wp.fnt"), RESIDENCE_HEADER)
    per_page = 2 * LISTINGS_PER_COLUMN
    texts = [listing_text(listing, listings[i - 1] if i else None)
             for i, listing in enumerate(listings)]
    starts = range(0, len(listings), per_page)
    names = ["Residence", str(len(starts))]
    for number, start in enumerate(starts, 1):
        page = listings[start:start + per_page]
        # A page begins with the whole name, even under a listing of the same surname.
        lines = [listing_text(page[0], None)] + texts[start + 1:start + per_page]
        write_lines(os.path.join(section, "%02d" % (number // 100), "wp%04d.kvf" % (number % 100)),
                    residence_page(lines, title))
        names += ["%d|%s" % (number, listing_name(page[0])),
                  "%d|%s" % (number, listing_name(page[-1]))]
    for folder in sorted({"%02d" % (number // 100) for number in range(1, len(starts) + 1)}):
        write_lines(os.path.join(section, folder, "crest.txt"), CREST)
    write_lines(os.path.join(book_folder, "residents.lst"), names)
    fonts = os.path.join(book_folder, "xtr")
    os.makedirs(fonts, exist_ok=True)
    for copy, name in PRIVATE_FONTS.items():
        source = next((os.path.join(d, name) for d in FONT_FOLDERS
                       if os.path.exists(os.path.join(d, name))), None)
        if source is None:
            raise SystemExit("Liberation font missing: %s (install fonts-liberation)" % name)
        shutil.copyfile(source, os.path.join(fonts, copy))
    return len(starts)
