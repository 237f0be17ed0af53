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


def _ps_text(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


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
          "72 700 moveto " + _ps_text(title) + " show",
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
                      % (_ps_text(heading), x0, y0, x1, y1, page + 1))
            ps.append("%d %d moveto %s show" % (x0 + 10, y1 - 20, _ps_text(heading.upper())))
            for line in range(1, 6):
                ps.append("%d %d moveto %s show" % (
                    x0 + 10, y1 - 20 - 16 * line,
                    _ps_text("%s Co %d Harbour Rd 555-01%02d" % (heading, line, line))))
        ps.append("showpage")
    ps += ["72 700 moveto (Notes) show", "showpage"]
    return "\n".join(ps) + "\n"


def _bead_lists(objects):
    """Each page's beads in thread order: {page reference: [bead references]}."""
    catalog = next(v["value"] for v in objects.values()
                   if isinstance(v.get("value"), dict) and v["value"].get("/Type") == "/Catalog")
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
    return catalog, pages


def make_sections(folder, title, headings):
    """Writes folder/yellow.pdf and its linearised copy folder/yellow_lin.pdf."""
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "yellow.ps")
    raw = os.path.join(folder, "yellow_raw.pdf")
    update = os.path.join(folder, "yellow_update.json")
    target = os.path.join(folder, "yellow.pdf")
    with open(source, "w", encoding="latin-1") as f:
        f.write(_postscript(title, headings))
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-o", raw, source], check=True)
    dump = subprocess.run(["qpdf", "--json-output", "--json-key=qpdf", raw], check=True,
                          capture_output=True).stdout
    objects = json.loads(dump)["qpdf"][1]
    catalog, beads = _bead_lists(objects)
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
    catalog_ref = next(k for k, v in objects.items() if v.get("value") is catalog)
    changes[catalog_ref] = {"value": labels}
    with open(update, "w", encoding="utf-8") as f:
        json.dump({"qpdf": [{"jsonversion": 2}, changes]}, f)
    subprocess.run(["qpdf", raw, "--update-from-json=" + update, target], check=True)
    subprocess.run(["qpdf", "--linearize", "--object-streams=disable", target,
                    os.path.join(folder, "yellow_lin.pdf")], check=True)
    for scratch in (source, raw, update):
        os.remove(scratch)
