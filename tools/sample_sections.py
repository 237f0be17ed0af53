"""The PDF sections of the sample yellow pages, made by public tools.

Ghostscript writes the pages from a PostScript program with pdfmarks: article threads (one per
heading, a bead per column run of its listings), the marker threads "** DISPLAY AD **" and
"** INCOLUMN AD **" over the ads as the production process leaves them, links (to pages, to the
web and to phone numbers) and "** DISPLAY AD NOT FOUND **" notes where an ad was not placed.
qpdf then adds what pdfmarks cannot say (page label styles, and each page's /B list of the
beads on it) from a JSON update, and makes the linearised copy.

The pages, on yellow paper:
  i         the cover in colour, with a link to the Plumbers' first page and one to the web
  ii, iii   front matter: the table of contents (each heading linked to its page) and a page
            of useful numbers
  Y-1 ...   the listings: category headings over four columns of listings (name in bold,
            leader dots, phone number; the address below), bold listings and boxed in-column
            ads, quarter- and half-page display ads with pictures, a two-page ad over a spread
            of facing pages, empty ad spaces with their notes, and a linked ad with its
            "** TEXT **" note
  A         a page for notes
"""

import json
import os
import random
import subprocess

from sample_type import LATIN1_PROLOGUE, fit, ps_text, width

PAGE_WIDTH, PAGE_HEIGHT = 612, 792
LEFT, RIGHT, GUTTER, COLUMNS = 30, 582, 9, 4
COLUMN_WIDTH = (RIGHT - LEFT - GUTTER * (COLUMNS - 1)) / COLUMNS
TOP, BOTTOM = 748, 36
SIZE, LEADING = 6.8, 8.0
HALF = (TOP + BOTTOM) / 2
PAPER = "1 0.96 0.72"
FRONT_PAGES = 3
# Colours of the display ads: background, band, text.
AD_COLOURS = [("0.95 0.3 0.2", "1 0.85 0.2", "1 1 1"), ("0.1 0.35 0.7", "0.95 0.95 1", "1 1 1"),
              ("0.15 0.55 0.3", "1 1 0.9", "1 1 1"), ("0.5 0.2 0.55", "1 0.9 0.5", "1 1 1")]


def write_pdf(postscript, target):
    """Runs the PostScript program through Ghostscript's PDF writer into target."""
    source = target + ".ps"
    with open(source, "w", encoding="latin-1") as f:
        f.write(postscript)
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-o", target, source], check=True)
    os.remove(source)


def pdf_objects(path):
    """The objects of the PDF at path as qpdf's JSON gives them: {"obj:N 0 R": {"value": ...}}."""
    dump = subprocess.run(["qpdf", "--json-output", "--json-stream-data=none",
                           "--json-key=qpdf", path], check=True, capture_output=True).stdout
    return json.loads(dump)["qpdf"][1]


def catalog_of(objects):
    """The document catalogue's key and value among pdf_objects."""
    return next((k, v["value"]) for k, v in objects.items()
                if isinstance(v.get("value"), dict) and v["value"].get("/Type") == "/Catalog")


def update_pdf(source, changes, target):
    """Writes target as the PDF at source with the objects of changes replaced."""
    update = target + ".json"
    with open(update, "w", encoding="utf-8") as f:
        json.dump({"qpdf": [{"jsonversion": 2}, changes]}, f)
    subprocess.run(["qpdf", source, "--update-from-json=" + update, target], check=True)
    os.remove(update)


def column_x(column):
    return LEFT + column * (COLUMN_WIDTH + GUTTER)


class Page:
    """One page being laid out: its PostScript, the floor of each column (ads take the space
    below it) and its pdfmarks."""

    def __init__(self, number):
        self.number = number  # from 1, as pdfmarks count
        self.ps = []
        self.marks = []
        self.floors = [BOTTOM] * COLUMNS
        self.headings = []

    def rect_link(self, rect, target):
        """A link over rect: a page number or a URI."""
        if isinstance(target, int):
            self.marks.append("[/Rect [%d %d %d %d] /Page %d /View [/XYZ null null null] "
                              "/Border [0 0 0] /Subtype /Link /LNK pdfmark" % (*rect, target))
        else:
            self.marks.append("[/Rect [%d %d %d %d] /Border [0 0 0] /Action << /Subtype /URI "
                              "/URI %s >> /Subtype /Link /ANN pdfmark" % (*rect, ps_text(target)))

    def bead(self, title, rect):
        self.marks.append("[/Title %s /Rect [%d %d %d %d] /Page %d /ARTICLE pdfmark"
                          % (ps_text(title), *[round(v) for v in rect], self.number))


def _font(name, size):
    return "/%s findfont %.1f scalefont setfont" % (name, size)


def _text(page, font, size, x, y, text, colour="0 setgray"):
    page.ps.append("%s %s %.2f %.2f moveto %s show" % (colour, _font(font, size), x, y,
                                                      ps_text(text)))


def _phone_link(listing):
    return "tel:" + "".join(listing.phone)


def _web(listing):
    return "www." + "".join(c for c in listing.name.lower() if c.isalnum())[:18] + ".test"


def _picture(page, x, y, w, h, kind, colours):
    """A picture drawn in the ad: a harbour scene, a house or a sun over hills, with an
    embedded raster sky for the first kind."""
    back, band, _ = colours
    ps = page.ps
    ps.append("gsave %.1f %.1f %.1f %.1f rectclip" % (x, y, w, h))
    if kind == 0:
        # A sky as a small RGB image stretched over the picture.
        rows = []
        for row in range(8):
            rows.append("".join("%02x%02x%02x" % (90 + 15 * row, 150 + 10 * row, 255)
                                for _ in range(8)))
        ps.append("gsave %.1f %.1f translate %.1f %.1f scale 8 8 8 [8 0 0 -8 0 8] "
                  "{<%s>} false 3 colorimage grestore" % (x, y, w, h, "".join(rows)))
        ps.append("0.1 0.3 0.6 setrgbcolor %.1f %.1f %.1f %.1f rectfill" % (x, y, w, h * 0.3))
        ps.append("0.55 0.3 0.1 setrgbcolor newpath %.1f %.1f moveto %.1f %.1f lineto "
                  "%.1f %.1f lineto %.1f %.1f lineto closepath fill"
                  % (x + w * 0.2, y + h * 0.3, x + w * 0.8, y + h * 0.3, x + w * 0.7,
                     y + h * 0.18, x + w * 0.3, y + h * 0.18))
        ps.append("1 setgray newpath %.1f %.1f moveto %.1f %.1f lineto %.1f %.1f lineto "
                  "closepath fill" % (x + w * 0.5, y + h * 0.32, x + w * 0.5, y + h * 0.85,
                                      x + w * 0.72, y + h * 0.34))
    elif kind == 1:
        ps.append("%s setrgbcolor %.1f %.1f %.1f %.1f rectfill" % (band, x, y, w, h))
        ps.append("0.7 0.15 0.1 setrgbcolor newpath %.1f %.1f moveto %.1f %.1f lineto "
                  "%.1f %.1f lineto closepath fill" % (x + w * 0.2, y + h * 0.55, x + w * 0.5,
                                                       y + h * 0.9, x + w * 0.8, y + h * 0.55))
        ps.append("0.95 0.9 0.8 setrgbcolor %.1f %.1f %.1f %.1f rectfill"
                  % (x + w * 0.25, y + h * 0.1, w * 0.5, h * 0.45))
        ps.append("0.3 0.2 0.1 setrgbcolor %.1f %.1f %.1f %.1f rectfill"
                  % (x + w * 0.45, y + h * 0.1, w * 0.1, h * 0.25))
    else:
        ps.append("0.6 0.85 1 setrgbcolor %.1f %.1f %.1f %.1f rectfill" % (x, y, w, h))
        ps.append("1 0.8 0.1 setrgbcolor newpath %.1f %.1f %.1f 0 360 arc fill"
                  % (x + w * 0.7, y + h * 0.65, min(w, h) * 0.18))
        ps.append("0.2 0.6 0.25 setrgbcolor newpath %.1f %.1f moveto %.1f %.1f %.1f %.1f "
                  "%.1f %.1f curveto %.1f %.1f lineto closepath fill"
                  % (x, y + h * 0.3, x + w * 0.3, y + h * 0.6, x + w * 0.6, y + h * 0.1,
                     x + w, y + h * 0.4, x + w, y))
    ps.append("grestore 0 setgray 0.5 setlinewidth %.1f %.1f %.1f %.1f rectstroke"
              % (x, y, w, h))


def _display_ad(page, rect, business, heading_page, colours, kind, tagline):
    """A display ad filling rect: name, tagline, picture, phone and web address, with links
    to the phone number, the web and the heading's first page, under a display-ad bead."""
    x, y, w, h = rect
    back, band, ink = colours
    page.ps.append("%s setrgbcolor %.1f %.1f %.1f %.1f rectfill" % (back, x, y, w, h))
    page.ps.append("0 setgray 1.5 setlinewidth %.1f %.1f %.1f %.1f rectstroke" % (x, y, w, h))
    name = fit("Helvetica-Bold", 16, business.name, w - 16)
    _text(page, "Helvetica-Bold", 16, x + 8, y + h - 24, name, ink + " setrgbcolor")
    _text(page, "Helvetica-Oblique", 9, x + 8, y + h - 38, fit("Helvetica-Oblique", 9, tagline,
                                                                 w - 16), ink + " setrgbcolor")
    picture_h = h - 100
    if picture_h > 30:
        _picture(page, x + 8, y + 52, w - 16, picture_h, kind, colours)
    phone = business.phone_text()
    _text(page, "Helvetica-Bold", 14, x + 8, y + 30, phone, band + " setrgbcolor")
    phone_w = width("Helvetica-Bold", 14, phone)
    page.rect_link((x + 8, y + 27, x + 8 + phone_w, y + 42), _phone_link(business))
    web = _web(business)
    _text(page, "Helvetica", 8, x + 8, y + 14, web, ink + " setrgbcolor")
    page.rect_link((x + 8, y + 12, x + 8 + width("Helvetica", 8, web), y + 22),
                   "http://127.0.0.1/" + web)
    more = "See our listing under %s" % business.heading
    more_x = x + w - 8 - width("Helvetica", 7, more)
    _text(page, "Helvetica", 7, more_x, y + 5, more, ink + " setrgbcolor")
    page.rect_link((more_x, y + 3, x + w - 8, y + 12), heading_page)
    page.bead("** DISPLAY AD **", (x, y, x + w, y + h))


def _ad_note(page, title, rect, business):
    """A production note on an ad: the business's name, phone and heading sections."""
    contents = "** NAME **\r%s\r** PHONE **\r%s\r** HEADING **\r%s" % (
        business.name, business.phone_text(), business.heading)
    page.marks.append("[/Rect [%d %d %d %d] /Title %s /Contents %s "
                      "/Subtype /Text /Open false /ANN pdfmark"
                      % (*[round(v) for v in rect], ps_text(title), ps_text(contents)))


def _missing_ad(page, rect, businesses):
    """An ad space whose ads were not found: a dashed frame and a production note for each."""
    x, y, w, h = rect
    page.ps.append("0.6 setgray [4 3] 0 setdash 0.8 setlinewidth %.1f %.1f %.1f %.1f "
                   "rectstroke [] 0 setdash" % (x, y, w, h))
    _text(page, "Helvetica-Bold", 10, x + w / 2 - 40, y + h / 2, "AD SPACE", "0.6 setgray")
    page.bead("** FILLER **", (x, y, x + w, y + h))
    for i, business in enumerate(businesses):
        left = x + 4 + 24 * i
        _ad_note(page, "** DISPLAY AD NOT FOUND **", (left, y + h - 24, left + 20, y + h - 4),
                 business)


def _linked_ad(page, rect, business, heading_page, colours, missing):
    """A display ad whose note production has linked (a "** TEXT **" note at its centre), on a
    page that still has a note of an ad not found."""
    x, y, w, h = rect
    _display_ad(page, rect, business, heading_page, colours, 1, "Ask about our guarantee")
    cx, cy = x + w / 2, y + h / 2
    _ad_note(page, "** TEXT **", (cx, cy - 2, cx + 2, cy), business)
    _ad_note(page, "** DISPLAY AD NOT FOUND **", (x + 4, y + h + 4, x + 24, y + h + 24), missing)


class Layout:
    """Flows the headings' listings over pages, column by column, around the ads."""

    def __init__(self, listings, title, seed):
        self.listings = listings
        self.title = title
        self.rng = random.Random(seed)
        self.pages = []
        self.heading_pages = {}
        self.ad_number = 0
        self.spread = None  # the business and colours of the two-page ad

    def new_page(self):
        number = FRONT_PAGES + len(self.pages) + 1
        page = Page(number)
        self.pages.append(page)
        return page

    def reserve_ads(self, page, heading):
        """Places the page's display ads before its listings: every third page a quarter-page
        ad, every fifth a half-page ad, and on the second and third listing pages (a spread of
        facing pages) one ad over both; every seventh page leaves its ad space empty, or on later
        such pages holds an ad production has linked beside a note of one not found."""
        index = len(self.pages)
        business = self.rng.choice(self.listings[heading])
        heading_page = self.heading_pages.get(heading, page.number)
        colours = AD_COLOURS[self.ad_number % len(AD_COLOURS)]
        tagline = self.rng.choice(["Family owned since 1968", "Free quotes - open 7 days",
                                   "Serving the whole harbour", "Call us first",
                                   "Friendly local experts", "Fast, reliable, affordable"])
        kind = self.ad_number % 3
        if index in (2, 3):
            # The two-page ad: the lower half of both pages of the spread, one picture.
            rect = (LEFT, BOTTOM, RIGHT - LEFT, HALF - BOTTOM - 6)
            page.floors = [HALF] * COLUMNS
            if index == 2:
                self.spread = (business, colours)
                _display_ad(page, rect, business, heading_page, colours, 2,
                            "Two pages of savings - see opposite")
            else:
                business, colours = self.spread
                _display_ad(page, rect, business, heading_page, colours, 0,
                            "Everything for the harbour home")
        elif index % 7 == 6:
            # The first such page has two ads not found; later ones a linked ad and one not
            # found.
            rect = (column_x(2), BOTTOM, 2 * COLUMN_WIDTH + GUTTER, HALF - BOTTOM - 6)
            page.floors[2] = page.floors[3] = HALF
            names = self.listings[heading]
            other = names[(names.index(business) + 1) % len(names)]
            if index == 6:
                _missing_ad(page, rect, [business, other])
            else:
                _linked_ad(page, rect, business, heading_page, colours, other)
        elif index % 5 == 4:
            rect = (LEFT, BOTTOM, RIGHT - LEFT, HALF - BOTTOM - 6)
            page.floors = [HALF] * COLUMNS
            _display_ad(page, rect, business, heading_page, colours, kind, tagline)
        elif index % 3 == 1:
            rect = (column_x(2), BOTTOM, 2 * COLUMN_WIDTH + GUTTER, HALF - BOTTOM - 6)
            page.floors[2] = page.floors[3] = HALF
            _display_ad(page, rect, business, heading_page, colours, kind, tagline)
        else:
            return
        self.ad_number += 1

    def run(self, headings):
        page = self.new_page()
        self.reserve_ads(page, headings[0])
        column, y = 0, TOP
        for heading in headings:
            self.heading_pages.setdefault(heading, page.number)
            items = [("heading", None)] + [("listing", b) for b in self.listings[heading]]
            bead_top, i = y, 0
            while i < len(items):
                kind, business = items[i]
                need = self.item_height(kind, business, i)
                if y - need < page.floors[column]:
                    if y < bead_top:
                        page.bead(heading, (column_x(column) - 2, y, column_x(column)
                                            + COLUMN_WIDTH + 2, bead_top))
                    column += 1
                    if column == COLUMNS:
                        page = self.new_page()
                        self.reserve_ads(page, heading)
                        column = 0
                    y = TOP
                    bead_top = y
                    if kind == "listing" and i > 0:
                        y = self.continued(page, column, y, heading)
                    continue
                if heading not in page.headings:
                    page.headings.append(heading)
                y = self.draw(page, column, y, kind, business, heading, i)
                i += 1
            page.bead(heading, (column_x(column) - 2, y, column_x(column) + COLUMN_WIDTH + 2,
                                bead_top))
            y -= 6
        return self.pages

    @staticmethod
    def item_height(kind, business, i):
        if kind == "heading":
            return 16
        if i % 17 == 5:
            return 52  # a boxed in-column ad
        if i % 9 == 3:
            return 3 * LEADING + 2  # a bold listing
        return 2 * LEADING

    def continued(self, page, column, y, heading):
        _text(page, "Helvetica-Bold", SIZE, column_x(column), y - SIZE,
              heading.upper() + " - Cont'd")
        return y - LEADING - 2

    def draw(self, page, column, y, kind, business, heading, i):
        x = column_x(column)
        if kind == "heading":
            page.ps.append("0.15 setgray %.2f %.2f %.2f 12 rectfill" % (x, y - 12, COLUMN_WIDTH))
            _text(page, "Helvetica-Bold", 8, x + 3, y - 9, heading.upper(), "1 setgray")
            return y - 16
        if i % 17 == 5:
            return self.boxed_ad(page, x, y, business)
        bold = i % 9 == 3
        size = SIZE + 1.2 if bold else SIZE
        baseline = y - size
        phone = business.phone_text()
        font = "Helvetica-Bold"
        name = fit(font, size, business.name, COLUMN_WIDTH - width(font, size, phone) - 8)
        _text(page, font, size, x, baseline, name)
        phone_x = x + COLUMN_WIDTH - width(font, size, phone)
        dot = width("Helvetica", size, ".")
        start = x + width(font, size, name) + 2
        dots = int((phone_x - start - 2) / dot)
        if dots > 0:
            _text(page, "Helvetica", size, phone_x - 2 - dots * dot, baseline, "." * dots)
        _text(page, font, size, phone_x, baseline, phone)
        _text(page, "Helvetica", SIZE, x + 6, baseline - LEADING, business.street + ", "
              + business.community)
        if bold:
            _text(page, "Helvetica-Oblique", SIZE, x + 6, baseline - 2 * LEADING,
                  "Open 7 days - free quotes")
            return y - 3 * LEADING - 2
        return y - 2 * LEADING

    def boxed_ad(self, page, x, y, business):
        top, height = y - 2, 48
        page.ps.append("0 setgray 1 setlinewidth %.2f %.2f %.2f %d rectstroke"
                       % (x + 1, top - height, COLUMN_WIDTH - 2, height))
        name = fit("Helvetica-Bold", 9, business.name, COLUMN_WIDTH - 10)
        _text(page, "Helvetica-Bold", 9, x + 5, top - 12, name)
        _text(page, "Helvetica", SIZE, x + 5, top - 22, business.street + ", "
              + business.community)
        _text(page, "Helvetica-Oblique", SIZE, x + 5, top - 31, "Licensed & insured")
        phone = business.phone_text()
        _text(page, "Helvetica-Bold", 10, x + 5, top - 44, phone)
        page.rect_link((x + 5, top - 46, x + 5 + width("Helvetica-Bold", 10, phone), top - 35),
                       _phone_link(business))
        page.bead("** INCOLUMN AD **", (x + 1, top - height, x + COLUMN_WIDTH - 1, top))
        return top - height - 4


def _page_head(page, title, label):
    head = page.headings[0].upper() if page.headings else ""
    tail = page.headings[-1].upper() if page.headings else ""
    guide = head if head == tail else "%s - %s" % (head, tail)
    page.ps.insert(0, "%s setrgbcolor 0 0 612 792 rectfill" % PAPER)
    if page.number % 2:
        _text(page, "Helvetica-Bold", 9, RIGHT - width("Helvetica-Bold", 9, label), 766, label)
        _text(page, "Helvetica-Bold", 9, LEFT, 766, guide)
    else:
        _text(page, "Helvetica-Bold", 9, LEFT, 766, label)
        _text(page, "Helvetica-Bold", 9, RIGHT - width("Helvetica-Bold", 9, guide), 766, guide)
    _text(page, "Helvetica", 7, (PAGE_WIDTH - width("Helvetica", 7, title)) / 2, 767, title)
    page.ps.append("0 setgray 0.4 setlinewidth %d 760 moveto %d 760 lineto stroke" % (LEFT, RIGHT))


def _cover(title, plumbers):
    """The cover; plumbers: the page number of the Plumbers' first page, from 1."""
    return [
        "1 0.85 0.1 setrgbcolor 0 0 612 792 rectfill",
        "0.1 0.1 0.1 setrgbcolor 0 600 612 120 rectfill",
        "1 0.85 0.1 setrgbcolor " + _font("Helvetica-Bold", 34),
        "50 668 moveto %s show" % ps_text(title),
        _font("Helvetica", 16) + " 50 630 moveto (2026  -  Business directory) show",
        "0.85 0.2 0.1 setrgbcolor newpath 420 330 110 0 360 arc fill",
        "1 setgray " + _font("Helvetica-Bold", 30) + " 360 335 moveto (LOCAL) show",
        _font("Helvetica-Bold", 22) + " 370 305 moveto (& FREE) show",
        "0.1 0.1 0.1 setrgbcolor 72 540 300 40 rectfill",
        "1 0.85 0.1 setrgbcolor " + _font("Helvetica-Bold", 14),
        "82 554 moveto (Need a plumber? Turn to page Y-%d) show" % (plumbers - FRONT_PAGES),
        "0.1 0.1 0.1 setrgbcolor 72 480 300 24 rectfill",
        "1 setgray " + _font("Helvetica", 12) + " 82 487 moveto (Spring offers online) show",
        "0.1 0.1 0.1 setrgbcolor " + _font("Helvetica", 9),
        "50 60 moveto (Harbour City Directories - your guide to local business) show",
        "[/Rect [72 540 372 580] /Page %d /View [/XYZ null null null] /Subtype /Link "
        "/LNK pdfmark" % plumbers,
        "[/Rect [72 480 372 504] /Action << /Subtype /URI /URI (http://127.0.0.1/spring) >> "
        "/Subtype /Link /ANN pdfmark",
        "showpage"]


def _contents(headings, heading_pages):
    """The table of contents: each heading with its page label, linked to its page."""
    ps = ["%s setrgbcolor 0 0 612 792 rectfill 0 setgray" % PAPER,
          _font("Helvetica-Bold", 20) + " 50 730 moveto (Contents) show"]
    per_column = (len(headings) + 2) // 3
    for i, heading in enumerate(headings):
        x, y = 50 + 180 * (i // per_column), 700 - 11 * (i % per_column)
        label = "Y-%d" % (heading_pages[heading] - FRONT_PAGES)
        room = 150 - width("Helvetica", 8, heading + label)
        dots = "." * int(room / width("Helvetica", 8, "."))
        ps.append("%s %d %d moveto %s show" % (_font("Helvetica", 8), x, y,
                                               ps_text(heading + " " + dots + " " + label)))
        ps.append("[/Rect [%d %d %d %d] /Page %d /View [/XYZ null null null] /Border [0 0 0] "
                  "/Subtype /Link /LNK pdfmark" % (x, y - 2, x + 165, y + 8,
                                                   heading_pages[heading]))
    ps.append("showpage")
    return ps


def _useful_numbers(communities):
    ps = ["%s setrgbcolor 0 0 612 792 rectfill" % PAPER,
          "0.8 0.1 0.1 setrgbcolor 40 650 532 90 rectfill 1 setgray",
          _font("Helvetica-Bold", 24) + " 60 700 moveto (EMERGENCY  000) show",
          _font("Helvetica", 11) + " 60 670 moveto (Police - Fire - Ambulance - Coastguard) show",
          "0 setgray " + _font("Helvetica-Bold", 14) + " 50 610 moveto (Useful numbers) show"]
    numbers = ["Council offices 555 200-1000", "Harbour master 555 200-1010",
               "Ferry information 555 200-1020", "Public library 555 200-1030",
               "Tourist information 555 200-1040", "Hospital 555 200-1050"]
    for i, line in enumerate(numbers):
        ps.append(_font("Helvetica", 10) + " 50 %d moveto %s show" % (585 - 16 * i, ps_text(line)))
    ps.append(_font("Helvetica", 10) + " 50 440 moveto %s show"
              % ps_text("This book covers " + ", ".join(communities) + "."))
    ps.append("showpage")
    return ps


def _notes_page():
    ps = ["%s setrgbcolor 0 0 612 792 rectfill 0 setgray" % PAPER,
          _font("Helvetica-Bold", 14) + " 72 700 moveto (Notes) show",
          "0.6 setgray 0.3 setlinewidth"]
    ps += ["72 %d moveto 540 %d lineto stroke" % (y, y) for y in range(670, 80, -24)]
    return ps + ["showpage"]


def _marker(title, rect, number):
    """A bead of a marker thread, which tells the HTML web edition how to cut the pages."""
    return "[/Title %s /Rect [%d %d %d %d] /Page %d /ARTICLE pdfmark" % (ps_text(title), *rect,
                                                                         number)


def _full_page(page_ps, number):
    """A page without articles, shown whole in the HTML web edition."""
    return page_ps[:-1] + [_marker("** FULL **", (0, 0, PAGE_WIDTH, PAGE_HEIGHT), number),
                           "showpage"]


def _postscript(title, headings, listings, communities, seed):
    layout = Layout(listings, title, seed)
    pages = layout.run(headings)
    plumbers = layout.heading_pages.get("Plumbers", FRONT_PAGES + 1)
    ps = ["<< /PageSize [612 792] >> setpagedevice", LATIN1_PROLOGUE]
    ps += _full_page(_cover(title, plumbers), 1)
    ps += _full_page(_contents(headings, layout.heading_pages), 2)
    ps += _full_page(_useful_numbers(communities), 3)
    # The running header above the columns of every listing page, and the paper the columns
    # lie on (a patch of the margin); first on their page, so that its last bead is still the
    # last heading's.
    first = pages[0]
    first.marks[:0] = [_marker("** ALL **", (0, TOP + 4, PAGE_WIDTH, PAGE_HEIGHT), first.number),
                    _marker("** BACKGROUND **", (2, 380, 22, 400), first.number)]
    for page in pages:
        _page_head(page, title.upper(), "Y-%d" % (page.number - FRONT_PAGES))
        ps += page.ps + page.marks + ["showpage"]
    ps += _full_page(_notes_page(), FRONT_PAGES + len(pages) + 1)
    return "\n".join(ps) + "\n", len(pages), layout.heading_pages


def _bead_lists(objects, catalog):
    """Each page's beads in thread order: {page reference: [bead references]}."""
    threads = catalog["/Threads"]
    if isinstance(threads, str):
        threads = objects["obj:" + threads]["value"]
    pages = {}
    for thread in threads:
        first = objects["obj:" + thread]["value"]["/F"]
        bead = first
        while True:
            value = objects["obj:" + bead]["value"]
            pages.setdefault(value["/P"], []).append(bead)
            bead = value["/N"]
            if bead == first:
                break
    return pages


def add_beads_and_labels(source, label_numbers, target):
    """Writes target as the PDF at source with each page's /B list of its beads and the page
    labels of label_numbers (the /Nums array)."""
    objects = pdf_objects(source)
    catalog_ref, catalog = catalog_of(objects)
    changes = {}
    for page, page_beads in _bead_lists(objects, catalog).items():
        value = dict(objects["obj:" + page]["value"])
        value["/B"] = page_beads
        changes["obj:" + page] = {"value": value}
    labels = dict(catalog)
    labels["/PageLabels"] = {"/Nums": label_numbers}
    changes[catalog_ref] = {"value": labels}
    update_pdf(source, changes, target)


def make_sections(folder, title, headings, listings, communities, seed=1):
    """Writes folder/yellow.pdf and its linearised copy folder/yellow_lin.pdf; answers the
    number of listing pages and {heading: its first page, from 1}."""
    os.makedirs(folder, exist_ok=True)
    raw = os.path.join(folder, "yellow_raw.pdf")
    target = os.path.join(folder, "yellow.pdf")
    postscript, listing_pages, heading_pages = _postscript(title, headings, listings,
                                                           communities, seed)
    write_pdf(postscript, raw)
    add_beads_and_labels(raw, [0, {"/S": "/r"}, FRONT_PAGES, {"/S": "/D", "/P": "u:Y-"},
                               FRONT_PAGES + listing_pages, {"/S": "/A"}], target)
    subprocess.run(["qpdf", "--linearize", "--object-streams=disable", target,
                    os.path.join(folder, "yellow_lin.pdf")], check=True)
    os.remove(raw)
    return listing_pages, heading_pages
