#pragma once
// Converts a compact font format program (the /FontFile3 of a PDF font) into a Type 1 font
// program in the PFB layout that the glyph engine loads: a clear-text segment with the font
// dictionary and the encoding, an eexec-encrypted segment with the Private dictionary and
// every glyph's charstring, and the trailing zeros.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/devices/CffProgram.h"

namespace v5r {
class FontEncoding;
}

// The converted program replaces out; matrix, when given, receives the six FontMatrix
// values. Codes follow the font's encoding over the program's own (StandardEncoding's unless
// the program has one of its own): a code the font's encoding names draws the program's glyph
// of that name, any other code the glyph the program's encoding gives it; a CID-keyed program
// gives each glyph its CID as code. Answers 1. A damaged program, or a result larger than
// CffConverter::kMaxOutput, throws V5R_EXCEPTION.
int ConvertCffToType1(const v5r::FontEncoding& encoding, const std::uint8_t* program,
                      std::size_t length, std::vector<std::uint8_t>& out,
                      std::array<double, 6>* matrix);

class CffConverter {
public:
    static constexpr std::size_t kMaxOutput = 16 << 20;

    // A program of a composite font (cidFont) has its glyphs named after their CIDs ("cid"
    // and the number): a CID-keyed program's own CIDs, a name-keyed program's glyph indexes,
    // which such a font's CIDs are. Glyph 0 stays ".notdef".
    CffConverter(const v5r::FontEncoding& encoding, std::span<const std::uint8_t> program,
                 bool cidFont = false);

    std::vector<std::uint8_t> Convert();
    const std::array<double, 6>& Matrix() const { return matrix_; }

private:
    void WriteClearText();
    void WriteFontInfo();
    void WriteEncoding();
    void WritePrivate();
    void WriteCharStrings();
    // The Type 1 charstring of a glyph; an empty glyph when its charstring is damaged.
    std::string ConvertGlyph(std::size_t glyph) const;
    void WriteTrailer();

    std::map<int, std::string> CodeNames() const;
    // The codes the program's own encoding gives a glyph.
    std::vector<int> BuiltInCodes(std::size_t glyph) const;
    std::uint32_t Cid(std::size_t glyph) const;
    std::string GlyphName(std::size_t glyph) const;
    std::string TopString(int op) const;
    double TopNumber(int op, double fallback) const;

    void Write(std::string_view text);
    void Writef(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void BeginSegment(int type);
    void EndSegment();
    void EexecWrite(std::string_view text);
    void EexecWritef(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void EexecWriteCharString(std::string_view plain);
    void WriteDeltaArray(const char* name, const std::vector<CffProgram::Operand>& operands,
                         bool integers);

    const v5r::FontEncoding& encoding_;
    CffProgram program_;
    bool byCid_ = false;
    std::vector<std::string> names_;
    std::array<double, 6> matrix_{0.001, 0, 0, 0.001, 0, 0};
    std::vector<std::uint8_t> out_;
    std::size_t segmentStart_ = 0;
    std::uint16_t eexecKey_ = 55665;
};
