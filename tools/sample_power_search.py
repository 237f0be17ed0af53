"""The sample white pages' power-search databases for the reverse search: the residences and
the businesses the white pages print, in their order on the pages, as records of the
reverse search (tools/sample_reverse_search.py: twelve fields, a search index over the name,
phone, street and place fields, list indexes over the place fields). The pages print no street
direction and no unit, so the records hold none.

The residence database is declared by a "** Database **" line naming its schema file; the
business database by a "** SectionDB **" record whose lines give its flat file and fields, so
that the book holds both kinds of record. Residences come first: the reverse search takes the
book's first database for residences and its second for businesses.
"""

import os

import sample_reverse_search


def make_database(book_folder, placed, communities):
    """Writes the files under book_folder/power from the listings placed on the white pages
    (tools/sample_white.py), in their order on the pages; answers the book-file records."""
    folder = os.path.join(book_folder, "power")
    os.makedirs(folder, exist_ok=True)
    listings = [spot.listing for spot in placed if spot.listing.street]
    rows = [(listing.is_residence(), sample_reverse_search.record_fields(listing, communities))
            for listing in listings]
    residences = sample_reverse_search.write_schema(folder, "reverse",
                                                    [row for home, row in rows if home])
    field_lines = sample_reverse_search.write_table(folder, "business",
                                                    [row for home, row in rows if not home])
    return (["** Database **", residences,
             "** SectionDB **", "Businesses|0|power\\business.txt"] + field_lines)
