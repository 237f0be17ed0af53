"""The sample white pages' power-search database for the reverse search: a flat file of the
listing records of every listing the white pages print, in their order on the pages (one line of '|'-separated fields each, CR LF ends), keyed index files whose
records point into it (key: the field value; data: the record's length and byte offset,
4 bytes big-endian each), the schema file that names them, and the book-file records of the
database: a "** Database **" line for the schema and a "** SectionDB **" record over the same
files.

Fields: NAME (number 1, indexed), STREET (2, indexed), COMMUNITY (5, not indexed) and PHONE
(3, a second index only). A name is keyed as the name index keys it ("SURNAME, GIVEN" or the
business name), the phone number as the page prints it ("555 214-0187"). Every value is in
upper case, as the program's search upper-cases its indexed values.
"""

import os
import struct

import make_keyed_file

FIELDS = [("NAME", 1, "power\\name.idx", ""), ("STREET", 2, "power\\street.idx", ""),
          ("COMMUNITY", 5, "", ""), ("PHONE", 3, "", "power\\phone.idx")]


def _record(listing):
    """A listing's fields as the flat file holds them: name, street, community, phone; a
    listing printed without an address (the blue pages') has no street field."""
    return (listing.index_name(), listing.street.upper(), listing.community.upper(),
            listing.phone_text())


def make_database(book_folder, placed):
    """Writes the files under book_folder/power from the listings placed on the white pages
    (tools/sample_white.py), in their order on the pages; answers the book-file records."""
    folder = os.path.join(book_folder, "power")
    os.makedirs(folder, exist_ok=True)
    lines, spans, offset = [], [], 0
    for row in (_record(spot.listing) for spot in placed):
        line = ("|".join(row) + "\r\n").encode("latin-1")
        lines.append(line)
        spans.append((row, offset, len(line)))
        offset += len(line)
    with open(os.path.join(folder, "listings.txt"), "wb") as f:
        f.write(b"".join(lines))
    by_value = {0: "name.idx", 1: "street.idx", 3: "phone.idx"}
    for position, name in by_value.items():
        keyed = [(row[position].encode("latin-1"), struct.pack(">II", length, offset))
                 for row, offset, length in spans if row[position]]
        make_keyed_file.write_keyed_file(os.path.join(folder, name), keyed)
    field_lines = ["Field|%s|%d|%s|%s" % field for field in FIELDS]
    with open(os.path.join(folder, "reverse.sch"), "wb") as f:
        schema = ["Table|Listings|power\\listings.txt"] + field_lines + ["*"]
        f.write("".join(line + "\r\n" for line in schema).encode("latin-1"))
    return ["** Database **", "Reverse|power\\reverse.sch",
            "** SectionDB **", "Residents|0|power\\listings.txt"] + field_lines
