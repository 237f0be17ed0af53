"""The sample white pages' power-search database for the reverse search: a flat file of
listing records (one line of '|'-separated fields each, CR LF ends), keyed index files whose
records point into it (key: the field value; data: the record's length and byte offset,
4 bytes big-endian each), the schema file that names them, and the book-file records of the
database: a "** Database **" line for the schema and a "** SectionDB **" record over the same
files.

Fields: NAME (number 1, indexed), STREET (2, indexed), COMMUNITY (5, not indexed) and PHONE
(3, a second index only). Every value is in upper case, as the program's search upper-cases
its indexed values.
"""

import os
import struct

import make_keyed_file

FIELDS = [("NAME", 1, "power\\name.idx", ""), ("STREET", 2, "power\\street.idx", ""),
          ("COMMUNITY", 5, "", ""), ("PHONE", 3, "", "power\\phone.idx")]

# The listings in flat-file order: name, street, community, phone. BAKER's record is short:
# it has no phone field.
LISTINGS = [
    ("SMITH, JOHN", "12 ELM ST", "NORTHBANK", "555-0100"),
    ("SMITH, JOHN", "4 SEA RD", "SALTFORD", "555-0101"),
    ("SMITH, MARY", "1 MAIN ST", "NORTHBANK", "555-0102"),
    ("SMYTHE, ANNA", "7 QUAY ST", "EASTMERE", "555-0103"),
    ("JONES, ANN", "2 HARBOUR RD", "NORTHBANK", "555-0104"),
    ("O'BRIEN, KATE", "5 MILL LN", "SALTFORD", "555-0105"),
    ("BAKER, PAUL", "12 ELM ST", "HARBOUR CITY"),
    ("HARBOUR PLUMBING", "2 HARBOUR RD", "HARBOUR CITY", "555-0107"),
]


def make_database(book_folder):
    """Writes the files under book_folder/power; answers the book-file records."""
    folder = os.path.join(book_folder, "power")
    os.makedirs(folder, exist_ok=True)
    flat, spans = b"", []
    for row in LISTINGS:
        line = ("|".join(row) + "\r\n").encode("latin-1")
        spans.append((row, len(flat), len(line)))
        flat += line
    with open(os.path.join(folder, "listings.txt"), "wb") as f:
        f.write(flat)
    by_value = {0: "name.idx", 1: "street.idx", 3: "phone.idx"}
    for position, name in by_value.items():
        keyed = [(row[position].encode("latin-1"), struct.pack(">II", length, offset))
                 for row, offset, length in spans if position < len(row)]
        make_keyed_file.write_keyed_file(os.path.join(folder, name), keyed)
    field_lines = ["Field|%s|%d|%s|%s" % field for field in FIELDS]
    with open(os.path.join(folder, "reverse.sch"), "wb") as f:
        schema = ["Table|Listings|power\\listings.txt"] + field_lines + ["*"]
        f.write("".join(line + "\r\n" for line in schema).encode("latin-1"))
    return ["** Database **", "Reverse|power\\reverse.sch",
            "** SectionDB **", "Residents|0|power\\listings.txt"] + field_lines
