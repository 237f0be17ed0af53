"""The sample government pages: the list file of public offices and the page-description section
that shows them, from tools/sample/government.txt.

    gov/government.lst      every office with its page number and the rectangle it covers in
                            page pixels, one line each: page|left|top|right|bottom|text (LF
                            line ends). The rectangle of the first office of a page is written
                            right to left, as some publishing tools write it.
    gov/wp.fnt              the section's own font list: its fonts and one column
    gov/00/wp0040.kvf ...   one page per page number of the list, each office's name on the
                            line at the bottom of its rectangle
"""

import os

import sample_pages

LEFT, RIGHT, TOP, LINE_HEIGHT = 60, 540, 100, 40
# The office's text stands this far below the top of its rectangle, inside it.
TEXT_DROP = 30

FONT_LIST = [
    "1 10 1.0 |Arial| FT",
    "2 14 -1 |Arial Bold| FT",
    "600 1 20 40 0 0 0 0 520 20 10 10 20 20 PD",
    "6 24 ID",
]


def placed_offices(offices):
    """offices: (page, text) pairs in source order; answers (page, row on the page, text)."""
    placed, row, previous = [], 0, None
    for page, text in offices:
        row = row + 1 if page == previous else 0
        placed.append((page, row, text))
        previous = page
    return placed


def list_lines(offices):
    lines = []
    for page, row, text in placed_offices(offices):
        top = TOP + row * LINE_HEIGHT
        left, right = (RIGHT, LEFT) if row == 0 else (LEFT, RIGHT)
        lines.append("%d|%d|%d|%d|%d|%s" % (page, left, top, right, top + LINE_HEIGHT - 4, text))
    return lines


def read_offices(source_lines):
    return [(int(page), text) for page, text in (line.split("|", 1) for line in source_lines)]


def make_government_list(book_folder, source_lines):
    """Writes book_folder/gov/government.lst from the source's lines."""
    folder = os.path.join(book_folder, "gov")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "government.lst"), "w", encoding="latin-1",
              newline="\n") as f:
        f.write("\n".join(list_lines(read_offices(source_lines))) + "\n")


def government_page(title, offices):
    """offices: (row, text) of one page."""
    lines = ["0 0 COL", "0 30 (f2:14) C(0) |%s| H1" % title, "1 %d COL" % TOP]
    lines += ["%d %d (f1:10) C(0) |%s| T" % (LEFT, TOP + row * LINE_HEIGHT + TEXT_DROP, text)
              for row, text in offices]
    return lines


def make_government_pages(book_folder, source_lines, title):
    """Writes the section's font list and one page per page number of the list."""
    folder = os.path.join(book_folder, "gov")
    sample_pages.write_lines(os.path.join(folder, "wp.fnt"), FONT_LIST)
    pages = {}
    for page, row, text in placed_offices(read_offices(source_lines)):
        pages.setdefault(page, []).append((row, text))
    for page, offices in pages.items():
        sample_pages.write_lines(
            os.path.join(folder, "%02d" % (page // 100), "wp%04d.kvf" % (page % 100)),
            government_page(title, offices))


def section_records(banner_file):
    """The government section (kind 3) over the list, with its own font list and a banner."""
    return ["** Section0 **", "Government Offices", "3", "gov\\government.lst", "", "",
            "gov\\wp.fnt", "",
            "General|Town Hall|%s|http://127.0.0.1/townhall|8||Civic|top" % banner_file]
