"""The PDF sections of the sample Community Guide, made by public tools.

The guide carries what a magazine carries and a listing book does not: a nested outline, links
of every kind, notes, a map over two facing pages and page labels that mark a spread's halves.

Ghostscript writes two PDFs from PostScript programs with pdfmarks:
  guide/guide.pdf    a contents page labelled "i" whose links go to the chapters (destination
                     arrays of the fit kinds /XYZ, /Fit, /FitH, /FitV, /FitR and /FitB, and
                     one go-to action), to a page of the second PDF, to the web (a "www."
                     address without scheme and a "./" address with a query), to a launched
                     file and to a named destination; the chapters Parks,
                     Transport and Schools labelled "1" to "3" with notes; the harbour map over
                     two facing pages labelled "Map-LEFT" and "Map-RIGHT" with notes titled
                     "LEFT" and "RIGHT"; and an events page labelled "4". Its outline nests the
                     chapters' places under them, with /XYZ (a null zoom), /Fit, /FitH and /FitR
                     destinations and one item that goes through a go-to action.
  guide/transit.pdf  the bus and ferry timetables of the surrounding towns, the target of the
                     contents page's link to another PDF.
qpdf then gives the guide its page label styles (pdfmarks set only a label's prefix). The map
files guide/places.map (places of the guide, by heading) and guide/stops.map (stops of the
timetables, by listing) are written by make_keyed_file.py, and the timetable text that a link
launches and a banner picture are written as they are.

guide/links.pdf holds a page of links of every kind the program follows (in-book, another
section, "app:", web, mail, a file inside the book folder with and without a query, a file
outside it, an address of a scheme the program does not open, a text message) and the page the in-book link goes to; it is the guide's fourth section.

The book file gets three sections: the guide as front matter (a "** SectionKVP **" record
without a group, so its outline is its table of contents), the timetables with their stop
index and a banner (a "** Section7 **" record), and the guide's chapters again with an outline
index and the place index (a "** Section4.0 **" record).
"""

import os

import make_keyed_file
from sample_pages import SMALLEST_GIF
from sample_sections import catalog_of, pdf_objects, update_pdf, write_pdf
from sample_type import ps_text

# The guide's pages in order: (chapter title, lines of text).
PAGES = [
    ("Contents", []),
    ("Parks", ["Harbour Park: lawns, playground and the bandstand",
               "Lighthouse Gardens: roses and the sea wall walk"]),
    ("Transport", ["Bus routes 1 to 9 leave from Central Bus Station",
                   "Ferries to Saltford leave the Ferry Terminal hourly"]),
    ("Schools", ["Harbour Primary School, 4 Mill Lane",
                 "Central Library: homework club after school"]),
    ("Harbour Map (west)", ["North Quay", "Mill End", "Harbour Park"]),
    ("Harbour Map (east)", ["Old Town", "Ferry Terminal", "Lighthouse Gardens"]),
    ("Events", ["Harbour Festival weekend, first Saturday of July",
                "Farmers market every Sunday on North Quay"]),
]
PARKS, TRANSPORT, SCHOOLS, MAP_LEFT, MAP_RIGHT, EVENTS = 1, 2, 3, 4, 5, 6

# Contents page links: (text, pdfmark keys). Pages are numbered from 1 in pdfmarks; {PageN}
# names the page object of page N.
LINKS = [
    ("Parks", "/Page %d /View [/XYZ 72 720 null]" % (PARKS + 1)),
    ("Transport", "/Page %d /View [/Fit]" % (TRANSPORT + 1)),
    ("Schools", "/Page %d /View [/FitH 700]" % (SCHOOLS + 1)),
    ("Harbour map, west", "/Page %d /View [/FitV 72]" % (MAP_LEFT + 1)),
    ("Harbour map, Old Town", "/Page %d /View [/FitR 100 300 400 500]" % (MAP_RIGHT + 1)),
    ("Events", "/Page %d /View [/FitB]" % (EVENTS + 1)),
    ("Central Library", "/Action << /S /GoTo /D [{Page%d} /XYZ null 400 null] >>"
     % (SCHOOLS + 1)),
    ("Ferry timetable", "/Action /GoToR /File (transit.pdf) /Page 2 /View [/Fit]"),
    ("Town hall on the web", "/Action << /Subtype /URI /URI (www.harbourcity.example/guide) >>"),
    ("Route 7 timetable", "/Action << /Subtype /URI /URI (./transit.pdf?route=7) >>"),
    ("Ferry times as text", "/Action << /S /Launch /F << /Type /Filespec "
     "/F (timetables/ferry.txt) >> >>"),
    ("Harbour Festival", "/Dest /Festival"),
]

# Notes: (page, title, contents, rect).
NOTES = [
    (PARKS, "Parks Office", "Open daily 8-18; dogs on leads", [400, 700, 420, 720]),
    (SCHOOLS, "Editor", "Term dates change in 2027", [400, 700, 420, 720]),
    (MAP_LEFT, "LEFT", "West harbour", [500, 40, 520, 60]),
    (MAP_RIGHT, "RIGHT", "East harbour", [92, 40, 112, 60]),
]

# The outline: (depth, title, pdfmark keys).
OUTLINE = [
    (0, "Contents", "/Page 1 /View [/Fit]"),
    (0, "Parks", "/Page %d /View [/XYZ 72 720 null]" % (PARKS + 1)),
    (1, "Harbour Park", "/Page %d /View [/FitH 660]" % (PARKS + 1)),
    (1, "Lighthouse Gardens", "/Page %d /View [/FitR 72 600 540 680]" % (PARKS + 1)),
    (0, "Transport", "/Page %d /View [/Fit]" % (TRANSPORT + 1)),
    (1, "Ferries", "/Action << /S /GoTo /D [{Page%d} /XYZ 72 640 null] >>" % (TRANSPORT + 1)),
    (0, "Schools", "/Page %d /View [/FitH 700]" % (SCHOOLS + 1)),
    (0, "Harbour Map", "/Page %d /View [/Fit]" % (MAP_LEFT + 1)),
    (1, "Old Town", "/Page %d /View [/FitR 100 300 400 500]" % (MAP_RIGHT + 1)),
    (0, "Events", "/Page %d /View [/XYZ null null null]" % (EVENTS + 1)),
]

# Page labels: the contents page in roman, the chapters and the events page numbered, and the
# two halves of the map marked as a spread's.
PAGE_LABELS = [0, {"/S": "/r"}, PARKS, {"/S": "/D"}, MAP_LEFT, {"/P": "u:Map-LEFT"},
               MAP_RIGHT, {"/P": "u:Map-RIGHT"}, EVENTS, {"/S": "/D", "/St": 4}]

# Places of the guide (heading layout: page index, rectangle, shown text).
PLACES = [("HARBOUR PARK", PARKS, [72, 650, 400, 670], "Harbour Park"),
          ("LIGHTHOUSE GARDENS", PARKS, [72, 630, 400, 650], "Lighthouse Gardens"),
          ("FERRY TERMINAL", TRANSPORT, [72, 630, 400, 650], "Ferry Terminal"),
          ("CENTRAL LIBRARY", SCHOOLS, [72, 630, 400, 650], "Central Library"),
          ("OLD TOWN", MAP_RIGHT, [72, 670, 400, 690], "Old Town")]

# Timetable stops (listing layout: sequence number, page number from 1, rectangle).
STOPS = [("CENTRAL BUS STATION", 10, 1, [72, 650, 400, 670]),
         ("SALTFORD QUAY", 20, 2, [72, 650, 400, 670]),
         ("FERRY TERMINAL", 21, 2, [72, 630, 400, 650])]


# The links page: (text, pdfmark keys). The file outside the book folder is the settings file
# beside the catalogue (books/Guide/COM26/guide/../../../../varolis.ctl).
LINK_KINDS = [
    ("Notes on this page", "/Page 2 /View [/XYZ 72 700 null]"),
    ("Transport in the guide", "/Action /GoToR /File (guide.pdf) /Page 3 /View [/Fit]"),
    ("Residence pages", "/Action << /Subtype /URI /URI (app:book=KVF&page=1) >>"),
    ("Guide page 2", "/Action << /Subtype /URI /URI (app:sectionName=Community Guide&pageLabel=2) >>"),
    ("Town hall events", "/Action << /Subtype /URI /URI (https://www.harbourcity.example/events) >>"),
    ("Harbour news", "/Action << /Subtype /URI /URI (http://news.harbourcity.example/today) >>"),
    ("Write to the editor",
     "/Action << /Subtype /URI /URI (mailto:editor@harbourcity.example?subject=Guide) >>"),
    ("Ferry times file", "/Action << /S /Launch /F << /Type /Filespec /F (timetables/ferry.txt) >> >>"),
    ("Ferry times on Monday", "/Action << /Subtype /URI /URI (timetables/ferry.txt?day=mon) >>"),
    ("Settings outside the book", "/Action << /S /Launch /F << /Type /Filespec "
     "/F (../../../../varolis.ctl) >> >>"),
    ("Harbour Street on the map",
     "/Action << /Subtype /URI /URI (https://www.varolis.com/geomaps?q=Harbour+Street) >>"),
    ("Timetables archive",
     "/Action << /Subtype /URI /URI (ftp://ftp.harbourcity.example/timetables.zip) >>"),
    ("Text the ferry office", "/Action << /Subtype /URI /URI (sms:+15550142) >>"),
]


def _links_postscript():
    ps = ["<< /PageSize [612 792] >> setpagedevice", "/Helvetica findfont 14 scalefont setfont",
          "72 740 moveto (Links) show"]
    for i, (text, keys) in enumerate(LINK_KINDS):
        y = 700 - 30 * i
        ps.append("72 %d moveto %s show" % (y, ps_text(text)))
        ps.append("[/Rect [72 %d 400 %d] %s /Subtype /Link /ANN pdfmark" % (y - 4, y + 14, keys))
    ps += ["showpage", "72 740 moveto (Notes) show", "showpage"]
    return "\n".join(ps) + "\n"


def _outline_marks():
    marks = []
    for i, (depth, title, keys) in enumerate(OUTLINE):
        children = 0
        for later, _, _ in OUTLINE[i + 1:]:
            if later <= depth:
                break
            children += later == depth + 1
        count = " /Count %d" % children if children else ""
        marks.append("[/Title %s %s%s /OUT pdfmark" % (ps_text(title), keys, count))
    return marks


def _guide_postscript():
    ps = ["<< /PageSize [612 792] >> setpagedevice",
          "/Helvetica findfont 14 scalefont setfont"]
    for page, (title, lines) in enumerate(PAGES):
        ps.append("72 740 moveto %s show" % ps_text(title))
        ps += ["72 %d moveto %s show" % (700 - 20 * i, ps_text(line))
               for i, line in enumerate(lines)]
        if page == 0:
            ps.append("72 700 moveto (Harbour City Community Guide 2026) show")
            for i, (text, keys) in enumerate(LINKS):
                y = 660 - 24 * i
                ps.append("72 %d moveto %s show" % (y, ps_text(text)))
                ps.append("[/Rect [72 %d 400 %d] %s /Subtype /Link /ANN pdfmark"
                          % (y - 4, y + 14, keys))
        if page == EVENTS:
            ps.append("[/Dest /Festival /View [/XYZ 72 700 null] /DEST pdfmark")
        for on_page, title, contents, rect in NOTES:
            if on_page == page:
                ps.append("[/Rect [%d %d %d %d] /Title %s /Contents %s /Subtype /Text /ANN "
                          "pdfmark" % (*rect, ps_text(title), ps_text(contents)))
        ps.append("showpage")
    ps += _outline_marks()
    return "\n".join(ps) + "\n"


def _transit_postscript():
    ps = ["<< /PageSize [612 792] >> setpagedevice", "/Helvetica findfont 14 scalefont setfont"]
    timetables = [("Bus timetable", ["Route 7: Central Bus Station 07:10, 07:40, 08:10"]),
                  ("Ferry timetable", ["Saltford Quay 06:40, 07:40, 08:40",
                                       "Ferry Terminal 07:10, 08:10, 09:10"])]
    for title, lines in timetables:
        ps.append("72 740 moveto %s show" % ps_text(title))
        ps += ["72 %d moveto %s show" % (660 - 20 * i, ps_text(line))
               for i, line in enumerate(lines)]
        ps.append("showpage")
    return "\n".join(ps) + "\n"


def _write_pdf(folder, name, postscript):
    target = os.path.join(folder, name + ".pdf")
    write_pdf(postscript, target)
    return target


def _label_pages(path):
    """Replaces the page labels of the PDF at path with PAGE_LABELS."""
    catalog_ref, catalog = catalog_of(pdf_objects(path))
    labelled = dict(catalog)
    labelled["/PageLabels"] = {"/Nums": PAGE_LABELS}
    raw = path + ".raw"
    os.replace(path, raw)
    update_pdf(raw, {catalog_ref: {"value": labelled}}, path)
    os.remove(raw)


def _corners(rect):
    return "%d|%d|%d|%d" % tuple(rect)


def _write_maps(folder):
    places = [(key, "%d|%s|%s" % (page, _corners(rect), shown))
              for key, page, rect, shown in PLACES]
    stops = [(key, "%d|%d|%s|" % (seq, page, _corners(rect))) for key, seq, page, rect in STOPS]
    for name, records in (("places.map", places), ("stops.map", stops)):
        make_keyed_file.write_keyed_file(
            os.path.join(folder, name),
            [(k.encode("latin-1"), d.encode("latin-1")) for k, d in records])


def make_guide(book_folder):
    """Writes the guide's files under book_folder/guide; answers the book's section records."""
    folder = os.path.join(book_folder, "guide")
    os.makedirs(os.path.join(folder, "timetables"), exist_ok=True)
    _label_pages(_write_pdf(folder, "guide", _guide_postscript()))
    _write_pdf(folder, "transit", _transit_postscript())
    _write_pdf(folder, "links", _links_postscript())
    _write_maps(folder)
    with open(os.path.join(folder, "timetables", "ferry.txt"), "w", encoding="latin-1") as f:
        f.write("Saltford Quay 06:40 07:40 08:40\nFerry Terminal 07:10 08:10 09:10\n")
    with open(os.path.join(folder, "bus.gif"), "wb") as f:
        f.write(SMALLEST_GIF)
    return [
        "** SectionKVP **", "Community Guide|guide\\guide.pdf|||",
        "** Section7 **", "Surrounding Towns Transit|guide\\transit.pdf|||",
        "Index|Stops|guide\\stops.map",
        "Banner|Bus|guide\\bus.gif|http://127.0.0.1/bus?route=7|10||Transit|top",
        "** Section4.0 **", "Guide Chapters|1|guide\\guide.pdf|9",
        "Index4.0|Chapters|3|2||enu",
        "Index4.0|Places|2|5|guide\\places.map|enu",
        "** Section4.0 **", "Guide Links|1|guide\\links.pdf|10",
    ]
