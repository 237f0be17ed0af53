"""The white pages of the sample, made by Ghostscript from a PostScript program: a title page,
dense four-column pages of residence and business listings in a small face (name in bold,
address, leader dots, phone number at the column's right edge) under guide names, and the
government's blue pages at the back; qpdf then gives the pages their labels.

Each placed listing keeps where its words stand on the page (PDF user space, from the bottom
left), so that the indexes made from it find what the page shows.
"""

import os

import sample_sections
from sample_type import LATIN1_PROLOGUE, ps_text, width

PAGE_WIDTH, PAGE_HEIGHT = 612, 792
LEFT, RIGHT = 30, 582
COLUMNS, GUTTER = 4, 10
COLUMN_WIDTH = (RIGHT - LEFT - GUTTER * (COLUMNS - 1)) / COLUMNS
TOP, BOTTOM = 748, 36
SIZE, LEADING = 6.2, 7.0
REGULAR, BOLD = "Helvetica-Narrow", "Helvetica-Narrow-Bold"
INDENT = 6
LINES = int((TOP - BOTTOM) / LEADING)
BLUE = "0.86 0.92 1.0"


class Placed:
    """A listing on its page: page index, the listing's box, (word, box) of the name's and of
    the address's printed words, and the phone number's box."""

    def __init__(self, listing, page, box, name_words, street_words, phone_box):
        self.listing = listing
        self.page = page
        self.box = box
        self.name_words = name_words
        self.street_words = street_words
        self.phone_box = phone_box


def _word_boxes(font, x, baseline, text):
    boxes, cursor = [], x
    for word in text.split(" "):
        w = width(font, SIZE, word)
        boxes.append((word, (round(cursor), round(baseline - 1.5), round(cursor + w),
                             round(baseline + SIZE))))
        cursor += w + width(font, SIZE, " ")
    return boxes


def _bold_part(listing):
    """The part of the name set in bold: a residence's surname, a business's whole name."""
    return listing.surname if listing.surname else listing.name


def _listing_lines(listing):
    """The lines a listing takes in a column: one, or two when name and address do not fit
    beside the phone number."""
    room = COLUMN_WIDTH - width(REGULAR, SIZE, listing.phone_text()) - 8
    line = listing.name + " " + listing.street
    return 1 if width(REGULAR, SIZE, line) + 2 < room else 2


def _place_listing(ps, listing, page, x, top_line):
    """Writes the listing's PostScript at column x from line top_line; answers its Placed."""
    baseline = TOP - LEADING * top_line - SIZE
    bold = _bold_part(listing)
    rest = listing.name[len(bold):].strip()
    words = _word_boxes(BOLD, x, baseline, bold)
    cursor = x + width(BOLD, SIZE, bold) + width(REGULAR, SIZE, " ")
    ps.append("%.2f %.2f moveto B %s show" % (x, baseline, ps_text(bold)))
    if rest:
        words += _word_boxes(REGULAR, cursor, baseline, rest)
        ps.append("R %s show" % ps_text(" " + rest))
        cursor += width(REGULAR, SIZE, rest) + width(REGULAR, SIZE, " ")
    lines = _listing_lines(listing)
    if lines == 2:
        baseline -= LEADING
        cursor = x + INDENT
        ps.append("%.2f %.2f moveto" % (cursor, baseline))
    street_words = _word_boxes(REGULAR, cursor, baseline, listing.street)
    ps.append("R %s show" % ps_text(("" if lines == 2 else " ") + listing.street))
    cursor += width(REGULAR, SIZE, listing.street) + width(REGULAR, SIZE, " ")
    phone = listing.phone_text()
    phone_x = x + COLUMN_WIDTH - width(REGULAR, SIZE, phone)
    dot = width(REGULAR, SIZE, ".")
    dots = int((phone_x - cursor - 2) / dot)
    if dots > 0:
        ps.append("%.2f %.2f moveto %s show" % (phone_x - 1 - dots * dot, baseline,
                                                ps_text("." * dots)))
    ps.append("%.2f %.2f moveto %s show" % (phone_x, baseline, ps_text(phone)))
    phone_box = (round(phone_x), round(baseline - 1.5), round(x + COLUMN_WIDTH),
                 round(baseline + SIZE))
    top = TOP - LEADING * top_line
    box = (round(x), round(baseline - 1.5), round(x + COLUMN_WIDTH), round(top))
    return Placed(listing, page, box, words, street_words, phone_box), lines


def _guide(ps, title, first, last, label, page_number):
    """The page's head: guide names at the outer edge, the book's name and the label."""
    ps.append("/Helvetica-Bold findfont 9 scalefont setfont")
    guide = "%s - %s" % (first, last)
    if page_number % 2:
        ps.append("%d 766 moveto %s show" % (LEFT, ps_text(guide)))
        ps.append("%.2f 766 moveto %s show" % (RIGHT - width("Helvetica-Bold", 9, label),
                                               ps_text(label)))
    else:
        ps.append("%d 766 moveto %s show" % (LEFT, ps_text(label)))
        ps.append("%.2f 766 moveto %s show" % (RIGHT - width("Helvetica-Bold", 9, guide),
                                               ps_text(guide)))
    ps.append("/Helvetica findfont 7 scalefont setfont")
    ps.append("%.2f 767 moveto %s show" % ((PAGE_WIDTH - width("Helvetica", 7, title)) / 2,
                                           ps_text(title)))
    ps.append("0.3 setlinewidth %d 760 moveto %d 760 lineto stroke" % (LEFT, RIGHT))
    for column in range(1, COLUMNS):
        x = LEFT + column * (COLUMN_WIDTH + GUTTER) - GUTTER / 2
        ps.append("0.2 setlinewidth %.2f %d moveto %.2f %d lineto stroke" % (x, TOP, x, BOTTOM))


def _guide_name(listing):
    return (listing.surname or listing.name).upper()


def _listing_pages(ps, listings, title, first_page):
    """Lays the listings out page by page, each community's from a new page; answers the
    placed listings and the page count."""
    placed, page, column, line, on_page = [], first_page, 0, 0, []

    def finish():
        _guide(ps, "%s  -  %s" % (title, on_page[0].community.upper()),
               _guide_name(on_page[0]), _guide_name(on_page[-1]), str(page - first_page + 1),
               page)
        ps.append("showpage")

    def bead():
        """The column's article bead, titled by the letter its first listing begins with."""
        x = LEFT + column * (COLUMN_WIDTH + GUTTER)
        ps.append("[/Title %s /Rect [%d %d %d %d] /Page %d /ARTICLE pdfmark" % (
            ps_text(_guide_name(column_first[0])[0]), x - 2, round(TOP - LEADING * line - 2),
            x + COLUMN_WIDTH + 2, TOP + 2, page + 1))

    column_first = []
    ps.append("R")
    for listing in listings:
        lines = _listing_lines(listing)
        new_community = bool(on_page) and on_page[-1].community != listing.community
        if line + lines > LINES or new_community:
            bead()
            column_first = []
            column, line = (COLUMNS, 0) if new_community else (column + 1, 0)
            if column == COLUMNS:
                finish()
                page, column, on_page = page + 1, 0, []
                ps.append("R")
        x = LEFT + column * (COLUMN_WIDTH + GUTTER)
        spot, taken = _place_listing(ps, listing, page, x, line)
        placed.append(spot)
        on_page.append(listing)
        column_first.append(listing)
        line += taken
    bead()
    finish()
    return placed, page + 1


def _title_page(ps, title, communities):
    ps += ["0.12 0.2 0.45 setrgbcolor 0 560 612 232 rectfill",
           "1 setgray /Helvetica-Bold findfont 40 scalefont setfont",
           "50 700 moveto %s show" % ps_text(communities[0]),
           "/Helvetica findfont 30 scalefont setfont 50 650 moveto (White Pages 2026) show",
           "/Helvetica findfont 13 scalefont setfont",
           "50 600 moveto %s show" % ps_text("Residential and business listings for "
                                             + ", ".join(communities)),
           "0 setgray /Helvetica findfont 12 scalefont setfont",
           "50 480 moveto (How to use this book) show",
           "/Helvetica findfont 9 scalefont setfont",
           "50 460 moveto (Listings are in alphabetical order of surname, then given name.) show",
           "50 446 moveto (Businesses are listed by their trading name among the residences.) show",
           "50 432 moveto (Government offices are in the blue pages at the back of the book.) show",
           "0.12 0.2 0.45 setrgbcolor 0 0 612 40 rectfill",
           "showpage"]


def _blue_pages(ps, offices, first_page, title):
    """The government's offices on blue pages, two columns of departments with their phone
    numbers; answers placed entries (listings with the heading Government)."""
    placed, page, y, column = [], first_page, 720, 0
    x_of = (LEFT, 310)

    def head():
        ps.append(BLUE + " setrgbcolor 0 0 612 792 rectfill 0 setgray")
        ps.append("0.1 0.25 0.6 setrgbcolor 0 770 612 22 rectfill 1 setgray")
        ps.append("/Helvetica-Bold findfont 11 scalefont setfont")
        ps.append("%d 776 moveto %s show 0 setgray" % (LEFT, ps_text(title)))

    head()
    for department, listing in offices:
        if y < 60:
            column += 1
            y = 720
            if column == 2:
                ps.append("showpage")
                page, column = page + 1, 0
                head()
        x = x_of[column]
        if department:
            ps.append("/Helvetica-Bold findfont 9 scalefont setfont")
            ps.append("%d %d moveto %s show" % (x, y, ps_text(department)))
            y -= 13
        ps.append("/Helvetica findfont 8 scalefont setfont")
        phone = listing.phone_text()
        name = listing.name
        ps.append("%d %d moveto %s show" % (x + 8, y, ps_text(name)))
        phone_x = x + 262 - width("Helvetica", 8, phone)
        ps.append("%.2f %d moveto %s show" % (phone_x, y, ps_text(phone)))
        words = [(word, (round(x + 8), y - 2, round(x + 8 + width("Helvetica", 8, name)), y + 8))
                 for word in name.split(" ")]
        placed.append(Placed(listing, page, (x, y - 2, x + 262, y + 8), words, [],
                             (round(phone_x), y - 2, x + 262, y + 8)))
        y -= 11
    ps.append("showpage")
    return placed, page + 1


def make_white_pages(folder, title, communities, listings, offices):
    """Writes folder/white.pdf; answers the placed listings and government offices."""
    os.makedirs(folder, exist_ok=True)
    ps = ["<< /PageSize [612 792] >> setpagedevice", LATIN1_PROLOGUE,
          "/R { /%s findfont %.1f scalefont setfont } bind def" % (REGULAR, SIZE),
          "/B { /%s findfont %.1f scalefont setfont } bind def" % (BOLD, SIZE)]
    _title_page(ps, title, communities)
    placed, blue = _listing_pages(ps, listings, title.upper(), 1)
    government, _ = _blue_pages(ps, offices, blue, "GOVERNMENT  -  BLUE PAGES")
    raw = os.path.join(folder, "white_raw.pdf")
    sample_sections.write_pdf("\n".join(ps) + "\n", raw)
    sample_sections.add_beads_and_labels(
        raw, [0, {"/S": "/r"}, 1, {"/S": "/D"}, blue, {"/S": "/D", "/P": "u:B-"}],
        os.path.join(folder, "white.pdf"))
    os.remove(raw)
    return placed + government
