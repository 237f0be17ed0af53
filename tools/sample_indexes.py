"""The keyed listing map files of the sample white pages, and the book-file records of the
sections that search them.

The white pages book gets two sections over one PDF (made as the yellow pages' is): the
residential listings (section type 5, with the aggregate layout) with a name index, a
community index and a code index; and the business listings (section type 6) with a business
name index and a heading index. Every index file is written by make_keyed_file.py.
"""

import os

import make_keyed_file
import sample_sections

# Residential listings: name (as LAST, FIRST), street, sequence number, page (from 1), line on the page. The
# two John Smiths of Northbank and the one of Saltford lie far apart in the book.
RESIDENTS = [
    ("SMITH, JOHN", "12 Elm St", 100, 2, 0),
    ("SMITH, JOHN", "12 Elm St", 101, 2, 1),
    ("SMITH, JOHN", "9 Oak Ave", 102, 2, 2),
    ("SMITH, JOHN", "4 Sea Rd", 300, 3, 0),
    ("SMITH, MARY", "1 Main St", 103, 2, 3),
    ("SMYTHE, ANNA", "7 Quay St", 104, 2, 4),
    ("JONES, ANN", "2 Harbour Rd", 50, 2, 5),
    ("JONES, ANN", "2 Harbour Rd", 51, 2, 6),
    ("O'BRIEN, KATE", "5 Mill Ln", 60, 3, 1),
]

# Businesses: name, sequence number, page (from 1), line on the page.
BUSINESSES = [
    ("HARBOUR PLUMBING", 10, 2, 0),
    ("HARBOUR PLUMBING", 11, 2, 1),
    ("HARBOUR PLUMBING", 400, 3, 0),
    ("ACME BAKERS", 20, 2, 2),
    ("I B M SERVICES", 30, 3, 1),
    ("IBM COMPUTERS", 31, 3, 2),
]

CODES = [("NB01", "North Quay"), ("NB02", "Mill End"), ("SF01", "Saltford Centre")]


def _corners(line, column=0):
    x0 = 40 + 272 * column
    y0 = 700 - 16 * line
    return "%d|%d|%d|%d" % (x0, y0 - 12, x0 + 260, y0)


def _latin1(records):
    return [(k.encode("latin-1"), d.encode("latin-1")) for k, d in records]


def make_indexes(book_folder, communities, headings):
    """Writes the PDF and the map files under book_folder; answers the section records."""
    sample_sections.make_sections(os.path.join(book_folder, "white"), "White Pages", headings)
    folder = os.path.join(book_folder, "index")
    os.makedirs(folder, exist_ok=True)
    names = [(name, "%s|%d|%d|%s|" % (street, seq, page, _corners(line)))
             for name, street, seq, page, line in RESIDENTS]
    places = [(c.upper(), "%s|%s|%d|%s" % (c, c[:2].upper(), i + 1, c.upper() + " HARBOUR"))
              for i, c in enumerate(communities)]
    codes = [(code, "%s|%s||" % (place, code[:2])) for code, place in CODES]
    business = [(name, "%d|%d|%s|" % (seq, page, _corners(line, 1)))
                for name, seq, page, line in BUSINESSES]
    heading_records = [(h.upper(), "%d|%s|%s" % (1 + i // 2, _corners(0, i % 2), h))
                       for i, h in enumerate(headings)]
    for name, records in (("names.map", names), ("communities.map", places),
                          ("codes.map", codes), ("business.map", business),
                          ("headings.map", heading_records)):
        make_keyed_file.write_keyed_file(os.path.join(folder, name), _latin1(records))
    return [
        "** Section4.0 **", "White Pages>Residential|5|white\\yellow.pdf|11|aggregate",
        "Index4.0|Names|1|3|index\\names.map|enu",
        "Index4.0|Communities|4|3|index\\communities.map|enu",
        "Index4.0|Codes|10|3|index\\codes.map|enu",
        "** Section4.0 **", "White Pages>Business|6|white\\yellow.pdf|12",
        "Index4.0|Business Names|1|3|index\\business.map|enu",
        "Index4.0|Headings|2|3|index\\headings.map|enu",
    ]
