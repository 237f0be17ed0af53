/*
 * Builds a font's encoding as a mode plus a table of glyph names by 16-bit code, and turns
 * character codes into standard codes with it. There are two ways to fill it: Init works from a
 * base encoding name with a /Differences array or /CharSet text, InitToUnicode from a /ToUnicode
 * stream and a fixed folding table. Each starts with Reset, so the later call replaces the earlier
 * one's result entirely. MapCode then looks in the Unicode map first and falls back to the code
 * itself, while GetKind reads the kind back from the mode.
 */
#include "pdf/content/font/PdfFontEncoding.h"

#include <memory>
#include <string_view>
#include <utility>

#include "pdf/document/PdfDirectObj.h"

namespace {

// The glyph name has no leading slash, the same form in which ReadDifferences and ReadCharSet
// store their names.
struct UnicodeFold {
    std::uint16_t value;
    const char* glyph;
};

// Unicode values of /ToUnicode maps read as a plain glyph of WinAnsiEncoding. Read in this
// order: a value listed twice keeps its first glyph.
constexpr UnicodeFold kUnicodeFolds[] = {
    {0x00A0, "space"},       {0x2000, "space"},       {0x2001, "space"},
    {0x2002, "space"},       {0x2003, "space"},       {0x2004, "space"},
    {0x2005, "space"},       {0x2006, "space"},       {0x2007, "space"},
    {0x2008, "space"},       {0x2009, "space"},       {0x200A, "space"},
    {0x200B, "space"},       {0x2060, "space"},       {0x3000, "space"},
    {0xFEFF, "space"},       {0x00A1, "exclamdown"},  {0x01C3, "exclam"},
    {0x203C, "exclam"},      {0x203D, "exclam"},      {0x2762, "exclam"},
    {0x02BA, "quotedbl"},    {0x030B, "quotedbl"},    {0x030E, "quotedbl"},
    {0x2033, "quotedbl"},    {0x3003, "quotedbl"},    {0x201E, "quotedbl"},
    {0x266F, "numbersign"},  {0x20A4, "dollar"},      {0x066A, "percent"},
    {0x2030, "percent"},     {0x2031, "percent"},     {0x2052, "percent"},
    {0x2018, "quotesingle"}, {0x2019, "quotesingle"}, {0x02B9, "quotesingle"},
    {0x02BC, "quotesingle"}, {0x02C8, "quotesingle"}, {0x0301, "quotesingle"},
    {0x2032, "quotesingle"}, {0x066D, "asterisk"},    {0x204E, "asterisk"},
    {0x2217, "asterisk"},    {0x2731, "asterisk"},    {0x060C, "comma"},
    {0x201A, "comma"},       {0x3001, "comma"},       {0x2010, "hyphen"},
    {0x2011, "hyphen"},      {0x2012, "hyphen"},      {0x2013, "hyphen"},
    {0x2014, "hyphen"},      {0x2212, "hyphen"},      {0x06D4, "period"},
    {0x3002, "period"},      {0x01C0, "slash"},       {0x0338, "slash"},
    {0x2044, "slash"},       {0x2215, "slash"},       {0x0589, "colon"},
    {0x05C3, "colon"},       {0x2236, "colon"},       {0x037E, "semicolon"},
    {0x061B, "semicolon"},   {0x204F, "semicolon"},   {0x2039, "less"},
    {0x2329, "less"},        {0x27E8, "less"},        {0x3008, "less"},
    {0x2261, "equal"},       {0x203A, "greater"},     {0x232A, "greater"},
    {0x27E9, "greater"},     {0x3009, "greater"},     {0x00BF, "questiondown"},
    {0x037E, "question"},    {0x061F, "question"},    {0x203D, "question"},
    {0x2048, "question"},    {0x2049, "question"},    {0x20E5, "backslash"},
    {0x2216, "backslash"},   {0x02C4, "asciicircum"}, {0x02C6, "asciicircum"},
    {0x0302, "asciicircum"}, {0x2303, "asciicircum"}, {0x02CD, "underscore"},
    {0x0331, "underscore"},  {0x0332, "underscore"},  {0x2017, "underscore"},
    {0x02CB, "grave"},       {0x0300, "grave"},       {0x2035, "grave"},
    {0x01C0, "bar"},         {0x05C0, "bar"},         {0x2223, "bar"},
    {0x2758, "bar"},         {0x02DC, "asciitilde"},  {0x0303, "asciitilde"},
    {0x2053, "asciitilde"},  {0x223C, "asciitilde"},  {0xFF5E, "asciitilde"},
    {0x2219, "bullet"},      {0x2022, "bullet"},      {0x2024, "bullet"},
    {0x2122, "trademark"},   {0x00A5, "yen"},         {0x00AE, "registered"},
    {0x00B1, "plusminus"},   {0x00C6, "AE"},          {0x00F1, "ntilde"},
};
// Counts rows, repeated values included, so adding or dropping one stops the build until the
// number is changed too.
static_assert(std::size(kUnicodeFolds) == 111);

std::unique_ptr<v5r::FontEncoding::Differences> UnicodeFoldDifferences() {
    auto differences = std::make_unique<v5r::FontEncoding::Differences>();
    // emplace leaves an existing key alone, which is what makes the table's order matter: 0x203D
    // stays "exclam" although a later row gives "question".
    for (const UnicodeFold& fold : kUnicodeFolds) differences->emplace(fold.value, fold.glyph);
    return differences;
}

// A missing base name, or an object that is not a name, counts as the other kind. Names are
// compared with their slash, as GetText returns it.
int KindOfBaseName(const PdfDirectObj* baseName) {
    if (!baseName || baseName->GetKind() != PdfDirectObj::kName) return PdfFontEncoding::kOtherKind;
    const std::string& name = baseName->GetText();
    if (name == "/WinAnsiEncoding") return PdfFontEncoding::kWinAnsiKind;
    if (name == "/MacRomanEncoding") return PdfFontEncoding::kMacRomanKind;
    if (name == "/MacExpertEncoding") return PdfFontEncoding::kMacExpertKind;
    if (name == "/StandardEncoding") return PdfFontEncoding::kStandardKind;
    return PdfFontEncoding::kOtherKind;
}

// GetKind holds the reverse of this mapping, so a kind added here needs its case there as well.
int ModeOfKind(int kind) {
    switch (kind) {
        case PdfFontEncoding::kWinAnsiKind:
            return v5r::FontEncoding::kWinAnsi;
        case PdfFontEncoding::kMacRomanKind:
            return v5r::FontEncoding::kMacRoman;
        case PdfFontEncoding::kMacExpertKind:
            return PdfFontEncoding::kMacExpertMode;
        case PdfFontEncoding::kStandardKind:
            return v5r::FontEncoding::kStandard;
        default:
            return v5r::FontEncoding::kNone;
    }
}

// The names of a /Differences array by code: an integer sets the code of the names after it.
std::unique_ptr<v5r::FontEncoding::Differences> ReadDifferences(const PdfDirectObj& array) {
    // For example, [65 /A /B 200 /C] gives 65 "A", 66 "B" and 200 "C". Assignment through the
    // index lets a later name for the same code replace an earlier one.
    auto differences = std::make_unique<v5r::FontEncoding::Differences>();
    std::int64_t code = -1;  // no valid code until an integer in range sets one
    for (const auto& element : array.GetElements()) {
        if (!element) continue;
        if (element->GetKind() == PdfDirectObj::kInteger) {
            code = element->GetInteger();
            // An integer out of range also makes the names after it be skipped, until the next
            // valid integer.
            if (code < 0 || code > 0xFFFF) code = -1;
        } else if (element->GetKind() == PdfDirectObj::kName && code >= 0) {
            // A name stored at 0xFFFF leaves code at 0x10000; without this test the cast below
            // would wrap the next name to code 0.
            if (code > 0xFFFF) continue;
            (*differences)[static_cast<std::uint16_t>(code++)] = element->GetText().substr(1);
        }
    }
    return differences;
}

// The glyph names of a /CharSet text ("/A/B/C") numbered from 1 in the order of the text.
std::unique_ptr<v5r::FontEncoding::Differences> ReadCharSet(const std::string& text) {
    auto differences = std::make_unique<v5r::FontEncoding::Differences>();
    // Wider than the 16-bit key, so that it can pass 0xFFFF and end the loop instead of wrapping
    // round to 0.
    std::uint32_t code = 1;
    std::string_view rest = text;
    while (!rest.empty() && code <= 0xFFFF) {
        std::size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        // The empty piece before the first slash uses up no number, so "/A/B/C" gives A 1, B 2 and
        // C 3.
        if (!name.empty()) differences->emplace(static_cast<std::uint16_t>(code++), name);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return differences;
}

}  // namespace

PdfFontEncoding::PdfFontEncoding() = default;
PdfFontEncoding::~PdfFontEncoding() = default;

// The Unicode map has to go too, since MapCode consults it before anything else and would
// otherwise answer from the previous font data.
void PdfFontEncoding::Reset() {
    toUnicode_.Clear();
    Clear();
}

// A /Differences array, even an empty one, takes precedence over the /CharSet. With neither, names
// stays null and the base encoding stands alone.
void PdfFontEncoding::Init(PdfDirectObj* baseName, PdfDirectObj* differences,
                           PdfDirectObj* charSet) {
    Reset();
    int kind = KindOfBaseName(baseName);
    std::unique_ptr<Differences> names;
    if (differences && differences->GetKind() == PdfDirectObj::kArray) {
        names = ReadDifferences(*differences);
    } else if (charSet && (charSet->GetKind() == PdfDirectObj::kString ||
                           charSet->GetKind() == PdfDirectObj::kHexString)) {
        const std::string* hex = charSet->GetHexString();
        names = ReadCharSet(hex ? *hex : charSet->GetText());
        // The numbers from ReadCharSet are positions in the text, not codes of a base encoding, so
        // the base name is dropped here.
        kind = kOtherKind;
    }
    SetMode(ModeOfKind(kind), std::move(names));
}

void PdfFontEncoding::InitToUnicode(PdfDirectObj* toUnicode) {
    Reset();
    // The mode is set first so that a stream that cannot be decoded leaves a usable encoding
    // with an empty map behind its exception.
    SetMode(kWinAnsi, UnicodeFoldDifferences());
    // Anything but a stream, such as a name, leaves the map empty, and MapCode then sends codes
    // straight through the folding table's encoding.
    if (toUnicode && toUnicode->GetKind() == PdfDirectObj::kStream) {
        toUnicode_.Read(toUnicode->GetStream());
    }
}

// Text of exactly two units is packed into one result, high byte first: standard codes 0x66 and
// 0x69 give 0x6669. Both must lie in 1 to 255 to fit a byte each; otherwise, and for longer text,
// only the first unit's code is returned.
std::uint16_t PdfFontEncoding::MapCode(std::uint32_t code) const {
    std::u16string text = toUnicode_.Text(code);
    // Codes above 0xFFFF give 0 because the cast would cut them down to an unrelated code, 0x10041
    // to 0x41.
    if (text.empty()) return code > 0xFFFF ? 0 : ToStandardCode(static_cast<std::uint16_t>(code));
    std::uint16_t first = ToStandardCode(text[0]);
    if (text.size() != 2) return first;
    std::uint16_t second = ToStandardCode(text[1]);
    if (first == 0 || first > 255 || second == 0 || second > 255) return first;
    return static_cast<std::uint16_t>(first << 8 | second);
}

// Worked out from the mode, so it reflects the last initialisation: the other kind after a
// /CharSet, WinAnsi after InitToUnicode.
int PdfFontEncoding::GetKind() const {
    switch (GetMode()) {
        case kWinAnsi:
            return kWinAnsiKind;
        case kMacRoman:
            return kMacRomanKind;
        case kMacExpertMode:
            return kMacExpertKind;
        case kStandard:
            return kStandardKind;
        default:
            return kOtherKind;
    }
}
