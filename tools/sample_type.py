"""Type metrics and PostScript text for the sample's PDF pages: the widths of the standard
fonts that Ghostscript embeds (from the font metric files of fonts-urw-base35), so that the
tools place text, leader dots and index boxes where the pages print them."""

import os
import unicodedata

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


# The glyph name endings of accents, as the fonts name the accented letters.
ACCENTS = {"DIAERESIS": "dieresis", "ACUTE": "acute", "GRAVE": "grave",
           "CIRCUMFLEX": "circumflex", "TILDE": "tilde", "CEDILLA": "cedilla",
           "RING ABOVE": "ring"}


def glyph_name(c):
    """The glyph name of an accented Latin-1 letter ("udieresis" for u with two dots), or
    None."""
    parts = unicodedata.name(c, "").split(" WITH ")
    if len(parts) != 2 or parts[1] not in ACCENTS or not parts[0].startswith("LATIN"):
        return None
    letter = parts[0].split()[-1]
    letter = letter.lower() if "SMALL" in parts[0] else letter
    return letter + ACCENTS[parts[1]]


def _read_widths(font):
    path = os.path.join(AFM_FOLDER, FONTS[font] + ".afm")
    if not os.path.exists(path):
        raise SystemExit("font metrics missing: %s (install fonts-urw-base35)" % path)
    by_code, by_name = {}, {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(part.strip().split(" ", 1) for part in line.split(";") if part.strip())
            by_name[fields["N"]] = int(fields["WX"])
            code = int(fields["C"])
            if 32 <= code < 127:
                by_code[chr(code)] = int(fields["WX"])
    for code in range(0xC0, 0x100):
        name = glyph_name(chr(code))
        if name in by_name:
            by_code[chr(code)] = by_name[name]
    return by_code


# A PostScript prologue that gives the fonts the pages use the Latin-1 encoding, so that the
# program's Latin-1 strings show their accented letters; code 45 stays the hyphen (Latin-1's
# PostScript encoding has a minus sign there).
LATIN1_PROLOGUE = "\n".join(
    "/%s dup findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } "
    "forall /Encoding ISOLatin1Encoding 256 array copy dup 45 /hyphen put def currentdict end "
    "definefont pop" % font for font in FONTS)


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
