"""Type metrics and PostScript text for the sample's PDF pages: the widths of the standard
fonts that Ghostscript embeds (from the font metric files of fonts-urw-base35), so that the
tools place text, leader dots and index boxes where the pages print them."""

import os

AFM_FOLDER = "/usr/share/fonts/type1/urw-base35"
# The PostScript font names the pages use, with the metric file of the font Ghostscript takes.
FONTS = {
    "Helvetica": "NimbusSans-Regular",
    "Helvetica-Bold": "NimbusSans-Bold",
    "Helvetica-Oblique": "NimbusSans-Italic",
    "Helvetica-Narrow": "NimbusSansNarrow-Regular",
    "Helvetica-Narrow-Bold": "NimbusSansNarrow-Bold",
    "Times-Roman": "NimbusRoman-Regular",
    "Times-Bold": "NimbusRoman-Bold",
    "Times-Italic": "NimbusRoman-Italic",
}
_widths = {}


def _read_widths(font):
    path = os.path.join(AFM_FOLDER, FONTS[font] + ".afm")
    if not os.path.exists(path):
        raise SystemExit("font metrics missing: %s (install fonts-urw-base35)" % path)
    widths = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(part.strip().split(" ", 1) for part in line.split(";") if part.strip())
            code = int(fields["C"])
            if 32 <= code < 127:
                widths[chr(code)] = int(fields["WX"])
    return widths


def width(font, size, text):
    """The advance of text set in font at size, in points."""
    if font not in _widths:
        _widths[font] = _read_widths(font)
    table = _widths[font]
    return sum(table.get(c, 500) for c in text) * size / 1000.0


def ps_text(text):
    """A PostScript string of the text."""
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def fit(font, size, text, room):
    """The text cut at a word so that it fits room points."""
    words = text.split(" ")
    while len(words) > 1 and width(font, size, " ".join(words)) > room:
        words.pop()
    return " ".join(words)
