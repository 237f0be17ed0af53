#!/usr/bin/python3
"""Checks of written web editions for the export tests.

  web_checks.py scripts PAGE OUTDIR   writes every script block of an HTML or ASP page as
                                      OUTDIR/NAME.N.js (ASP expressions become values first)
  web_checks.py aspless PAGE OUT      writes the page as the web site would serve it: its
                                      include files put in (from the page's folder), the server
                                      variables that their ASP blocks set ("name = number")
                                      written where the page writes them ("<%= name %>") and
                                      the other ASP blocks taken out, to open it in a browser
  web_checks.py links DOM FOLDER      prints "ok NAME" or "missing NAME" for every page of the
                                      edition that an <a> of a DOM dump opens (its href, or the
                                      page its display-ad handler opens), NAME relative to
                                      FOLDER; addresses outside the edition are left out
  web_checks.py pictures DOM FOLDER   prints "ok NAME" or "missing NAME" for every picture
                                      (<img src>) of a DOM dump that lies in the edition, NAME
                                      relative to FOLDER; addresses outside it are left out
  web_checks.py anchors DOM           prints id, href and onclick of every <a> of a DOM dump,
                                      one per line, tab-separated, and the count of script
                                      elements whose text holds "alert(9)"
  web_checks.py rects PDF             prints "Rect" and "R" arrays of every annotation and
                                      bead, as qpdf --json gives them: KEY OBJECT x1 y1 x2 y2
  web_checks.py pieces PAGE          reads the image pieces of an HTML edition page file and
                                      prints "uncovered N missing M badsize K": pixels of the
                                      page that no piece covers, piece files missing from an
                                      images folder, and pieces whose file in images<i> is not
                                      the piece's size times that zoom's ratio (within 2 pixels)
  web_checks.py agree SHOT PAGE X Y W H
                                      the render tests' measure between the screenshot's area
                                      at (X, Y) and the page picture's area at (0, 0), both W by
                                      H: the mean absolute channel difference and the share of
                                      pixels that differ by more than 64 in a channel after a
                                      3x3 box blur of both, at the best alignment within one
                                      pixel; prints "MEAN SHARE"
  web_checks.py blocks SHOT PAGE X Y W H
                                      the coarse measure between the screenshot's area at (X, Y)
                                      and the page picture's area at (0, 0), both W by H: the
                                      largest channel difference between the means of any 8 by
                                      8 block of the two, which text drawn a little differently
                                      keeps low and a missing piece of the page does not
  web_checks.py side LEFT RIGHT OUT   writes the two pictures side by side (a spread)
  web_checks.py unmarked PAGE OUT    writes a copy of the page without the skin's link marks
  web_checks.py probe PAGE OUT X,Y... writes a copy of the page that logs to the console, for
                                      each point, "probe X,Y HREF" of the link under it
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
import urllib.parse

from PIL import Image, ImageChops


def asp_values(text):
    text = re.sub(r'<%\s*=\s*Session\("Zoom"\)\s*%>', "1", text)
    variables = {}
    for block in re.findall(r"<%(?!=)(.*?)%>", text, flags=re.S):
        for name, value in re.findall(r"^\s*(\w+)\s*=\s*(-?[0-9.]+)\s*$", block, flags=re.M):
            variables[name] = value
    text = re.sub(r"<%=\s*(\w+)\s*%>", lambda m: variables.get(m.group(1), m.group(0)), text)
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


class Pictures(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.sources = []

    def handle_starttag(self, tag, attrs):
        source = dict(attrs).get("src")
        if tag == "img" and source:
            self.sources.append(source)


def pictures(dom, folder):
    parser = Pictures()
    parser.feed(open(dom, encoding="utf-8").read())
    outside = re.compile(r"^(?:[A-Za-z][A-Za-z0-9+.-]*:|\.\./\.\./\.\./)")
    for source in parser.sources:
        if outside.match(source):
            continue
        target = urllib.parse.unquote(source.split("?")[0])
        found = os.path.isfile(os.path.join(folder, target))
        print("%s %s" % ("ok" if found else "missing", target))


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


def links(dom, folder):
    parser = Anchors()
    parser.feed(open(dom, encoding="utf-8").read())
    outside = re.compile(r"^(?:[A-Za-z][A-Za-z0-9+.-]*:|#|this\.href$|\.\./\.\./\.\./)")
    for row in parser.rows:
        _, href, onclick = row.split("\t")
        targets = re.findall(r"open_display_ad\('([^']+)'", onclick)
        if href and not outside.match(href):
            targets.append(href.split("?")[0])
        for target in targets:
            target = urllib.parse.unquote(target)
            found = os.path.isfile(os.path.join(folder, target))
            print("%s %s" % ("ok" if found else "missing", target))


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


def page_values(text):
    width = int(re.search(r"m_page_width = (\d+)\*scale;", text).group(1))
    height = int(re.search(r"m_page_height = (\d+)\*scale;", text).group(1))
    ratios = [float(r) for r in re.findall(r"if \(zoom == \d+\)\n\t\tscale \*= ([0-9.]+);", text)]
    return width, height, ratios


def pieces(page):
    folder = os.path.dirname(page)
    text = open(page, encoding="utf-8").read()
    width, height, ratios = page_values(text)
    places = {m.group(1): (float(m.group(3)), float(m.group(2))) for m in re.finditer(
        r'#(img-[0-9A-Z]{8}) \{position:absolute;top:",([0-9.]+)\*scale,"px;left:",([0-9.]+)\*scale', text)}
    covered = bytearray(width * height)
    missing = badsize = 0
    for m in re.finditer(r'<span id=\\"(img-[0-9A-Z]{8})\\"><img src=images",zoom,"/([0-9A-Z]{8}\.(?:gif|jpg)) '
                         r'width=",([0-9.]+)\*scale,"px height=",([0-9.]+)\*scale', text):
        span, name, w, h = m.group(1), m.group(2), float(m.group(3)), float(m.group(4))
        x, y = places[span]
        for row in range(int(y), min(height, int(y + h))):
            covered[row * width + int(x):row * width + min(width, int(x + w))] = \
                b"\x01" * (min(width, int(x + w)) - int(x))
        for i, ratio in enumerate(ratios):
            path = os.path.join(folder, "images%d" % i, name)
            if not os.path.isfile(path):
                missing += 1
                continue
            with Image.open(path) as picture:
                if abs(picture.width - w * ratio) > 2 or abs(picture.height - h * ratio) > 2:
                    badsize += 1
    # The last column and row may be the fraction that the page's size rounds up.
    uncovered = sum(1 for row in range(height - 1) for col in range(width - 1)
                    if not covered[row * width + col])
    print("uncovered %d missing %d badsize %d" % (uncovered, missing, badsize))


def measure(ours, theirs):
    from PIL import ImageFilter, ImageStat
    mean = sum(ImageStat.Stat(ImageChops.difference(ours, theirs)).mean) / 3.0
    blurred = ImageChops.difference(ours.filter(ImageFilter.BoxBlur(1)), theirs.filter(ImageFilter.BoxBlur(1)))
    red, green, blue = blurred.split()
    worst = ImageChops.lighter(red, ImageChops.lighter(green, blue))
    far = worst.point(lambda v: 255 if v > 64 else 0).histogram()[255]
    return mean, far / float(ours.width * ours.height)


def agree(shot, page, x, y, width, height):
    # Two renderers may place a page up to one pixel apart; the best alignment counts.
    with Image.open(shot) as screen, Image.open(page) as picture:
        screen, picture = screen.convert("RGB"), picture.convert("RGB")
        theirs = picture.crop((1, 1, width - 1, height - 1))
        best = None
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                ours = screen.crop((x + 1 + dx, y + 1 + dy, x + width - 1 + dx, y + height - 1 + dy))
                result = measure(ours, theirs)
                if best is None or result[1] < best[1]:
                    best = result
    print("%.3f %.5f" % best)


def blocks(shot, page, x, y, width, height):
    with Image.open(shot) as screen, Image.open(page) as picture:
        ours = screen.convert("RGB").crop((x, y, x + width, y + height))
        theirs = picture.convert("RGB").crop((0, 0, width, height))
        size = (width // 8, height // 8)
        difference = ImageChops.difference(ours.resize(size, Image.BOX), theirs.resize(size, Image.BOX))
        print(max(max(pixel) for pixel in difference.getdata()))


def side(left, right, out):
    with Image.open(left) as a, Image.open(right) as b:
        joined = Image.new("RGB", (a.width + b.width, max(a.height, b.height)), (255, 255, 255))
        joined.paste(a.convert("RGB"), (0, 0))
        joined.paste(b.convert("RGB"), (a.width, 0))
        joined.save(out)


def unmarked(page, out):
    text = open(page, encoding="utf-8").read()
    with open(out, "w", encoding="utf-8") as target:
        target.write(text.replace("</body>", "<style>span a { border: 0 !important; }</style>\n</body>"))


def probe(page, out, points):
    text = open(page, encoding="utf-8").read()
    # Points are taken from the page frame's corner, wherever the page placed its frame.
    script = ("<script>\nwindow.addEventListener('load', function () {\n"
              "  var frame = document.querySelector('div[class^=pg]');\n"
              "  var box = frame ? frame.getBoundingClientRect() : {left: 0, top: 0};\n"
              "  var ox = box.left + window.scrollX, oy = box.top + window.scrollY;\n")
    for point in points:
        x, y = point.split(",")
        script += ("  window.scrollTo(ox + %s - 50, oy + %s - 50);\n"
                   "  var e = document.elementFromPoint(ox + %s - window.scrollX, oy + %s - window.scrollY);\n"
                   "  var a = e && e.closest('a');\n"
                   "  console.log('probe %s,%s ' + (a ? a.getAttribute('href') : 'none'));\n"
                   % (x, y, x, y, x, y))
    script += "});\n</script>\n"
    with open(out, "w", encoding="utf-8") as target:
        target.write(text.replace("</body>", script + "</body>"))


def main(argv):
    command = argv[0]
    if command == "scripts":
        scripts(argv[1], argv[2])
    elif command == "aspless":
        aspless(argv[1], argv[2])
    elif command == "pictures":
        pictures(argv[1], argv[2])
    elif command == "anchors":
        anchors(argv[1])
    elif command == "links":
        links(argv[1], argv[2])
    elif command == "rects":
        rects(argv[1])
    elif command == "pieces":
        pieces(argv[1])
    elif command == "agree":
        agree(argv[1], argv[2], *[int(v) for v in argv[3:7]])
    elif command == "blocks":
        blocks(argv[1], argv[2], *[int(v) for v in argv[3:7]])
    elif command == "side":
        side(argv[1], argv[2], argv[3])
    elif command == "unmarked":
        unmarked(argv[1], argv[2])
    elif command == "probe":
        probe(argv[1], argv[2], argv[3:])
    elif command == "compare":
        compare(argv[1], argv[2], int(argv[3]), int(argv[4]))
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
