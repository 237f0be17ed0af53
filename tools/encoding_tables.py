#!/usr/bin/env python3
"""Writes the expected single-byte encoding tables that tests/support/FontEncoding_test.cpp
checks v5r::FontEncoding against.

Two independent sources are read and checked against each other:
  * Python's cp1252 and mac_roman codecs, turned into glyph names through the Adobe Glyph
    List that ghostscript ships (gs_agl.ps);
  * the PDF glyph-name tables of StandardEncoding, WinAnsiEncoding and MacRomanEncoding as
    ghostscript ships them (gs_std_e.ps, gs_wan_e.ps, gs_mro_e.ps, gs_il1_e.ps).
Where the codecs and the PDF tables differ by design (unused codes, Apple's mathematical
glyphs, the Euro at 0xDB) the difference is asserted, so that a changed source fails loudly.
Then the program's own deviations are applied, and the result is printed, one entry a line:
    win <code> <glyph>     WinAnsiEncoding as the program reads it
    mac <code> <glyph>     MacRomanEncoding as the program reads it
    std <code> <glyph>     StandardEncoding extended to codes 256..334
    fold <code> <char>     plain character of a standard code
"""

import glob
import os
import re
import sys
import unicodedata


def ghostscript_init_dir():
    found = sorted(glob.glob("/usr/share/ghostscript/*/Resource/Init/gs_std_e.ps"))
    if not found:
        sys.exit("encoding_tables.py: ghostscript's Resource/Init folder not found")
    return os.path.dirname(found[-1])


def tokens(path):
    text = open(path, encoding="latin-1").read()
    text = re.sub(r"%[^\n]*", "", text)
    return re.findall(r"/?[^\s/{}\[\]()]+|[{}]", text)


def read_ps_encoding(path, name, known):
    """Evaluates the tiny subset of PostScript that ghostscript's encoding files use:
    literal names and '<Encoding> <start> <count> getinterval aload pop'."""
    toks = tokens(path)
    start = toks.index("/" + name) + 1
    names = []
    i = start
    while len(names) < 256:
        t = toks[i]
        if t.startswith("/"):
            names.append(t[1:])
            i += 1
        elif t in known and toks[i + 3] == "getinterval":
            first, count = int(toks[i + 1]), int(toks[i + 2])
            names.extend(known[t][first:first + count])
            i += 6  # name start count getinterval aload pop
        else:
            sys.exit(f"encoding_tables.py: unexpected token {t!r} in {path}")
    return [None if n == ".notdef" else n for n in names]


def read_agl(path):
    by_unicode = {}
    for m in re.finditer(r"^/(\S+) 16#([0-9A-F]{4})\s*$", open(path, encoding="latin-1").read(),
                         re.M):
        by_unicode.setdefault(int(m.group(2), 16), []).append(m.group(1))
    return by_unicode


def codec_table(codec, agl, latin_names):
    table = [None] * 256
    for code in range(256):
        try:
            ch = bytes([code]).decode(codec)
        except UnicodeDecodeError:
            continue
        if unicodedata.category(ch) == "Cc":
            continue
        names = agl.get(ord(ch), [])
        preferred = [n for n in names if n in latin_names]
        table[code] = (preferred or names or [None])[0]
    return table


def check_differences(label, codec, pdf, expected):
    found = {c: (codec[c], pdf[c]) for c in range(256) if codec[c] != pdf[c]}
    if found != expected:
        sys.exit(f"encoding_tables.py: {label}: codec and PDF table differ in {found}, "
                 f"expected {expected}")


def main():
    gs = ghostscript_init_dir()
    std = read_ps_encoding(os.path.join(gs, "gs_std_e.ps"), "StandardEncoding", {})
    known = {"StandardEncoding": std}
    known["ISOLatin1Encoding"] = read_ps_encoding(os.path.join(gs, "gs_il1_e.ps"),
                                                  "ISOLatin1Encoding", known)
    win = read_ps_encoding(os.path.join(gs, "gs_wan_e.ps"), "WinAnsiEncoding", known)
    mac = read_ps_encoding(os.path.join(gs, "gs_mro_e.ps"), "MacRomanEncoding", known)
    agl = read_agl(os.path.join(gs, "gs_agl.ps"))

    latin = {n for n in std + win + mac + known["ISOLatin1Encoding"] if n}
    cp1252 = codec_table("cp1252", agl, latin)
    mac_roman = codec_table("mac_roman", agl, latin)

    # What the PDF tables do on purpose where the codecs differ.
    check_differences("cp1252", cp1252, win, {
        0x7F: (None, "bullet"), 0x81: (None, "bullet"), 0x8D: (None, "bullet"),
        0x8F: (None, "bullet"), 0x90: (None, "bullet"), 0x9D: (None, "bullet"),
        0xA0: ("nbspace", "space"), 0xAD: ("sfthyphen", "hyphen"),
    })
    apple_only = {0xAD: "notequal", 0xB0: "infinity", 0xB2: "lessequal",
                  0xB3: "greaterequal", 0xB6: "partialdiff", 0xB7: "summation",
                  0xB8: "product", 0xB9: "pi", 0xBA: "integral", 0xBD: "Omegagreek",
                  0xC3: "radical", 0xC5: "approxequal", 0xC6: "Delta", 0xD7: "lozenge",
                  0xF0: "apple"}
    mac_expected = {c: (n, None) for c, n in apple_only.items()}
    mac_expected.update({0xCA: ("nbspace", "space"), 0xDB: ("Euro", "currency")})
    check_differences("mac_roman", mac_roman, mac, mac_expected)

    # The program's own WinAnsiEncoding has no Euro, Zcaron or zcaron: bullet instead.
    program_win = list(win)
    for code in (0x80, 0x8E, 0x9E):
        program_win[code] = "bullet"

    # Codes 256..334: the Latin glyphs StandardEncoding leaves out, in byte order of their
    # names. The Euro is no glyph of the program's Latin set.
    std_names = {n for n in std if n}
    extra = sorted({n for n in win + mac + known["ISOLatin1Encoding"]
                    if n and n not in std_names and n != "Euro"})
    if len(extra) != 79:
        sys.exit(f"encoding_tables.py: {len(extra)} extra Latin glyphs, expected 79")
    std335 = std + extra

    # Fold: letters that decompose canonically into an ASCII letter and accents.
    fold = {}
    for code in range(256):
        name = program_win[code]
        if not name:
            continue
        decomposed = unicodedata.normalize("NFD", bytes([code]).decode("cp1252", "replace"))
        base, marks = decomposed[0], decomposed[1:]
        if (len(decomposed) > 1 and base.isascii() and base.isalpha()
                and all(unicodedata.combining(m) for m in marks)):
            fold[code] = base
    # The program's own folds: dashes, inverted marks, slashed O and the florin read plain;
    # Zcaron and zcaron are bullets in its WinAnsiEncoding and so have no fold.
    fold.update({0x83: "f", 0x96: "-", 0x97: "-", 0xA1: "!", 0xBF: "?", 0xD8: "O",
                 0xF8: "o"})
    del fold[0x8E], fold[0x9E]

    out = []
    for label, table in (("win", program_win), ("mac", mac), ("std", std335)):
        out += [f"{label} {code} {name}" for code, name in enumerate(table) if name]
    out += [f"fold {code} {ch}" for code, ch in sorted(fold.items())]
    print("\n".join(out))


if __name__ == "__main__":
    main()
