"""The PDF sections of the sample yellow pages, made by public tools.

Ghostscript writes the pages from a PostScript program with pdfmarks (article beads, a go-to
link and a web link); qpdf then adds what pdfmarks cannot say (page label styles, and each
page's /B list of the beads on it) from a JSON update, and makes the linearised copy.

The pages: a front page labelled "i" with a link to the Plumbers page and one to the web; then
two columns a page, one heading a column (the second heading runs over two columns, from one
page to the next), labelled "Y-1", "Y-2" ...; and a notes page labelled "A".
"""

import json
import os
import subprocess

COLUMNS = ([40, 60, 300, 740], [312, 60, 572, 740])


def ps_text(text):
    """A PostScript string of the text."""
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def write_pdf(postscript, target):
    """Runs the PostScript program through Ghostscript's PDF writer into target."""
    source = target + ".ps"
    with open(source, "w", encoding="latin-1") as f:
        f.write(postscript)
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-o", target, source], check=True)
    os.remove(source)


def pdf_objects(path):
    """The objects of the PDF at path as qpdf's JSON gives them: {"obj:N 0 R": {"value": ...}}."""
    dump = subprocess.run(["qpdf", "--json-output", "--json-key=qpdf", path], check=True,
                          capture_output=True).stdout
    return json.loads(dump)["qpdf"][1]


def catalog_of(objects):
    """The document catalogue's key and value among pdf_objects."""
    return next((k, v["value"]) for k, v in objects.items()
                if isinstance(v.get("value"), dict) and v["value"].get("/Type") == "/Catalog")


def update_pdf(source, changes, target):
    """Writes target as the PDF at source with the objects of changes replaced."""
    update = target + ".json"
    with open(update, "w", encoding="utf-8") as f:
        json.dump({"qpdf": [{"jsonversion": 2}, changes]}, f)
    subprocess.run(["qpdf", source, "--update-from-json=" + update, target], check=True)
    os.remove(update)


def heading_columns(headings):
    """(heading, page index, column) in reading order; the second heading takes two columns."""
    placed, column = [], 0
    for index, heading in enumerate(headings):
        for _ in range(2 if index == 1 else 1):
            placed.append((heading, 1 + column // 2, column % 2))
            column += 1
    return placed


def _postscript(title, headings):
    placed = heading_columns(headings)
    listing_pages = placed[-1][1]
    plumbers = next((page for heading, page, _ in placed if heading == "Plumbers"), 1)
    ps = ["/Helvetica findfont 12 scalefont setfont",
          "72 700 moveto " + ps_text(title) + " show",
          "[/Rect [72 600 300 620] /Page %d /View [/XYZ null null null] /Subtype /Link "
          "/LNK pdfmark" % (plumbers + 1),
          "[/Rect [72 500 300 520] /Action << /Subtype /URI /URI (http://127.0.0.1/spring) >> "
          "/Subtype /Link /ANN pdfmark",
          "showpage"]
    for page in range(1, listing_pages + 1):
        for heading, on_page, column in placed:
            if on_page != page:
                continue
            x0, y0, x1, y1 = COLUMNS[column]
            ps.append("[/Title %s /Rect [%d %d %d %d] /Page %d /ARTICLE pdfmark"
                      % (ps_text(heading), x0, y0, x1, y1, page + 1))
            ps.append("%d %d moveto %s show" % (x0 + 10, y1 - 20, ps_text(heading.upper())))
            for line in range(1, 6):
                ps.append("%d %d moveto %s show" % (
                    x0 + 10, y1 - 20 - 16 * line,
                    ps_text("%s Co %d Harbour Rd 555-01%02d" % (heading, line, line))))
        ps.append("showpage")
    ps += ["72 700 moveto (Notes) show", "showpage"]
    return "\n".join(ps) + "\n"


def _bead_lists(objects, catalog):
    """Each page's beads in thread order: {page reference: [bead references]}."""
    threads = catalog["/Threads"]
    if isinstance(threads, str):
        threads = objects["obj:" + threads]["value"]
    pages = {}
    for thread in threads:
        first = objects["obj:" + thread]["value"]["/F"]
        bead = first
        while True:
            value = objects["obj:" + bead]["value"]
            pages.setdefault(value["/P"], []).append(bead)
            bead = value["/N"]
            if bead == first:
                break
    return pages


def make_sections(folder, title, headings):
    """Writes folder/yellow.pdf and its linearised copy folder/yellow_lin.pdf."""
    os.makedirs(folder, exist_ok=True)
    raw = os.path.join(folder, "yellow_raw.pdf")
    target = os.path.join(folder, "yellow.pdf")
    write_pdf(_postscript(title, headings), raw)
    objects = pdf_objects(raw)
    catalog_ref, catalog = catalog_of(objects)
    beads = _bead_lists(objects, catalog)
    # The front page, the listing pages and the notes page.
    page_count = heading_columns(headings)[-1][1] + 2
    changes = {}
    for page, page_beads in beads.items():
        value = dict(objects["obj:" + page]["value"])
        value["/B"] = page_beads
        changes["obj:" + page] = {"value": value}
    labels = dict(catalog)
    labels["/PageLabels"] = {"/Nums": [0, {"/S": "/r"}, 1, {"/S": "/D", "/P": "u:Y-"},
                                       page_count - 1, {"/S": "/A"}]}
    changes[catalog_ref] = {"value": labels}
    update_pdf(raw, changes, target)
    subprocess.run(["qpdf", "--linearize", "--object-streams=disable", target,
                    os.path.join(folder, "yellow_lin.pdf")], check=True)
    os.remove(raw)
