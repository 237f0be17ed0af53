"""The sample government pages' list file: every public office of tools/sample/government.txt
with its page number and the rectangle it covers in page pixels, one line each:
page|left|top|right|bottom|text. The rectangle of the first office of a page is written right
to left, as some publishing tools write it.
"""

import os

LEFT, RIGHT, TOP, LINE_HEIGHT = 60, 540, 100, 40


def list_lines(offices):
    """offices: (page, text) pairs in source order."""
    lines, row, previous = [], 0, None
    for page, text in offices:
        row = row + 1 if page == previous else 0
        top = TOP + row * LINE_HEIGHT
        left, right = (RIGHT, LEFT) if row == 0 else (LEFT, RIGHT)
        lines.append("%d|%d|%d|%d|%d|%s" % (page, left, top, right, top + LINE_HEIGHT - 4, text))
        previous = page
    return lines


def make_government_list(book_folder, source_lines):
    """Writes book_folder/gov/government.lst (LF line ends) from the source's lines."""
    offices = [(int(page), text) for page, text in (line.split("|", 1) for line in source_lines)]
    folder = os.path.join(book_folder, "gov")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "government.lst"), "w", encoding="latin-1",
              newline="\n") as f:
        f.write("\n".join(list_lines(offices)) + "\n")
