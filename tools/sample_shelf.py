"""The two small books of the sample that the client tells apart by their type: a textbook and
a catalog, each one PDF section made by Ghostscript with an outline.

    TXT26/text/science.pdf   a school textbook: a title page, a contents page and chapters of
                             running text with headings, a figure in colour and questions;
                             its terms are article threads titled "TERM|Chapter" (one term
                             in two chapters, and CONTENTS on the contents page), searched by
                             the section's term index; the contents term is a smart bookmark
    CAT26/cat/marine.pdf     a chandlery's catalog: a cover and product pages of four items
                             each (picture, item number, description, price), every item an
                             article thread so that its name is searched; the first product's
                             is the smart bookmark of the contents button
    CAT26/cat/keywords.map,  the catalog's keyword index (tools/make_free_text_index.py): each
    products.dat             product found by the words of its name and item line and by its
                             department
    CAT26/cat/featured.htm   its page of featured products, links to their headings
    CAT26/AAAAAAAG/, AAAAAAAH/ the two sections the program added to the catalog and saved:
                             "Specials" (product pages 1 and 2) and "Clearance" (product page
                             3), each a PDF file named by the section code it took; the book
                             file then names them and, after its section records, the next
                             code "AAAAAAAI"
"""

import os
import random
import subprocess

import make_free_text_index
import sample_sections
from sample_type import LATIN1_PROLOGUE, ps_text, width

CHAPTERS = [
    ("Tides and the Moon", ["The sea rises and falls twice a day.",
                            "The pull of the moon and the sun makes the tides.",
                            "Spring tides come when sun and moon pull in line."]),
    ("Weather at Sea", ["Wind is air moving from high pressure to low pressure.",
                        "Sailors read the clouds to see the weather coming.",
                        "A falling barometer warns of a storm."]),
    ("Life in the Harbour", ["Mussels, crabs and weed live on the harbour wall.",
                             "Gulls feed on what the fishing boats bring in.",
                             "Clean water keeps the harbour alive."]),
    ("Boats that Float", ["A boat floats when it pushes aside its own weight of water.",
                          "A wider hull is more stable than a narrow one.",
                          "Ballast low in the hull keeps a boat upright."]),
]

# The terms of each chapter, in chapter order; WATER stands in two chapters.
TERMS = [["TIDES", "MOON", "SPRING TIDES"], ["WIND", "BAROMETER", "CLOUDS", "STORM"],
         ["MUSSELS", "GULLS", "WATER"], ["BALLAST", "HULL", "WATER"]]

PRODUCTS = ["Anchor", "Boat Hook", "Buoy", "Compass", "Deck Shoes", "Dock Line", "Fender",
            "Flare Kit", "Foul Weather Jacket", "Hand Pump", "Life Jacket", "Mooring Rope",
            "Navigation Light", "Oars", "Rope Cleat", "Sail Repair Tape", "Shackle",
            "Signal Horn", "Tide Clock", "Winch Handle"]


def _font(name, size):
    return "/%s findfont %.1f scalefont setfont" % (name, size)


def _outline(entries):
    """pdfmarks of a flat outline: (title, page from 1)."""
    return ["[/Title %s /Page %d /View [/XYZ null null null] /OUT pdfmark" % (ps_text(t), p)
            for t, p in entries]


def _paragraph(ps, text, x, y, size, room):
    """Sets text in lines of at most room points from y down; answers the next y."""
    words, line = text.split(), ""
    for word in words:
        trial = (line + " " + word).strip()
        if width("Times-Roman", size, trial) > room:
            ps.append("%d %.1f moveto %s show" % (x, y, ps_text(line)))
            y -= size * 1.4
            line = word
        else:
            line = trial
    ps.append("%d %.1f moveto %s show" % (x, y, ps_text(line)))
    return y - size * 2


def _textbook_postscript(title):
    ps = ["<< /PageSize [612 792] >> setpagedevice", LATIN1_PROLOGUE,
          "0.1 0.3 0.55 setrgbcolor 0 0 612 792 rectfill 1 setgray",
          _font("Times-Bold", 36) + " 60 600 moveto %s show" % ps_text(title),
          _font("Times-Italic", 16) + " 60 560 moveto (Year 7 - Harbour City Schools) show",
          "showpage", "0 setgray " + _font("Times-Bold", 24) + " 72 700 moveto (Contents) show"]
    for i, (chapter, _) in enumerate(CHAPTERS):
        ps.append(_font("Times-Roman", 13) + " 72 %d moveto %s show"
                  % (660 - 22 * i, ps_text("%d  %s  ....  %d" % (i + 1, chapter, i + 3))))
        ps.append("[/Rect [72 %d 400 %d] /Page %d /View [/XYZ null null null] /Border [0 0 0] "
                  "/Subtype /Link /LNK pdfmark" % (656 - 22 * i, 672 - 22 * i, i + 3))
    ps.append("showpage")
    rng = random.Random(7)
    for i, (chapter, sentences) in enumerate(CHAPTERS):
        ps += ["0 setgray " + _font("Times-Bold", 22),
               "72 700 moveto %s show" % ps_text("Chapter %d: %s" % (i + 1, chapter)),
               _font("Times-Roman", 11)]
        y = 670
        for n in range(5):
            text = " ".join(rng.choice(sentences) for _ in range(6))
            y = _paragraph(ps, text, 72, y, 11, 468)
            if n == 1:
                ps += ["0.85 0.93 1 setrgbcolor 150 %d 312 150 rectfill" % (y - 150),
                       "0.1 0.3 0.6 setrgbcolor newpath 160 %d moveto" % (y - 80)]
                ps += ["%d %d lineto" % (160 + 10 * k, y - 80 + (20 if k % 2 else -20))
                       for k in range(1, 30)]
                ps += ["2 setlinewidth stroke 0 setgray " + _font("Times-Italic", 10),
                       "150 %d moveto %s show" % (y - 164, ps_text("Figure %d.1  %s"
                                                                    % (i + 1, chapter))),
                       _font("Times-Roman", 11)]
                y -= 185
        ps += ["[/Title %s /Rect [72 %d 540 %d] /Page %d /ARTICLE pdfmark"
               % (ps_text(term + "|" + chapter), 640 - 40 * n, 660 - 40 * n, i + 3)
               for n, term in enumerate(TERMS[i])]
        ps += [_font("Times-Bold", 12) + " 72 %d moveto (Questions) show" % (y - 6),
               _font("Times-Roman", 11) + " 72 %d moveto %s show"
               % (y - 24, ps_text("1. Explain in your own words: " + sentences[0].lower())),
               "306 40 moveto %s show" % ps_text(str(i + 3)), "showpage"]
    ps.append("[/Title (CONTENTS|Contents) /Rect [72 560 400 720] /Page 2 /ARTICLE pdfmark")
    ps += _outline([("Contents", 2)] + [(c, i + 3) for i, (c, _) in enumerate(CHAPTERS)])
    return "\n".join(ps) + "\n"


# Products stand four to a page, from the page after the cover.
PRODUCTS_PER_PAGE = 4

# The department each product is listed under in the catalog's keyword index.
DEPARTMENTS = {
    "Anchor": "Mooring", "Boat Hook": "Deck", "Buoy": "Mooring", "Compass": "Navigation",
    "Deck Shoes": "Clothing", "Dock Line": "Mooring", "Fender": "Mooring", "Flare Kit": "Safety",
    "Foul Weather Jacket": "Clothing", "Hand Pump": "Deck", "Life Jacket": "Safety",
    "Mooring Rope": "Mooring", "Navigation Light": "Navigation", "Oars": "Deck",
    "Rope Cleat": "Deck", "Sail Repair Tape": "Sails", "Shackle": "Deck",
    "Signal Horn": "Safety", "Tide Clock": "Navigation", "Winch Handle": "Sails",
}

# The products of the catalog's page of featured products, in its order.
FEATURED = ["Life Jacket", "Compass", "Anchor", "Flare Kit"]


def _product_slots():
    """Each product in catalog order with its page number (from 1), the lower left corner of
    its box and its item number."""
    for n, product in enumerate(PRODUCTS):
        slot = n % PRODUCTS_PER_PAGE
        yield (product, n // PRODUCTS_PER_PAGE + 2, 40 + 276 * (slot % 2),
               410 - 350 * (slot // 2), 100 + n)


def _item_line(number):
    return "Item HM-%04d - marine grade, salt-water tested" % number


def _catalog_postscript(title):
    rng = random.Random(11)
    ps = ["<< /PageSize [612 792] >> setpagedevice", LATIN1_PROLOGUE,
          "0.05 0.2 0.35 setrgbcolor 0 0 612 792 rectfill 1 0.55 0.1 setrgbcolor",
          "0 300 612 120 rectfill 1 setgray " + _font("Helvetica-Bold", 34),
          "40 350 moveto %s show" % ps_text(title),
          _font("Helvetica", 16) + " 40 250 moveto (Spring catalog 2026) show", "showpage"]
    outline = []
    slots = list(_product_slots())
    for start in range(0, len(slots), PRODUCTS_PER_PAGE):
        page = slots[start][1]
        ps.append("0 setgray " + _font("Helvetica-Bold", 12) + " 40 760 moveto %s show"
                  % ps_text(title.upper()))
        for product, _, x, y, item in slots[start:start + PRODUCTS_PER_PAGE]:
            colour = "%.2f %.2f %.2f" % (rng.uniform(0.2, 0.9), rng.uniform(0.2, 0.9),
                                         rng.uniform(0.2, 0.9))
            ps += ["0.93 setgray %d %d 256 330 rectfill" % (x, y),
                   colour + " setrgbcolor newpath %d %d 60 0 360 arc fill" % (x + 128, y + 220),
                   "0 setgray " + _font("Helvetica-Bold", 14),
                   "%d %d moveto %s show" % (x + 10, y + 120, ps_text(product)),
                   _font("Helvetica", 9),
                   "%d %d moveto %s show" % (x + 10, y + 100, ps_text(_item_line(item))),
                   _font("Helvetica-Bold", 18),
                   "%d %d moveto %s show" % (x + 10, y + 20,
                                             ps_text("$%d.95" % rng.randrange(4, 180))),
                   "[/Title %s /Rect [%d %d %d %d] /Page %d /ARTICLE pdfmark"
                   % (ps_text(product), x, y, x + 256, y + 330, page)]
            outline.append((product, page))
        ps += [_font("Helvetica", 9) + " 300 30 moveto (%d) show" % page, "showpage"]
    ps += _outline(outline)
    return "\n".join(ps) + "\n"


def _word_boxes(font, size, x, baseline, text):
    """(word, box) of each word of the text set from x on the baseline, in the page's points."""
    boxes, cursor = [], x
    for word in text.split(" "):
        w = width(font, size, word)
        boxes.append((word, (round(cursor), round(baseline - 2), round(cursor + w),
                             round(baseline + size))))
        cursor += w + width(font, size, " ")
    return boxes


def _product_listings():
    """The products as listings of the catalog's keyword index (the fields of
    make_free_text_index's listing records: name, department, page index, box, ...), each found
    by the words of its name and of its item line where they are printed and by its
    department (over the product's box)."""
    listings = []
    for product, page, x, y, item in _product_slots():
        box = (x, y, x + 256, y + 330)
        department = DEPARTMENTS[product]
        index = page - 1
        fields = [product, department, str(index), *map(str, box), "", "0", "0", str(index),
                  *map(str, box), "", "HM-%04d" % item, "P%04d" % item]
        words = (_word_boxes("Helvetica-Bold", 14, x + 10, y + 120, product)
                 + [(department, box)]
                 + _word_boxes("Helvetica", 9, x + 10, y + 100, _item_line(item)))
        listings.append((fields, index, words))
    return listings


def _featured_page():
    """The catalog's page of featured products (its popular-headings page): one link a line,
    each to the product's heading in the shown section."""
    rows = ['<a href="app:heading=%s" style="display:block;height:22px">%s</a>'
            % (product.replace(" ", "%20"), product) for product in FEATURED]
    return "\r\n".join(["<html>", '<body style="margin:0;font-family:sans-serif">']
                       + rows + ["</body>", "</html>"]) + "\r\n"


def make_textbook(book_folder, title):
    """Writes the textbook's PDF; answers its section records."""
    os.makedirs(os.path.join(book_folder, "text"), exist_ok=True)
    sample_sections.write_pdf(_textbook_postscript(title),
                              os.path.join(book_folder, "text", "science.pdf"))
    return ["** Section4.0 **", "Science|1|text\\science.pdf|1",
            "Index4.0|Contents|3|2||enu",
            "Index4.0|Terms|1|1||enu",
            "SmartBookmark|TOCButton|1|CONTENTS"]


def make_catalog(book_folder, title):
    """Writes the catalog's PDF, its keyword index and its page of featured products; answers
    its section records."""
    folder = os.path.join(book_folder, "cat")
    os.makedirs(folder, exist_ok=True)
    sample_sections.write_pdf(_catalog_postscript(title), os.path.join(folder, "marine.pdf"))
    make_free_text_index.write_keyword_listings(folder, _product_listings(), "products.dat",
                                                "keywords.map")
    with open(os.path.join(folder, "featured.htm"), "w", encoding="latin-1", newline="") as f:
        f.write(_featured_page())
    return ["** Section4.0 **", "Products|4|cat\\marine.pdf|1",
            "Index4.0|Products|2|1||enu",
            "Index4.0|Contents|3|2||enu",
            "Index4.0|Keywords|8|7|cat\\keywords.map|enu|cat\\products.dat|",
            "PopularHeading4.0|cat\\featured.htm",
            "SmartBookmark|TOCButton|2|ANCHOR"]


# The sections the program added to the catalog before it saved the book: title, pages of
# marine.pdf, and the section code that named the file.
SAVED_SECTIONS = [("Specials", "2-3", "AAAAAAAG"), ("Clearance", "4", "AAAAAAAH")]
NEXT_CODE_AFTER_SAVE = "AAAAAAAI"


def save_with_new_sections(book_folder, records):
    """The catalog's book file as the program writes it after two new sections were added: each
    new section's pages in a file named by the next section code, the codes used up, and the
    next code written after the section records. Writes the sections' files; answers the
    records."""
    source = os.path.join(book_folder, "cat", "marine.pdf")
    kept = []
    skip = False
    for line in records:
        if skip:
            skip = False
            continue
        if line == "** NextAutoSectionCode **":
            skip = True
            continue
        kept.append(line)
    for title, pages, code in SAVED_SECTIONS:
        os.makedirs(os.path.join(book_folder, code), exist_ok=True)
        subprocess.run(["qpdf", "--empty", "--pages", source, pages, "--",
                        os.path.join(book_folder, code, code + ".KVP")], check=True)
        kept += ["** Section4.0 **", "%s|1|%s\\%s.KVP" % (title, code, code)]
    return kept + ["** NextAutoSectionCode **", NEXT_CODE_AFTER_SAVE]
