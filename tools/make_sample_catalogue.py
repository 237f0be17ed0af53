#!/usr/bin/env python3
"""Makes the sample catalogue from the text sources in tools/sample/.

    make_sample_catalogue.py OUTPUT_FOLDER [--small]

The listings are generated from the word lists of tools/sample/ with a fixed seed
(tools/sample_listings.py); --small makes fewer of them (every kind of page stays).

It writes, as a publisher's tools on Windows write them (CR LF line ends, backslashes in folder
lines), with every file named in the letter case the catalogue and the book files name it, so
that any static web server serves the sample online as it is:
  OUTPUT/varolis.ctl               the settings file beside the program ("Path" names books/)
  OUTPUT/books/_bksinst.kva        the catalogue: name, the books of tools/sample/books.txt,
                                   index lines, parent and historical catalogues, settings
  OUTPUT/books/index/              the catalogue's heading index and its directory indexes by
                                   community and by VEDAR code
  OUTPUT/books/<FOLDER>/<NAME>.kvb one book file per book, with every book-wide record
  OUTPUT/books/yel26/yel26ESN.kvb   the yellow pages' book file for Spanish readers
  OUTPUT/books/yel26/yellow/        the yellow pages' PDF section and its linearised copy
                                   (tools/sample_sections.py: cover, contents, headings,
                                   listings, ads, a spread), with the book's section and
                                   index records, a banner image, a popular-headings fragment,
                                   a section ("Quick Reference") with every display attribute
                                   of a "** Section4.0 **" record and its section image, and
                                   its global banners, logo, cover, brochure insert and brand
  OUTPUT/notes/yel26.kvq           sticky notes on the yellow pages, in the older 1.1.0 layout
  OUTPUT/books/yel26/banners/      the yellow pages' banner and logo pictures (tools/sample_banners.py)
  OUTPUT/books/yel26/s00/          the yellow pages' page-description pages, their header
                                   and bitmaps, and GIF and BMP banners (tools/sample_pages.py)
  OUTPUT/books/WHP26/index/         the white pages' map-file indexes and their sections
                                   (tools/sample_indexes.py), from the placed listings
  OUTPUT/books/WHP26/power/         the white pages' reverse-search databases of residences and
                                   of businesses: flat files, field indexes and a schema
                                   (tools/sample_power_search.py)
  OUTPUT/books/WHP26/white/         the white pages' PDF (tools/sample_white.py: listing
                                   pages and blue pages) with its listings and their keyword
                                   and phone indexes (tools/make_free_text_index.py)
  OUTPUT/books/WHP26/white/names.lst the white pages' page-range name list
  OUTPUT/books/WHP26/gov/          the government pages: the list of public offices, its font
                                   list and pages, a "** Section0 **" section of kind 3
                                   (tools/sample_government.py); beside it a PDF section of
                                   kind 4 typed by its group "Government"
  OUTPUT/books/WHP26/banners/      the white pages' older "** Banners **" blocks' images and a
                                   one-page PDF cover ("** CoverKVP **")
  OUTPUT/books/KVF26/               a white pages book of one page-description residence
                                   section (kind 2) over the white pages' listings: header,
                                   pages, one-bit bitmap, name list and private fonts
                                   (tools/sample_pages.py)
  OUTPUT/books/KVF26/power/         its reverse-search databases, residence and business
                                   (tools/sample_reverse_search.py)
  OUTPUT/books/Guide/COM26/guide/   the community guide's PDF sections (tools/sample_guide.py):
                                   the guide with an outline, links of every kind, notes and
                                   a map spread over two facing pages, the transit timetable
                                   PDF that the guide's links open, their map files, a file
                                   the guide launches and a section banner
  OUTPUT/books/TXT26/, CAT26/       a textbook and a catalog, one PDF section each
                                   (tools/sample_shelf.py), the catalog's with a keyword index,
                                   a page of featured products and a contents button; the
                                   catalog's book file as the program saves it after adding two
                                   sections, their files named by the section codes and the
                                   next code written last
  OUTPUT/parent/_bksinst.kva       the parent catalogue with one earlier book, its default
                                   book by name
  OUTPUT/parent/OLD25/OLD25.kvb    the earlier book: a "** SectionKVP **" and a
                                   "** Section7 **" section over copies of the white pages'
                                   PDF and business map file, each with a banner
  OUTPUT/history/_bksinst.kva      the historical catalogue, an official online one, with an
  OUTPUT/history/OLD20/OLD20.kvb   older book chosen by name
It writes independently of the program's own writers, so the book tests that read the sample
back check the readers against a second implementation of the formats.
"""

import os
import shutil
import subprocess
import sys

import sample_banners
import sample_listings
import sample_pages
import sample_indexes
import make_free_text_index
import make_keyed_file
import sample_government
import sample_guide
import sample_power_search
import sample_reverse_search
import sample_sections
import sample_shelf
import sample_white

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample")
VERSION = "4.2.0"


def source_lines(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def write_lines(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))


def book_file(title, company, book_type, link_style, colour, communities, next_code):
    return [
        "** Title **", title,
        "** LinkStyle **", link_style.lower(),
        "** LinkStyleOutsideArticles **", "INVISIBLE",
        "** SelectionRGB **", colour,
        "** MinimumAppVersion **", VERSION,
        "** CompanyCode **", company.lower(),
        "** IYPBookInfo **", communities[0] + "|" + ", ".join(communities[1:]),
        "** NextAutoSectionCode **", next_code,
        "** BookType **", book_type,
        "** ProductionMode **", "web|production\\listings.txt||production\\notes.txt",
    ]


# A 1 x 1 24-bit Windows bitmap: file header, information header, one padded blue pixel.
BMP = (b"BM" + (58).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
       + (40).to_bytes(4, "little") + (1).to_bytes(4, "little") + (1).to_bytes(4, "little")
       + (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24)
       + bytes([255, 0, 0, 0]))


def image_records():
    """The yellow pages' book-wide pictures: the older banner blocks and the global banners
    that replace them, a logo, cover, insert and brand."""
    return [
        "** Banners **",
        "Old Harbour", "banners\\harbour.gif", "http://127.0.0.1/old-harbour",
        "** GlobalBanners **",
        "General|Harbour|banners\\harbour.gif|http://127.0.0.1/harbour|10|||",
        "banner|Ferry|banners\\crossing.gif|http://127.0.0.1/ferry?day=mon&time=9|0||Travel|TOP",
        "** Logo **", "banners\\logo.gif|http://127.0.0.1/logo|banners\\logo_small.gif",
        "** Cover **", "banners\\cover.gif",
        "** BrochureInsert **", "yellow\\yellow.pdf",
        "** BrandInfo **", "banners\\brand.bmp|Harbour City Directories",
    ]


def spanish_records(records):
    """The book file a Spanish reader opens: the same book, its heading index in Spanish."""
    spanish = {"Index4.0|Headings|2|1||enu": "Index4.0|Encabezados|2|1||esn"}
    return [spanish.get(line, line) for line in records]


def notes_file():
    """Two notes on the yellow pages as an older version of the program saved them (LF ends):
    a two-line note and a one-line highlight."""
    return ("1.1.0\n4\n"
            "** StickyNote **\n1\nFerry times\n2\nFirst ferry 6:40\nLast ferry 23:10\n"
            "1767225600\n0\n\nyel\n26\n0\n0\n72\n144\n200\n14\n\n\n0\n"
            "** StickyNote **\n3\n\n1\nCall before noon\n1767225660\n1\n\nyel\n26\n0\n1\n"
            "36\n500\n120\n12\n\n\n0\n")


def section_records():
    """The yellow pages' sections: a grouped PDF section with a banner, its linearised copy with
    index records, and a front matter section of the older record kind."""
    return [
        "** SectionPDF **", "Yellow Pages>Listings|yellow\\yellow.pdf|||",
        "General|Spring|banners\\spring.gif|http://127.0.0.1/spring|15||Seasonal|top",
        "** Section4.0 **", "Linearised Listings<|4|yellow\\yellow_lin.pdf|7",
        "Index4.0|Headings|2|1||enu",
        "NumberOfColumns|2",
        "DefaultSection",
        "** Section0 **", "Front Matter", "5", "yellow\\yellow.pdf", "", "",
    ] + quick_reference_records()


# The headings of the popular-headings fragment, with the banner each shows as its icon.
POPULAR = [("Plumbers", "plumbers.gif"), ("Bakers", "bakers.gif")]


def quick_reference_records():
    """A section over the yellow pages' PDF with every display attribute a section takes, a
    banner, an outline index and two article indexes with a smart bookmark into each."""
    return [
        "** Section4.0 **", "Quick Reference|4|yellow\\yellow.pdf|8",
        "Index4.0|Headings|2|1||enu",
        "Index4.0|Trades|5|1||enu",
        "Index4.0|Contents|3|2||enu",
        "DefaultColumnsToDisplay|1.5",
        "SectionImage|banners\\section.bmp",
        "Banner|Quick|banners\\spring.gif|http://127.0.0.1/quick|12||Seasonal|",
        "PopularHeading4.0|yellow\\popular.htm",
        "UpperCaseKVView",
        "DisableIncrementalAccess",
        "DisableFacingPages",
        "AlternateRenderFlags|3",
        "Interactivity|off",
        "SectionGroupType|2",
        "SmartBookmark|Plumbers|2|plumb",
        "SmartBookmark|Bakers|5|bakers",
        "StripPageLabel|OFF",
        "OverlayRGB|RGB(255,250,205)",
        "FacingModeFlipped",
        "AlternateProductionFile|yellow\\yellow_lin.pdf",
    ]


def popular_headings_page():
    """The popular headings, one row each: an "app:" link to the heading in the shown section
    with its icon (32 x 32, in icons/ beside the page) and its name."""
    rows = ['<tr><td valign="middle"><a href="app:heading=%s"><img src="icons/%s" width="32" '
            'height="32" border="0">%s</a></td></tr>' % (h.replace(" ", "%20"), icon, h)
            for h, icon in POPULAR]
    return (['<html>', '<body style="margin:0">', '<table cellspacing="0" cellpadding="4">']
            + rows + ["</table>", "</body>", "</html>"])


# The headings of the yellow pages' page-description pages.
PAGE_HEADINGS = ["Accountants", "Bakers", "Electricians"]


def add_sections(book_folder, title, headings, communities, size):
    counts = heading_counts(headings, size.businesses)
    listings = sample_listings.businesses(SEED + 1, headings, counts, communities)
    sample_sections.make_sections(os.path.join(book_folder, "yellow"), title, headings,
                                  listings, communities, SEED)
    os.makedirs(os.path.join(book_folder, "banners"), exist_ok=True)
    sample_pages.make_pages(book_folder, PAGE_HEADINGS)
    for name in ("spring.gif", "ferry.gif", "logo_small.gif"):
        with open(os.path.join(book_folder, "banners", name), "wb") as f:
            f.write(sample_pages.SMALLEST_GIF)
    with open(os.path.join(book_folder, "banners", "crossing.gif"), "wb") as f:
        f.write(sample_banners.banner_picture("ferry"))
    with open(os.path.join(book_folder, "banners", "logo.gif"), "wb") as f:
        f.write(sample_banners.logo_picture())
    # The book's cover picture is its front page, as large as the first window's page area.
    with open(os.path.join(book_folder, "banners", "cover.gif"), "wb") as f:
        f.write(sample_banners.front_page_picture(
            os.path.join(book_folder, "yellow", "yellow.pdf"), COVER_HEIGHT))
    with open(os.path.join(book_folder, "banners", "brand.bmp"), "wb") as f:
        f.write(BMP)
    with open(os.path.join(book_folder, "banners", "section.bmp"), "wb") as f:
        f.write(sample_pages.picture())
    write_lines(os.path.join(book_folder, "yellow", "popular.htm"), popular_headings_page())
    os.makedirs(os.path.join(book_folder, "yellow", "icons"), exist_ok=True)
    for kind in ("plumbers", "bakers"):
        with open(os.path.join(book_folder, "yellow", "icons", kind + ".gif"), "wb") as f:
            f.write(sample_banners.heading_icon(kind))


SEED = 2026
# Pixels: the height of the page area in the program's first window.
COVER_HEIGHT = 760


class Size:
    """How much the sample holds: listings per heading of the yellow pages on average, and
    residences of the white pages."""

    def __init__(self, businesses, residents):
        self.businesses = businesses
        self.residents = residents


SIZES = {"full": Size(560, 80000), "small": Size(22, 3000)}


def heading_counts(headings, average):
    """How many businesses each heading lists: around the average, fixed by the seed."""
    rng = sample_listings.random.Random(SEED)
    return [max(6, int(average * rng.uniform(0.4, 1.6))) for _ in headings]


# Services of each public office on the blue pages.
SERVICES = ["General enquiries", "After hours", "Accounts", "Appointments", "Complaints",
            "Information line", "Records", "Volunteers"]


def government_listings(offices, communities):
    """(department or "", listing) of the blue pages: each office's services, by name and
    number (the blue pages print no address)."""
    generator = sample_listings.Generator(SEED + 2, communities)
    entries = []
    for office in offices:
        for n, service in enumerate(SERVICES):
            listing = sample_listings.Listing(
                "%s %s" % (office.title(), service), "Government", "", communities[0],
                generator.phone(communities[0]))
            entries.append((office if n == 0 else "", listing))
    return entries


def white_section_records():
    return [
        "** Section4.0 **", "Residence<|5|white\\white.pdf|3",
        "Index4.0|Keywords|8|7|white\\keywords.map|enu|white\\listings.dat|",
        "Index4.0|Phone Numbers|9|7|white\\phones.map|enu|white\\listings.dat|",
    ]


# The residence names a page of the white pages' name-range list holds, and its first page.
NAMES_PER_PAGE = 12
FIRST_NAME_PAGE = 3


def name_range_lines(listings_path):
    """The page-range name list of the residence listings: the section type, the page count,
    then per page its number with its first name and its number with its last name."""
    names = set()
    with open(listings_path, encoding="latin-1") as f:
        for line in f:
            fields = line.rstrip("\r\n").split("|")
            if fields[0] == fields[1]:
                names.add(fields[0].upper())
    names = sorted(names)
    pages = [names[i:i + NAMES_PER_PAGE] for i in range(0, len(names), NAMES_PER_PAGE)]
    lines = ["Residence", str(len(pages))]
    for number, page in enumerate(pages, FIRST_NAME_PAGE):
        lines += ["%d|%s" % (number, page[0]), "%d|%s" % (number, page[-1])]
    return lines


def white_listings(headings, communities, size):
    """The white pages' listings, residences and businesses of every heading (some with a
    branch in every community): a part per community in the order of communities.txt, each in
    alphabetical order."""
    residences = sample_listings.residents(SEED + 3, size.residents, communities)
    counts = [max(2, size.businesses // 8)] * len(headings)
    listed = sample_listings.businesses(SEED + 4, headings, counts, communities)
    business = [b for heading in headings for b in listed[heading]]
    generator = sample_listings.Generator(SEED + 5, communities)
    for heading in headings[::10]:
        chain = listed[heading][0]
        business += [sample_listings.Listing(chain.name, heading, generator.address(), place,
                                             generator.phone(place))
                     for place in communities if place != chain.community]
    return sorted(residences + business, key=lambda listing: (
        communities.index(listing.community), sample_listings.sort_key(listing)))


def add_white_pages(book_folder, title, listings, communities, government_lines):
    """The white pages' PDF, its listings with their keyword and phone indexes and its name
    list; answers the placed listings."""
    folder = os.path.join(book_folder, "white")
    offices = [line.split("|", 1)[1] for line in government_lines]
    placed = sample_white.make_white_pages(folder, title, communities, listings,
                                           government_listings(offices, communities))
    make_free_text_index.write_placed_listings(folder, placed)
    with open(os.path.join(folder, "names.lst"), "w", encoding="latin-1", newline="\n") as f:
        f.write("\n".join(name_range_lines(os.path.join(folder, "listings.dat"))) + "\n")
    return placed


def add_white_extras(book_folder, government_lines):
    """The white pages' government section over its list of public offices, a PDF section that
    "** Section0 **" names (its type follows from its group), the older three-line banner
    blocks and a one-page PDF cover; answers their records. Needs the white pages' PDF."""
    sample_government.make_government_list(book_folder, government_lines)
    sample_government.make_government_pages(book_folder, government_lines,
                                            "HARBOUR CITY GOVERNMENT")
    banners = os.path.join(book_folder, "banners")
    os.makedirs(banners, exist_ok=True)
    for name in ("tide.gif", "market.gif"):
        with open(os.path.join(banners, name), "wb") as f:
            f.write(sample_pages.SMALLEST_GIF)
    subprocess.run(["qpdf", os.path.join(book_folder, "white", "white.pdf"), "--pages", ".",
                    "1", "--", os.path.join(banners, "cover.pdf")], check=True)
    return [
        "** Banners **",
        "Tide Tables", "banners\\tide.gif", "http://127.0.0.1/tides",
        "Market Day", "banners\\market.gif", "http://127.0.0.1/market?day=sat&time=8",
        "** CoverKVP **", "banners\\cover.pdf",
        "** Section0 **", "Government>Blue Pages<", "4", "white\\white.pdf", "", "", "", "",
        "General|Council|banners\\tide.gif|http://127.0.0.1/council|5||Civic|",
    ] + sample_government.section_records("banners\\market.gif")


def add_earlier_book(folder, white_book):
    """The earlier white pages: copies of the white pages' PDF and business map file under the
    two oldest section record kinds, and a banner image; answers their records."""
    for name in ("white\\white.pdf", "index\\business.map"):
        target = os.path.join(folder, *name.split("\\"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(white_book, *name.split("\\")), target)
    os.makedirs(os.path.join(folder, "banners"), exist_ok=True)
    with open(os.path.join(folder, "banners", "ferry.gif"), "wb") as f:
        f.write(sample_pages.SMALLEST_GIF)
    return [
        "** SectionKVP **", "White Pages>Business|white\\white.pdf|||index\\business.map",
        "General|Market|banners\\ferry.gif|http://127.0.0.1/market|0|||",
        "** Section7 **", "Surrounding Areas<|white\\white.pdf||",
        "Index|Nearby Businesses|index\\business.map",
        "Banner|Ferry|banners\\ferry.gif|http://127.0.0.1/ferry|0||Travel|top",
    ]


def add_residence_book(folder, title, listings):
    """The page-description white pages over the white pages' listings: its section's files,
    and one "** Section0 **" record of kind 2 whose font list is the default one of the book's
    first such record (s00\\wp.fnt)."""
    sample_pages.make_residence_section(folder, listings, title.upper())
    return ["** Section0 **", "White Pages>Residence<", "2", "residents.lst", "",
            "RGB(255,255,255)"]


def write_earlier_catalogue(out, folder, name, communities, year, link_style, online=(),
                            add_sections=None):
    """A catalogue of one earlier white pages book, chosen as its default book by name, with
    the lines of an official online catalogue when given, and the sections add_sections makes
    in the book's folder."""
    title = "%s White Pages %d" % (communities[0], year)
    code = "OLD%02d" % (year % 100)
    write_lines(os.path.join(out, folder, "_bksinst.kva"),
                [VERSION, "", "1.0.0", "", "", "** Name **", name, "** Books **", title, code,
                 "** DefaultBook **", title] + list(online))
    book = os.path.join(out, folder, code)
    records = book_file(title, "MORVANT", "PHONEBOOK", link_style, "RGB(255,0,0)", communities,
                        "AAAAAAAA")
    if add_sections:
        records += add_sections(book)
    write_lines(os.path.join(book, code + ".kvb"), records)


def folder_name(folder_line):
    return folder_line.replace(" ", "").replace("\\", "/").split("/")[-1]


def add_catalogue_indexes(out, white_book):
    """The catalogue-wide heading index searches the white pages' heading map file."""
    folder = os.path.join(out, "books", "index")
    os.makedirs(folder, exist_ok=True)
    for name in ("headings.map",):
        shutil.copyfile(os.path.join(white_book, "index", name), os.path.join(folder, name))


def add_directory_indexes(out, books, communities):
    """The catalogue's directory indexes: by community (each community's directories, with the
    region, title, book code and community's name) and by VEDAR code (the code's community,
    title and book code). Some directories are installed, one is only in the parent catalogue
    and some are in neither."""
    folder = os.path.join(out, "books", "index")
    os.makedirs(folder, exist_ok=True)
    installed = [(title, folder_name(line)[:-2]) for title, line, *_ in books[:2]]
    earlier = ("%s White Pages 2025" % communities[0], "OLD")
    by_community = []
    for community in communities:
        for title, code in installed + [earlier]:
            by_community.append((community.upper(), "HB|%s|%s|%s" % (title, code, community)))
    by_community.append((communities[-1].upper(),
                         "HB|%s Shopper|SHO|%s" % (communities[-1], communities[-1])))
    guide = (books[2][0], folder_name(books[2][1])[:-2])
    codes = [("008259", installed[1]), ("008260", guide), ("008261", earlier),
             ("008262", ("%s Gazette" % communities[2], "GAZ"))]
    by_code = [(number, "%s|%s|%s|" % (communities[0], title, code))
               for number, (title, code) in codes]
    for name, records in (("directories.map", by_community), ("vedar.map", by_code)):
        make_keyed_file.write_keyed_file(
            os.path.join(folder, name),
            [(k.encode("latin-1"), d.encode("latin-1")) for k, d in records])


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--small"]):
        sys.exit(__doc__)
    out = sys.argv[1]
    size = SIZES["small" if sys.argv[2:] else "full"]
    if os.path.isdir(out):
        shutil.rmtree(out)
    communities = source_lines("communities.txt")
    headings = source_lines("headings.txt")
    books = [line.split("|") for line in source_lines("books.txt")]
    white = white_listings(headings, communities, size)

    write_lines(os.path.join(out, "varolis.ctl"),
                ["[Settings]", "Path=" + os.path.abspath(os.path.join(out, "books")),
                 "CKey=VAROLIS-SAMPLE", "ClientType=1", "[DEFAULTS]", "ZOOM_LEVEL=1"])

    catalogue = [VERSION, "", VERSION, "", "",
                 "** Name **", communities[0] + " Directories",
                 "** Books **"]
    for index, (title, folder, company, book_type, link_style, colour) in enumerate(books):
        catalogue += [title, folder]
        name = folder_name(folder)
        path = os.path.join(out, "books", *folder.replace(" ", "").split("\\"), name + ".kvb")
        records = book_file(title, company, book_type, link_style, colour, communities,
                            "AAAAAAA" + "BCDEFG"[index])
        if name == "yel26":
            records += image_records() + section_records()
            add_sections(os.path.dirname(path), title, headings, communities, size)
        if name == "KVF26":
            records += add_residence_book(os.path.dirname(path), title,
                                          sorted(white, key=sample_listings.sort_key))
            records += sample_reverse_search.make_databases(os.path.dirname(path), white,
                                                            communities, SEED + 6)
        if name == "WHP26":
            white_book = os.path.dirname(path)
            government = source_lines("government.txt")
            placed = add_white_pages(white_book, title, white, communities, government)
            records += sample_indexes.make_indexes(white_book, communities, placed)
            records += white_section_records()
            records += sample_power_search.make_database(white_book, placed, communities)
            records += add_white_extras(white_book, government)
            records += sample_indexes.yellow_search_records()
        if name == "COM26":
            records += sample_guide.make_guide(os.path.dirname(path))
        if name == "TXT26":
            records += sample_shelf.make_textbook(os.path.dirname(path), title)
        if name == "CAT26":
            records += sample_shelf.make_catalog(os.path.dirname(path), title)
            records = sample_shelf.save_with_new_sections(os.path.dirname(path), records)
        write_lines(path, records)
        if name == "yel26":
            write_lines(os.path.join(os.path.dirname(path), name + "ESN.kvb"),
                        spanish_records(records))
    add_catalogue_indexes(out, white_book)
    add_directory_indexes(out, books, communities)
    catalogue += [
        "** Index4.0 **",
        "Headings|2|3|index\\headings.map",
        "Communities|4|3|index\\directories.map",
        "Directory Codes|10|3|index\\vedar.map",
        "** Parent Archive **", os.path.abspath(os.path.join(out, "parent", "_bksinst.kva")),
        "** Historical Archive **",
        os.path.abspath(os.path.join(out, "history", "_bksinst.kva")),
        "** Detail **", "ON", "127.0.0.1",
        "** NextAutoBookCode **", "AAAAAD",
        "** DefaultBookCode **", "yel",
        "** DeliveryMethod **", "DOWNLOAD",
        "** URL Wrapping **", "ON", "http://127.0.0.1/redirect?",
        "** Shortcut **", "ON", communities[0] + " " + headings[0][0] + "-" + headings[-1][0],
    ]
    write_lines(os.path.join(out, "books", "_bksinst.kva"), catalogue)
    os.makedirs(os.path.join(out, "notes"))
    with open(os.path.join(out, "notes", "yel26.kvq"), "wb") as f:
        f.write(notes_file().encode("latin-1"))

    write_earlier_catalogue(out, "parent", "Earlier Directories", communities, 2025, "BOX",
                            add_sections=lambda book: add_earlier_book(book, white_book))
    write_earlier_catalogue(out, "history", "Historical Directories", communities, 2020,
                            "INVISIBLE", ["** Official2 **", "True", "** Protocol2 **", "wan"])


if __name__ == "__main__":
    main()
