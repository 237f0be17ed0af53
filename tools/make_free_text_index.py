#!/usr/bin/env python3
"""Writes a directory's listings with their keyword and phone indexes, independently of the
program's own builder, for the tests and benchmarks that search them.

    make_free_text_index.py OUTPUT_FOLDER --listings N [--seed S]

It writes into OUTPUT_FOLDER:
  listings.dat   the listing records, each followed by CR LF; a record's fields, joined by '|':
                 0 name, 1 heading (the name again for a private listing), 2 page index,
                 3-6 the listing's box (x1, y1, x2, y2), 7 community, 8 display-ad flag,
                 9 rank, 10 page index again, 11-14 the box again, 15 phone number as printed
                 ("555 123 4567"), 16 street, 17 listing code
  keywords.map   the keyword index: a keyed data file (version 3, flag 0) with one record per
                 word of a listing (name, heading unless it is the name, street, community, the
                 three groups of the phone number and the code, in this order). Key: the word
                 as the index spells it (upper case, accents dropped), a NUL and the word's
                 position (4 bytes, big-endian); the words of a listing have consecutive
                 positions and a gap lies between listings. Data: two bytes 1 and 2, the page
                 index, the word's box (x1, y1, x2, y2), the record's length and offset in
                 listings.dat (4 bytes each, big-endian), then the word as the listing spells it.
  phones.map     the phone index: the same layout, keyed by the part number ('0' area code,
                 '1' exchange, '2' line), the part's digits, a NUL and the position (area code
                 at the listing's position, exchange one after, line two after); the occurrence's
                 text is the whole number, ten digits.
"""

import argparse
import os
import random
import struct
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_keyed_file  # noqa: E402

SURNAMES = ["Smith", "Johnson", "Brown", "Taylor", "Wilson", "Davies", "Evans", "Thomas",
            "Roberts", "Walker", "Wright", "Robinson", "Thompson", "White", "Hughes", "Edwards",
            "Green", "Hall", "Wood", "Harris", "Lewis", "Martin", "Jackson", "Clarke", "Clark",
            "Turner", "Hill", "Scott", "Cooper", "Morris", "Ward", "Moore", "King", "Watson",
            "Baker", "Harrison", "Morgan", "Patel", "Young", "Allen", "Mitchell", "James",
            "Anderson", "Phillips", "Lee", "Bell", "Parker", "Davis", "O'Brien", "Müller",
            "Núñez", "Beaumont", "Smithson", "Bakewell", "Kingsley", "Hallam", "Woodward"]
GIVEN = ["John", "Mary", "David", "Sarah", "James", "Emma", "Peter", "Anne", "Paul", "Claire",
         "Mark", "Helen", "Andrew", "Susan", "Richard", "Karen", "José", "Zoë", "Renée",
         "Chloé", "Ian", "Jo", "Al", "Tom", "Tomas", "Joan", "Joanna"]
HEADINGS = ["Accountants", "Bakers", "Electricians", "Plumbers", "Plumbing Supplies",
            "Restaurants", "Cafés", "Dentists", "Doctors", "Florists", "Garden Centres",
            "Hairdressers", "Insurance", "Lawyers", "Locksmiths", "Motor Repairs",
            "Opticians", "Pharmacies", "Pizza", "Roofers", "Taxis", "Veterinary Surgeons"]
TRADE = ["Harbour", "City", "Northbank", "Eastmere", "Saltford", "Quay", "Bridge", "Anchor",
         "Beacon", "Crown", "Royal", "Star", "Premier", "Express", "Family", "Brothers"]
STREETS = ["Harbour Rd", "High St", "Mill Lane", "Church St", "Quay Side", "Station Rd",
           "Park Ave", "Bridge St", "King St", "Queen St", "Marsh Lane", "Beacon Hill"]
COMMUNITIES = ["Harbour City", "Northbank", "Eastmere", "Saltford"]

LISTINGS_PER_PAGE = 40


def plain(text):
    """The text with its accents dropped, as the index spells words."""
    decomposed = unicodedata.normalize("NFKD", text)
    return "".join(c for c in decomposed if not unicodedata.combining(c))


def words_of(text):
    """The index words of a text: '&' alone, apostrophes and other marks part words."""
    spaced = []
    for c in plain(text):
        if c == "&":
            spaced.append(" & ")
        elif c.isascii() and c.isalnum():
            spaced.append(c.upper())
        else:
            spaced.append(" ")
    return "".join(spaced).split()


def make_listing(rng, number):
    page = number // LISTINGS_PER_PAGE
    line = number % LISTINGS_PER_PAGE
    business = rng.random() < 0.5
    heading = rng.choice(HEADINGS)
    if business:
        name = "%s %s %s" % (rng.choice(TRADE), rng.choice(SURNAMES), heading.split()[0])
        if rng.random() < 0.2:
            name += " & Sons"
    else:
        name = "%s %s" % (rng.choice(SURNAMES), rng.choice(GIVEN))
        heading = name
    area, exchange = rng.choice(["555", "556", "212"]), "%03d" % rng.randrange(100, 1000)
    phone = (area, exchange, "%04d" % rng.randrange(10000))
    street = "%d %s" % (rng.randrange(1, 300), rng.choice(STREETS))
    community = rng.choice(COMMUNITIES)
    code = "V%05d" % number
    x1, y1 = 40 + 270 * (line % 2), 60 + 16 * (line // 2)
    box = (x1, y1, x1 + 250, y1 + 14)
    fields = [name, heading, str(page), *map(str, box), community,
              "1" if number % 7 == 0 else "0", str(rng.randrange(200)), str(page),
              *map(str, box), " ".join(phone), street, code]
    spelt = name.split() + ([] if heading == name else heading.split()) + street.split() \
        + community.split() + list(phone) + [code]
    return "|".join(fields), page, box, spelt, phone


def occurrence(page, box, length, offset, text):
    return (b"\x01\x02" + struct.pack(">IIIIIII", page, *box, length, offset)
            + text.encode("latin-1"))


def word_box(box, i):
    x = box[0] + 12 * i
    return (x, box[1], x + 10, box[3])


def _index_entries(record, offset, page, boxes, phone, phone_box, position):
    """The keyword and phone entries of one listing whose words begin at position; answers
    them with the next listing's position. boxes: (token as the listing spells it, its box)."""
    keywords, phones = [], []
    raw_length = len(record)
    first = position
    for token, box in boxes:
        for word in words_of(token):
            key = word.encode("ascii") + b"\0" + struct.pack(">I", position)
            keywords.append((key, occurrence(page, box, raw_length, offset,
                                             plain(token).upper())))
            position += 1
    digits = "".join(phone)
    for part, group in enumerate(phone):
        key = (str(part) + group).encode("ascii") + b"\0" + struct.pack(">I", first + part)
        phones.append((key, occurrence(page, phone_box, raw_length, offset, digits)))
    return keywords, phones, max(position, first + 3) + 1


def _write_files(folder, data, keywords, phones):
    with open(os.path.join(folder, "listings.dat"), "wb") as f:
        f.write(data)
    make_keyed_file.write_keyed_file(os.path.join(folder, "keywords.map"), keywords, 3)
    make_keyed_file.write_keyed_file(os.path.join(folder, "phones.map"), phones, 3)


def write_listings(folder, count, seed=1):
    """Writes count listings and their two indexes into folder."""
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(seed)
    data = bytearray()
    keywords, phones = [], []
    position = 1
    for number in range(count):
        record, page, box, spelt, phone = make_listing(rng, number)
        raw = record.encode("latin-1")
        offset = len(data)
        data += raw + b"\r\n"
        boxes = [(token, word_box(box, i)) for i, token in enumerate(spelt)]
        found, numbers, position = _index_entries(raw, offset, page, boxes, phone, box, position)
        keywords += found
        phones += numbers
    _write_files(folder, data, keywords, phones)


def write_placed_listings(folder, placed):
    """Writes the listings placed on a book's pages and their two indexes into folder: each
    of placed has .listing (name, heading, street, community, phone), .page, .box (the
    listing's box), .name_words and .street_words ((word, box) as printed) and .phone_box.
    Words the page does not print (heading, community, code) take the listing's box; the words
    follow the fields' order: name, heading, street, community, phone, code."""
    os.makedirs(folder, exist_ok=True)
    data = bytearray()
    keywords, phones = [], []
    position = 1
    for number, spot in enumerate(placed):
        listing, box = spot.listing, spot.box
        code = "V%05d" % number
        fields = [listing.name, listing.heading, str(spot.page), *map(str, box),
                  listing.community, "0", str(number % 200), str(spot.page), *map(str, box),
                  " ".join(listing.phone), listing.street, code]
        raw = "|".join(fields).encode("latin-1")
        offset = len(data)
        data += raw + b"\r\n"
        boxes = list(spot.name_words)
        if not listing.is_residence():
            boxes += [(word, box) for word in listing.heading.split()]
        boxes += spot.street_words + [(word, box) for word in listing.community.split()] + \
            [(group, spot.phone_box) for group in listing.phone] + [(code, box)]
        found, numbers, position = _index_entries(raw, offset, spot.page, boxes, listing.phone,
                                                  spot.phone_box, position)
        keywords += found
        phones += numbers
    _write_files(folder, data, keywords, phones)


def write_keyword_listings(folder, listings, data_name, map_name):
    """Writes listing records and their keyword index alone (no phone index) into folder, as
    data_name and map_name: each of listings is (fields, page, words), the record's fields as
    the module's docstring lays them out, its page index and the (text as printed, box) of
    what the index finds it by, in order; a gap of one position lies between listings."""
    os.makedirs(folder, exist_ok=True)
    data = bytearray()
    keywords = []
    position = 1
    for fields, page, words in listings:
        raw = "|".join(fields).encode("latin-1")
        offset = len(data)
        data += raw + b"\r\n"
        for token, box in words:
            for word in words_of(token):
                key = word.encode("ascii") + b"\0" + struct.pack(">I", position)
                keywords.append((key, occurrence(page, box, len(raw), offset,
                                                 plain(token).upper())))
                position += 1
        position += 1
    with open(os.path.join(folder, data_name), "wb") as f:
        f.write(data)
    make_keyed_file.write_keyed_file(os.path.join(folder, map_name), keywords, 3)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("output")
    ap.add_argument("--listings", type=int, required=True)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    write_listings(args.output, args.listings, args.seed)


if __name__ == "__main__":
    main()
