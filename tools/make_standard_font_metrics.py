#!/usr/bin/env python3
"""Writes pdf/content/font/PdfStandardFontMetrics.h and .cpp: the built-in metrics of the fourteen
standard PDF fonts, used for simple fonts that have no /FontDescriptor.

The glyph widths come from the font metric (.afm) files of Debian's fonts-urw-base35, whose
fonts have the published metrics of the standard fonts. Each row's widths are indexed by the
standard code: codes 0 to 255 as the font's own encoding places its glyphs (the .afm "C"
field), codes from 256 on the glyphs that the extended StandardEncoding of
support/core/FontEncoding.cpp adds after code 255 (the accented letters and a few signs),
looked up by name. Glyphs a font lacks have the width 0. Each Latin row also carries the
widths of the ligatures by name, since fonts name them through /Differences and the ff
ligatures have no standard code.

Usage: make_standard_font_metrics.py [afm folder] [output folder]
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_AFM_DIR = "/usr/share/fonts/type1/urw-base35"
DEFAULT_OUT_DIR = os.path.join(ROOT, "pdf", "content")

# name, .afm file, flags, ascent, descent, CapHeight, ItalicAngle, StemV, StemH, AvgWidth,
# Leading, MaxWidth, XHeight, LastChar. These figures are the program's own table; only the
# widths are read from the metric files.
ROWS = [
    ("/Courier", "NimbusMonoPS-Regular", 0x21, 562, 250, 562, 600, 0, 0, 600, 188, 1000, 426, 335),
    ("/Courier-Bold", "NimbusMonoPS-Bold", 0x40021, 562, 250, 562, 600, 0, 0, 600, 188, 1000, 439, 335),
    ("/Courier-BoldOblique", "NimbusMonoPS-BoldItalic", 0x40061, 562, 250, 562, 600, 0, 0, 600, 188, 1000, 439, 335),
    ("/Courier-Oblique", "NimbusMonoPS-Italic", 0x61, 562, 250, 562, 600, 0, 0, 600, 188, 1000, 426, 335),
    ("/Helvetica", "NimbusSans-Regular", 0x20, 718, 221, 718, 278, 0, 0, 441, 61, 1000, 523, 335),
    ("/Helvetica-Bold", "NimbusSans-Bold", 0x40020, 718, 219, 718, 278, 0, 0, 478, 63, 1000, 532, 335),
    ("/Helvetica-BoldOblique", "NimbusSans-BoldItalic", 0x40060, 718, 219, 718, 278, 0, 0, 478, 63, 1000, 532, 335),
    ("/Helvetica-Oblique", "NimbusSans-Italic", 0x60, 718, 221, 718, 278, 0, 0, 441, 61, 1000, 523, 335),
    ("/Symbol", "StandardSymbolsPS", 0x4, 784, 216, 784, 250, 0, 0, 0, 0, 1000, 500, 257),
    ("/Times-Bold", "NimbusRoman-Bold", 0x40022, 676, 215, 676, 250, 0, 0, 426, 109, 1000, 461, 335),
    ("/Times-BoldItalic", "NimbusRoman-BoldItalic", 0x40062, 669, 221, 669, 250, 0, 0, 412, 110, 1000, 462, 335),
    ("/Times-Italic", "NimbusRoman-Italic", 0x62, 653, 222, 653, 250, 0, 0, 402, 125, 1000, 441, 335),
    ("/Times-Roman", "NimbusRoman-Regular", 0x22, 662, 231, 662, 250, 0, 0, 401, 107, 1000, 450, 335),
    ("/ZapfDingbats", "D050000L", 0x4, 912, 88, 912, 278, 0, 0, 401, 0, 1000, 500, 270),
]

# Rows whose own encoding is not StandardEncoding.
OWN_ENCODING = {"/Symbol", "/ZapfDingbats"}

# The ligatures measured by name, in the order of kPdfStandardLigatures.
LIGATURES = ["ff", "ffi", "ffl", "fi", "fl"]


def read_afm(path):
    """Answers (widths by code, widths by glyph name, encoding scheme) of an .afm file."""
    by_code, by_name, scheme = {}, {}, None
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("EncodingScheme "):
                scheme = line.split()[1]
            if not line.startswith("C "):
                continue
            fields = {}
            for part in line.split(";"):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            code, width, name = int(fields["C"]), round(float(fields["WX"])), fields["N"]
            if code >= 0:
                by_code[code] = width
            by_name.setdefault(name, width)
    return by_code, by_name, scheme


def standard_extra_names():
    """The glyph names of codes 256 and up of the extended StandardEncoding."""
    text = open(os.path.join(ROOT, "support", "core", "FontEncoding.cpp"), encoding="utf-8").read()
    block = re.search(r"kStandardExtra\[(\d+)\]\s*=\s*\{(.*?)\};", text, re.S)
    if not block:
        sys.exit("make_standard_font_metrics.py: kStandardExtra not found in FontEncoding.cpp")
    names = re.findall(r'"([^"]+)"', block.group(2))
    if len(names) != int(block.group(1)):
        sys.exit("make_standard_font_metrics.py: kStandardExtra has %d names, %s declared"
                 % (len(names), block.group(1)))
    return names


def row_widths(row, afm_dir, extras):
    name, afm, last_char = row[0], row[1], row[-1]
    by_code, by_name, scheme = read_afm(os.path.join(afm_dir, afm + ".afm"))
    expected = "FontSpecific" if name in OWN_ENCODING else "AdobeStandardEncoding"
    if scheme != expected:
        sys.exit("make_standard_font_metrics.py: %s.afm has encoding %s, not %s"
                 % (afm, scheme, expected))
    widths = []
    for code in range(last_char + 1):
        if code < 256:
            widths.append(by_code.get(code, 0))
        elif code - 256 < len(extras):
            widths.append(by_name.get(extras[code - 256], 0))
        else:
            widths.append(0)
    if name not in OWN_ENCODING:
        missing = [g for g in extras if g not in by_name]
        if missing:
            sys.exit("make_standard_font_metrics.py: %s.afm lacks %s" % (afm, " ".join(missing)))
    return widths, [by_name.get(g, 0) if name not in OWN_ENCODING else 0 for g in LIGATURES]


HEADER = """\
#pragma once
// Built-in metrics of the fourteen standard PDF fonts, for simple fonts that have no
// /FontDescriptor.
//
// Generated by tools/make_standard_font_metrics.py from the font metric files of
// fonts-urw-base35; do not edit by hand.

#include <cstdint>
#include <span>
#include <string_view>

struct PdfStandardFontMetrics {
    const char* name;  // "/Helvetica"
    std::uint32_t flags;
    // In thousandths of text space.
    std::int32_t ascent;
    std::int32_t descent;
    std::int32_t capHeight;
    std::int32_t italicAngle;
    std::int32_t stemV;
    std::int32_t stemH;
    std::int32_t avgWidth;
    std::int32_t leading;
    std::int32_t maxWidth;
    std::int32_t xHeight;
    std::uint16_t lastChar;
    // Whether the font's own encoding is StandardEncoding (all but Symbol and ZapfDingbats).
    bool standardEncoding;
    // lastChar + 1 glyph widths by standard code: codes 0 to 255 in the font's own encoding,
    // codes from 256 on the further glyphs of the extended StandardEncoding; 0 where the font
    // has no glyph.
    const std::uint16_t* widths;
    // The widths of the ligatures of kPdfStandardLigatures, in its order; 0 where the font has
    // none.
    const std::uint16_t* ligatureWidths;

    std::uint16_t Width(std::uint16_t code) const { return code <= lastChar ? widths[code] : 0; }
    // The width of a ligature by its glyph name without the '/' ("ffi"); 0 for other names.
    std::uint16_t LigatureWidth(std::string_view glyph) const;
};

// The ligature glyph names measured by name.
inline constexpr std::string_view kPdfStandardLigatures[] = {"ff", "ffi", "ffl", "fi", "fl"};

// The fourteen rows, in the order of their names.
std::span<const PdfStandardFontMetrics> PdfStandardFonts();
// The row of a font name such as "/Helvetica" (exact comparison), or null.
const PdfStandardFontMetrics* FindPdfStandardFont(std::string_view name);
"""


def widths_array(index, widths):
    lines = ["constexpr std::uint16_t kWidths%d[%d] = {" % (index, len(widths))]
    for start in range(0, len(widths), 14):
        lines.append("    " + ", ".join(str(w) for w in widths[start:start + 14]) + ",")
    lines.append("};")
    return "\n".join(lines)


def source(rows, widths, ligatures):
    parts = [
        "// Generated by tools/make_standard_font_metrics.py from the font metric files of",
        "// fonts-urw-base35; do not edit by hand.",
        '#include "pdf/content/font/PdfStandardFontMetrics.h"',
        "",
        "#include <algorithm>",
        "",
        "namespace {",
        "",
        "// clang-format off",
    ]
    for i, row in enumerate(rows):
        parts.append("// %s (%s.afm)" % (row[0], row[1]))
        parts.append(widths_array(i, widths[i]))
        parts.append("constexpr std::uint16_t kLigatures%d[%d] = {%s};"
                     % (i, len(LIGATURES), ", ".join(str(w) for w in ligatures[i])))
        parts.append("")
    parts.append("constexpr PdfStandardFontMetrics kRows[] = {")
    for i, row in enumerate(rows):
        name, _, flags = row[0], row[1], row[2]
        metrics = ", ".join(str(m) for m in row[3:13])
        parts.append('    {"%s", 0x%X, %s,' % (name, flags, metrics))
        parts.append('     %d, %s, kWidths%d, kLigatures%d},'
                     % (row[13], "false" if name in OWN_ENCODING else "true", i, i))
    parts.append("};")
    parts.append("// clang-format on")
    parts.append("")
    parts.append("}  // namespace")
    parts.append("")
    parts.append("std::uint16_t PdfStandardFontMetrics::LigatureWidth(std::string_view glyph) const {")
    parts.append("    const auto* found = std::find(std::begin(kPdfStandardLigatures),")
    parts.append("                                  std::end(kPdfStandardLigatures), glyph);")
    parts.append("    if (found == std::end(kPdfStandardLigatures)) return 0;")
    parts.append("    return ligatureWidths[found - std::begin(kPdfStandardLigatures)];")
    parts.append("}")
    parts.append("")
    parts.append("std::span<const PdfStandardFontMetrics> PdfStandardFonts() { return kRows; }")
    parts.append("")
    parts.append("const PdfStandardFontMetrics* FindPdfStandardFont(std::string_view name) {")
    parts.append("    const auto* row = std::find_if(std::begin(kRows), std::end(kRows),")
    parts.append("                                   [name](const auto& r) { return name == r.name; });")
    parts.append("    return row == std::end(kRows) ? nullptr : row;")
    parts.append("}")
    return "\n".join(parts) + "\n"


def main():
    afm_dir = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_AFM_DIR
    out_dir = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUT_DIR
    if not os.path.isdir(afm_dir):
        sys.exit("make_standard_font_metrics.py: %s not found (install fonts-urw-base35)" % afm_dir)
    if [r[0] for r in ROWS] != sorted(r[0] for r in ROWS):
        sys.exit("make_standard_font_metrics.py: the rows must be in name order")
    extras = standard_extra_names()
    measured = [row_widths(row, afm_dir, extras) for row in ROWS]
    widths = [m[0] for m in measured]
    ligatures = [m[1] for m in measured]
    with open(os.path.join(out_dir, "PdfStandardFontMetrics.h"), "w") as f:
        f.write(HEADER)
    with open(os.path.join(out_dir, "PdfStandardFontMetrics.cpp"), "w") as f:
        f.write(source(ROWS, widths, ligatures))


if __name__ == "__main__":
    main()
