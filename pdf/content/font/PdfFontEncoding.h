#pragma once
// The encoding of one PDF font: codes to glyph names and to the standard text code.
//
// A simple font's encoding comes from a base encoding name, a /Differences array or the
// descriptor's /CharSet; an Identity-H font's from its /ToUnicode character map, whose Unicode
// values are brought to the standard code through a table of plain glyph names.

#include <cstdint>
#include <string>

#include "pdf/content/font/PdfToUnicodeMap.h"
#include "support/core/FontEncoding.h"

class PdfDirectObj;

class PdfFontEncoding : public v5r::FontEncoding {
public:
    // Base-encoding kinds as the font numbers them.
    static constexpr int kMacRomanKind = 0;
    static constexpr int kMacExpertKind = 1;
    static constexpr int kWinAnsiKind = 2;
    static constexpr int kStandardKind = 3;
    static constexpr int kOtherKind = 5;
    // The mode of MacExpertEncoding, for which the base class has no table.
    static constexpr int kMacExpertMode = 3;

    PdfFontEncoding();
    ~PdfFontEncoding() override;

    // A simple font's encoding from its base name, /Differences array and /CharSet (each may
    // be null). The /CharSet counts only without /Differences.
    void Init(PdfDirectObj* baseName, PdfDirectObj* differences, PdfDirectObj* charSet);
    // An Identity-H font's encoding from its /ToUnicode stream (may be null).
    void InitToUnicode(PdfDirectObj* toUnicode);

    // The code's standard text code: its /ToUnicode value (or the code itself) through the
    // base encoding. A code whose text is two characters with standard codes up to 255 (a
    // ligature such as "fi") gives both, high byte first, as the base class does for ligature
    // glyph names.
    std::uint16_t MapCode(std::uint32_t code) const;
    // The whole /ToUnicode text of the code, empty when the map does not hold it.
    std::u16string GetUnicode(std::uint32_t code) const { return toUnicode_.Text(code); }
    const PdfToUnicodeMap& GetToUnicodeMap() const { return toUnicode_; }
    int GetKind() const;

private:
    void Reset();

    PdfToUnicodeMap toUnicode_;
};
