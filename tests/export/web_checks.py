#!/usr/bin/python3
"""Checks of written web editions for the export tests.

  web_checks.py scripts PAGE OUTDIR   writes every script block of an HTML or ASP page as
                                      OUTDIR/NAME.N.js (ASP expressions become values first)
  web_checks.py aspless PAGE OUT      writes the page as the web site would serve it: its
                                      include files put in (from the page's folder) and its ASP
                                      blocks taken out, to open it in a browser
  web_checks.py anchors DOM           prints id, href and onclick of every <a> of a DOM dump,
                                      one per line, tab-separated, and the count of script
                                      elements whose text holds "alert(9)"
  web_checks.py rects PDF             prints "Rect" and "R" arrays of every annotation and
                                      bead, as qpdf --json gives them: KEY OBJECT x1 y1 x2 y2
  web_checks.py compare SHOT JPEG X Y prints the largest channel difference between the
                                      screenshot's area at (X, Y) of the JPEG's size and the
                                      JPEG, and the colour of the screenshot just outside it
"""
import html.parser
import json
import os
import re
import subprocess
import sys

from PIL import Image, ImageChops


def asp_values(text):
    text = re.sub(r'<%\s*=\s*Session\("Zoom"\)\s*%>', "1", text)
    return re.sub(r"<%.*?%>", "", text, flags=re.S)


def scripts(page, outdir):
    text = asp_values(open(page, encoding="utf-8").read())
    name = os.path.basename(page)
    count = 0
    for count, match in enumerate(re.finditer(r"<script[^>]*>(.*?)</script>", text, re.S), 1):
        with open(os.path.join(outdir, "%s.%d.js" % (name, count)), "w", encoding="utf-8") as out:
            out.write(match.group(1))
    print(count)


def aspless(page, out):
    folder = os.path.dirname(os.path.abspath(page))

    def include(match):
        path = os.path.normpath(os.path.join(folder, match.group(1)))
        return open(path, encoding="utf-8").read() if os.path.isfile(path) else ""

    text = open(page, encoding="utf-8").read()
    text = re.sub(r'<!--#include file="([^"]*)" -->', include, text)
    with open(out, "w", encoding="utf-8") as target:
        target.write(asp_values(text))


class Anchors(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.injected, self.in_script = [], 0, False

    def handle_starttag(self, tag, attrs):
        values = dict(attrs)
        if tag == "a":
            self.rows.append("\t".join([values.get("id") or "", values.get("href") or "",
                                        values.get("onclick") or ""]))
        self.in_script = tag == "script"

    def handle_endtag(self, tag):
        self.in_script = False

    def handle_data(self, data):
        if self.in_script and "alert(9)" in data and "document.write" not in data:
            self.injected += 1


def anchors(dom):
    parser = Anchors()
    parser.feed(open(dom, encoding="utf-8").read())
    for row in parser.rows:
        print(row)
    print("injected\t%d" % parser.injected)


def rects(pdf):
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", pdf], check=True,
                                     capture_output=True).stdout)
    for key, value in data["qpdf"][1].items():
        body = value.get("value") if isinstance(value, dict) else None
        if not isinstance(body, dict):
            continue
        for name in ("/Rect", "/R"):
            if name in body and isinstance(body[name], list):
                print(name[1:], key.split()[0].split(":")[1], *body[name])


def compare(shot, jpeg, x, y):
    with Image.open(shot) as screen, Image.open(jpeg) as picture:
        screen = screen.convert("RGB")
        picture = picture.convert("RGB")
        area = screen.crop((x, y, x + picture.width, y + picture.height))
        difference = ImageChops.difference(area, picture).getextrema()
        outside = screen.getpixel((x + picture.width + 2, y + 2))
    print(max(high for low, high in difference), "%d,%d,%d" % outside)


def main(argv):
    command = argv[0]
    if command == "scripts":
        scripts(argv[1], argv[2])
    elif command == "aspless":
        aspless(argv[1], argv[2])
    elif command == "anchors":
        anchors(argv[1])
    elif command == "rects":
        rects(argv[1])
    elif command == "compare":
        compare(argv[1], argv[2], int(argv[3]), int(argv[4]))
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
