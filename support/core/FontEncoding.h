#pragma once
// Single-byte font encodings: codes to glyph names and between encodings.
//
// The common ground of every mapping is the standard code, the code a glyph has in
// WinAnsiEncoding; the MacRoman code is a second target. Index keys and queries typed on
// different platforms are brought to one plain upper-case form through these mappings, and
// the PDF engine's font encodings derive from this class.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace v5r {

class FontEncoding {
public:
    // Modes of the built-in base encodings.
    static constexpr int kNone = 0;
    static constexpr int kWinAnsi = 1;
    static constexpr int kMacRoman = 2;
    static constexpr int kStandard = 4;  // StandardEncoding extended to 335 codes

    // Glyph names (without the leading '/') by code.
    using Differences = std::map<std::uint16_t, std::string>;

    FontEncoding();
    virtual ~FontEncoding();
    FontEncoding(const FontEncoding&) = delete;
    FontEncoding& operator=(const FontEncoding&) = delete;

    // Sets the mode and takes the differences (may be null). The caches are not rebuilt:
    // set the mode before first use or call Clear first.
    void SetMode(int mode, std::unique_ptr<Differences> differences = nullptr);
    // Drops the caches and the differences and returns to mode 0.
    void Clear();

    int GetMode() const { return mode_; }
    const Differences* GetDifferences() const { return differences_.get(); }
    // Reads glyph names of the form G<digits> as hexadecimal instead of decimal.
    void SetHexGlyphNames(bool hex) { hexGlyphNames_ = hex; }

    // "/name" of the code, or an empty text when the encoding does not name it.
    std::string GlyphName(std::uint16_t code) const;
    bool HasGlyph(std::uint16_t code) const;
    int GetMaxCode() const;
    // The n-th code (counting from 1) carrying the glyph name, 0 when there is none.
    std::uint16_t CodeFromGlyphName(std::string_view name, int n = 1) const;
    // The first code of this encoding with the same glyph name as code.
    std::uint16_t MapCodeByName(std::uint16_t code) const;

    // Standard code of a code; above 255 for a ligature (its two characters).
    std::uint16_t ToStandardCode(std::uint16_t code) const;
    std::string ToStandardText(std::string_view text) const;
    // The code with accents and a few typographic signs folded to plain characters.
    std::uint16_t ToPlainChar(std::uint16_t code) const;
    void ToPlainText(std::string& text) const;
    std::uint16_t ToMacCode(std::uint16_t code) const;
    std::string ToMacText(std::string_view text) const;

private:
    using CodeMap = std::map<std::uint16_t, std::uint16_t>;

    void BuildStandardMap() const;
    void BuildMacMap() const;
    void BuildDifferenceNames() const;
    std::uint16_t StandardCodeOfDifferenceName(std::string_view name) const;

    int mode_ = kNone;
    bool hexGlyphNames_ = false;
    std::unique_ptr<Differences> differences_;
    // Caches filled on first use; an encoding object serves one thread at a time.
    mutable CodeMap standardCodes_;
    mutable CodeMap macCodes_;
    mutable std::multimap<std::string, std::uint16_t, std::less<>> differenceNames_;
};

}  // namespace v5r
