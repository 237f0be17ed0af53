"""The listings of the sample books, generated from the word lists in tools/sample/ with a fixed
seed: residents (surname, given name, house number, street, community, phone) and businesses
(name, heading, address, phone), plausible and the same on every run.

A phone number is three groups: an area code, an exchange and a line ("555", "214", "0187"); the
area code follows the community.
"""

import os
import random
import unicodedata

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample")
# The area code of each community by its place in communities.txt; later ones take the last.
AREA_CODES = ["555", "555", "556", "212"]


def words(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


class Listing:
    """One listing: its name as printed, its heading (the name for a residence), address,
    community and phone groups; for a residence also surname and given name."""

    def __init__(self, name, heading, street, community, phone, surname="", given=""):
        self.name = name
        self.heading = heading
        self.street = street
        self.community = community
        self.phone = phone
        self.surname = surname
        self.given = given

    def is_residence(self):
        return self.name == self.heading

    def phone_text(self):
        """The number as the pages print it."""
        return "%s %s-%s" % self.phone

    def index_name(self):
        """The name as it is shown in the indexes: SURNAME, GIVEN or the business name."""
        if self.surname:
            return ("%s, %s" % (self.surname, self.given)).upper()
        return self.name.upper()

    def name_key(self):
        """A residence's key in the name index: the name in the form the program brings a
        searched name to before it looks it up in the sorted keys (LAST, FIRST without
        punctuation or accents), so that "BAKER, LIAM & JOAN" is found as "BAKER, LIAM JOAN"."""
        return normalised_name(self.index_name())


FIRST_NAME_ABBREVIATIONS = {"CHAS": "CHARLES", "EDW": "EDWARD", "GEO": "GEORGE", "JAS": "JAMES",
                            "JOS": "JOSEPH", "ROBT": "ROBERT", "SAML": "SAMUEL",
                            "THOS": "THOMAS", "WM": "WILLIAM"}


def _plain_words(text):
    """Accents dropped, ' \\ : ( ) / removed, every other character but A-Z and 0-9 a blank."""
    text = "".join(c for c in unicodedata.normalize("NFKD", text.upper())
                   if not unicodedata.combining(c))
    text = "".join(c for c in text if c not in "'\\:()/")
    return "".join(c if ("A" <= c <= "Z" or "0" <= c <= "9") else " " for c in text)


def normalised_name(text):
    """The program's name normaliser: LAST, FIRST with punctuation gone, first-name
    abbreviations written out and AND dropped from the first names."""
    split = text.find(",")
    if split < 0:
        split = text.find(" ")
    if split < 0:
        return _plain_words(text).replace(" ", "")
    surname = _plain_words(text[:split]).replace(" ", "")
    given = [FIRST_NAME_ABBREVIATIONS.get(w, w) for w in _plain_words(text[split + 1:]).split()]
    given = " ".join(w for w in given if w != "AND")
    return "%s, %s" % (surname, given) if given else surname


class Generator:
    def __init__(self, seed, communities):
        self.rng = random.Random(seed)
        self.communities = communities
        self.surnames = words("surnames.txt")
        self.given = words("given_names.txt")
        self.streets = words("streets.txt")
        self.business_words = words("business_words.txt")
        self.phones = set()

    def phone(self, community):
        area = AREA_CODES[min(self.communities.index(community), len(AREA_CODES) - 1)]
        while True:
            number = (area, "%03d" % self.rng.randrange(200, 990),
                      "%04d" % self.rng.randrange(10000))
            if number not in self.phones:
                self.phones.add(number)
                return number

    def address(self):
        return "%d %s" % (self.rng.randrange(1, 240), self.rng.choice(self.streets))

    def community(self):
        # Most listings are in the city that names the book.
        return self.communities[0] if self.rng.random() < 0.55 else \
            self.rng.choice(self.communities[1:])

    def resident(self):
        surname, given = self.rng.choice(self.surnames), self.rng.choice(self.given)
        if self.rng.random() < 0.15:
            given += " & " + self.rng.choice([g for g in self.given if g != given])
        name = "%s %s" % (surname, given)
        community = self.community()
        return Listing(name, name, self.address(), community, self.phone(community), surname,
                       given)

    def business(self, heading):
        first = self.rng.choice(self.business_words + self.surnames)
        trade = heading.split()[0]
        form = self.rng.randrange(4)
        if form == 0:
            name = "%s %s" % (first, trade)
        elif form == 1:
            name = "%s & %s %s" % (first, self.rng.choice(self.surnames), trade)
        elif form == 2:
            name = "%s %s Co" % (first, trade)
        else:
            name = "%s's %s" % (self.rng.choice(self.surnames), trade)
        community = self.community()
        return Listing(name, heading, self.address(), community, self.phone(community))


def sort_key(listing):
    """Directory order: letters without their accents, apostrophes ignored."""
    plain = "".join(c for c in unicodedata.normalize("NFKD", listing.name)
                    if not unicodedata.combining(c))
    return (plain.upper().replace("'", ""), listing.street)


def residents(seed, count, communities):
    """count residences in alphabetical order."""
    generator = Generator(seed, communities)
    return sorted((generator.resident() for _ in range(count)), key=sort_key)


def businesses(seed, headings, counts, communities):
    """{heading: businesses in alphabetical order}, counts[i] under headings[i]; a business
    name is listed once under its heading."""
    generator = Generator(seed, communities)
    listed = {}
    for heading, count in zip(headings, counts):
        names, found = set(), []
        while len(found) < count:
            listing = generator.business(heading)
            if listing.name not in names:
                names.add(listing.name)
                found.append(listing)
        listed[heading] = sorted(found, key=sort_key)
    return listed
