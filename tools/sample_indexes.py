"""The keyed listing map files of the sample white pages, and the book-file records of the
sections that search them.

The white pages book gets two sections over its PDF (tools/sample_white.py): the residential
listings (section type 5, with the aggregate layout) with a name index in the newer record layout
(value 2), a community index and a code index; and the business listings (section type 6) with a business name index and a heading
index. The name and business indexes hold every listing the pages show, where they show it.
Two yellow-pages sections (type 4) over the same PDF serve the yellow-pages searches: one with
a business-name index whose entries name their heading and heading indexes in English and
Spanish, one with the white pages' free-text keyword and phone indexes.
Every index file is written by make_keyed_file.py.
"""

import os

import make_keyed_file

CODES = [("NB01", "North Quay"), ("NB02", "Mill End"), ("SF01", "Saltford Centre")]


# The Spanish names of some headings; the others keep their English name.
SPANISH = {"Accountants": "Contadores", "Bakers": "Panaderias", "Banks": "Bancos",
           "Dentists": "Dentistas", "Electricians": "Electricistas", "Florists": "Floristerias",
           "Hotels": "Hoteles", "Lawyers": "Abogados", "Painters": "Pintores",
           "Plumbers": "Plomeros", "Butchers": "Carnicerias", "Architects": "Arquitectos"}


def _spanish(heading):
    return SPANISH.get(heading, heading)


def _corners(box):
    return "%d|%d|%d|%d" % box


def _latin1(records):
    return [(k.encode("latin-1"), d.encode("latin-1")) for k, d in records]


def make_indexes(book_folder, communities, placed):
    """Writes the map files under book_folder from the listings placed on the white pages
    (tools/sample_white.py); answers the section records."""
    folder = os.path.join(book_folder, "index")
    os.makedirs(folder, exist_ok=True)
    names, business, business_headings, heading_pages = [], [], [], {}
    for seq, spot in enumerate(placed, 1):
        listing = spot.listing
        if listing.is_residence():
            names.append((listing.name_key(), "%s|%d|%s||%d" % (
                listing.community, spot.page + 1, _corners(spot.box), seq)))
        else:
            business.append((listing.index_name(), "%d|%d|%s|" % (
                seq, spot.page + 1, _corners(spot.box))))
            business_headings.append((listing.index_name(), "%s|%d|%s|%s" % (
                listing.heading, spot.page + 1, _corners(spot.box), listing.name)))
            heading_pages.setdefault(listing.heading, spot)
    places = [(c.upper(), "%s|%s|%d|%s" % (c, c[:2].upper(), i + 1, c.upper() + " HARBOUR"))
              for i, c in enumerate(communities)]
    codes = [(code, "%s|%s||" % (place, code[:2])) for code, place in CODES]
    heading_records = [(h.upper(), "%d|%s|%s" % (spot.page, _corners(spot.box), h))
                       for h, spot in heading_pages.items()]
    spanish_records = [(_spanish(h).upper(), "%d|%s|%s" % (spot.page, _corners(spot.box),
                                                           _spanish(h)))
                       for h, spot in heading_pages.items()]
    # The residential names come in the newer record layout (value 2): the detail text, which
    # in this aggregate section is the listing's community (the area a name search lists), the
    # page, the corners, an empty display text, the sequence number.
    make_keyed_file.write_keyed_file(os.path.join(folder, "names.map"), _latin1(names), flag=2)
    for name, records in (("communities.map", places),
                          ("codes.map", codes), ("business.map", business),
                          ("headings.map", heading_records),
                          ("bns.map", business_headings), ("encabezados.map", spanish_records)):
        make_keyed_file.write_keyed_file(os.path.join(folder, name), _latin1(records))
    return [
        "** Section4.0 **", "White Pages>Residential|5|white\\white.pdf|11|aggregate",
        "Index4.0|Names|1|3|index\\names.map|enu",
        "Index4.0|Communities|4|3|index\\communities.map|enu",
        "Index4.0|Codes|10|3|index\\codes.map|enu",
        "** Section4.0 **", "Business|6|white\\white.pdf|12",
        "Index4.0|Business Names|1|3|index\\business.map|enu",
        "Index4.0|Headings|2|3|index\\headings.map|enu",
    ]


def yellow_search_records():
    """The two yellow-pages sections over the white pages' PDF, placed after every other
    section of the book: business names with English and Spanish headings, and keywords with
    phone numbers."""
    return [
        "** Section4.0 **", "Yellow Search>Business Names|4|white\\white.pdf|13",
        "Index4.0|Headings|2|3|index\\headings.map|enu",
        "Index4.0|Encabezados|2|3|index\\encabezados.map|esn",
        "Index4.0|Business Names|1|3|index\\bns.map|enu",
        "** Section4.0 **", "Yellow Search>Keywords<|4|white\\white.pdf|14",
        "Index4.0|Keywords|8|7|white\\keywords.map|enu|white\\listings.dat|",
        "Index4.0|Phone Numbers|9|7|white\\phones.map|enu|white\\listings.dat|",
    ]
