"""The residence pages' reverse-search databases: a residence database and a business database
(the book's first and second power-search databases), each one table of twelve-field listing
records, made from the white pages' listings.

Record fields (one line of '|'-separated fields, each followed by '|', CR LF ends):
  0 surname or business name, 1 given name, 2 area code, 3 exchange, 4 line number,
  5 house number, 6 street direction (two characters, blank-padded), 7 street name, 8 unit,
  9 city, 10 state, 11 zip code.
The street name is held in the form the program's street normaliser brings a typed street to
before it looks it up ("ANCHOR RD" is held as "ANCHOR ROAD"), as a publisher's database does.
Fields 0 to 4, 7 and 9 to 11 have a search index (key: the field value; data: the record's
length and byte offset, 4 bytes big-endian each); fields 9 to 11 have a list index besides,
one record per value. Directions and units are given to a share of the listings from a fixed
seed, so that every address form of the result list occurs.
"""

import os
import random
import struct

import make_keyed_file
import make_street_suffixes

NAMES = ["LAST", "FIRST", "AREA", "EXCHANGE", "LINE", "HOUSE", "DIRECTION", "STREET", "UNIT",
         "CITY", "STATE", "ZIP"]
SEARCHED = (0, 1, 2, 3, 4, 7, 9, 10, 11)
LISTED = (9, 10, 11)
DIRECTIONS = ["N", "S", "E", "W", "NE", "NW", "SE", "SW"]
STATES = ["WA", "WA", "OR", "ID"]


def _suffix_table():
    """Every spelling of the street-suffix table with the word it becomes; the first row of a
    spelling wins, as in the program's table."""
    here = os.path.dirname(os.path.abspath(__file__))
    table = {}
    for value, keys in make_street_suffixes.read_groups(os.path.join(here, "street_suffixes.txt")):
        for key in keys:
            table.setdefault(key, value)
    return table


SUFFIXES = _suffix_table()


def normalised_street(text):
    """The program's street normaliser: ' \\ : ( ) / removed, every other character but A-Z and
    0-9 a blank, and each word that is a suffix spelling written out."""
    text = "".join(c for c in text.upper() if c not in "'\\:()/")
    text = "".join(c if ("A" <= c <= "Z" or "0" <= c <= "9") else " " for c in text)
    return " ".join(SUFFIXES.get(word, word) for word in text.split())


def _place(community, communities):
    position = communities.index(community)
    return STATES[min(position, len(STATES) - 1)], "%05d" % (98100 + position * 7)


def record_fields(listing, communities, direction="", unit=""):
    """The twelve fields of a listing's record."""
    house, street = listing.street.split(" ", 1)
    state, zip_code = _place(listing.community, communities)
    area, exchange, line = listing.phone
    if listing.is_residence():
        last, first = listing.surname.upper(), listing.given.upper()
    else:
        last, first = listing.name.upper(), ""
    return [last, first, area, exchange, line, house, direction.ljust(2) if direction else "",
            normalised_street(street), unit, listing.community.upper(), state, zip_code]


def _fields(listing, communities, rng):
    direction = rng.choice(DIRECTIONS) if rng.random() < 0.2 else ""
    unit = str(rng.randrange(1, 30)) if rng.random() < 0.15 else ""
    return record_fields(listing, communities, direction, unit)


def write_table(folder, prefix, rows):
    """Writes the flat file prefix.txt of the rows and its indexes under folder; answers the
    field lines of the table."""
    lines, spans, offset = [], [], 0
    for row in rows:
        line = ("".join(field + "|" for field in row) + "\r\n").encode("latin-1")
        lines.append(line)
        spans.append((row, offset, len(line)))
        offset += len(line)
    with open(os.path.join(folder, prefix + ".txt"), "wb") as f:
        f.write(b"".join(lines))
    field_lines = []
    for number, name in enumerate(NAMES):
        search = list_file = ""
        if number in SEARCHED:
            search = "%s%d.idx" % (prefix, number)
            keyed = [(row[number].encode("latin-1"), struct.pack(">II", length, offset))
                     for row, offset, length in spans if row[number]]
            make_keyed_file.write_keyed_file(os.path.join(folder, search), keyed)
            search = "power\\" + search
        if number in LISTED:
            list_file = "%s%dl.idx" % (prefix, number)
            values = sorted({row[number] for row in rows if row[number]})
            make_keyed_file.write_keyed_file(os.path.join(folder, list_file),
                                             [(v.encode("latin-1"), b"") for v in values])
            list_file = "power\\" + list_file
        field_lines.append("Field|%s|%d|%s|%s" % (name, number, search, list_file))
    return field_lines


def write_schema(folder, prefix, rows):
    """Writes the table of the rows and its schema file prefix.sch under folder; answers the
    database's book-file line."""
    field_lines = write_table(folder, prefix, rows)
    schema = ["Table|%s|power\\%s.txt" % (prefix.title(), prefix)] + field_lines + ["*"]
    with open(os.path.join(folder, prefix + ".sch"), "wb") as f:
        f.write("".join(line + "\r\n" for line in schema).encode("latin-1"))
    return "%s|power\\%s.sch" % (prefix.title(), prefix)


def make_databases(book_folder, listings, communities, seed):
    """Writes the two databases under book_folder/power; answers the book-file records."""
    folder = os.path.join(book_folder, "power")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(seed)
    rows = [(listing.is_residence(), _fields(listing, communities, rng)) for listing in listings]
    residence = write_schema(folder, "residence", [r for home, r in rows if home])
    business = write_schema(folder, "business", [r for home, r in rows if not home])
    return ["** Database **", residence, "** Database **", business]
