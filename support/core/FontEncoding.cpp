/*
 * Translates a font's character codes into WinAnsi-based standard codes, MacRoman codes and plain
 * letters by way of glyph names. Static tables name the glyphs of the base encodings, reversed
 * ones find a code for a name, and a font's own differences take precedence over the base. SetMode
 * sets the base and hands over the differences; the const methods then build their maps on first
 * need and keep them. Those maps are filled without a lock, and SetMode does not empty them, so
 * Clear must come before a used object gets a new encoding.
 */
#include "support/core/FontEncoding.h"

#include <array>
#include <charconv>
#include <utility>

namespace v5r {

namespace {

using NameTable = std::array<const char*, 256>;

// Codes 0x20 to 0x7E as WinAnsiEncoding and MacRomanEncoding name them.
constexpr const char* kAsciiNames[95] = {
    "space",       "exclam",
    "quotedbl",    "numbersign",
    "dollar",      "percent",
    "ampersand",   "quotesingle",
    "parenleft",   "parenright",
    "asterisk",    "plus",
    "comma",       "hyphen",
    "period",      "slash",
    "zero",        "one",
    "two",         "three",
    "four",        "five",
    "six",         "seven",
    "eight",       "nine",
    "colon",       "semicolon",
    "less",        "equal",
    "greater",     "question",
    "at",          "A",
    "B",           "C",
    "D",           "E",
    "F",           "G",
    "H",           "I",
    "J",           "K",
    "L",           "M",
    "N",           "O",
    "P",           "Q",
    "R",           "S",
    "T",           "U",
    "V",           "W",
    "X",           "Y",
    "Z",           "bracketleft",
    "backslash",   "bracketright",
    "asciicircum", "underscore",
    "grave",       "a",
    "b",           "c",
    "d",           "e",
    "f",           "g",
    "h",           "i",
    "j",           "k",
    "l",           "m",
    "n",           "o",
    "p",           "q",
    "r",           "s",
    "t",           "u",
    "v",           "w",
    "x",           "y",
    "z",           "braceleft",
    "bar",         "braceright",
    "asciitilde",
};

// WinAnsiEncoding 0x7F to 0xFF. The unused codes read as bullet; this program's table has no
// Euro, Zcaron or zcaron, which older index builders never wrote.
constexpr const char* kWinAnsiHigh[129] = {
    "bullet",
    "bullet",
    "bullet",
    "quotesinglbase",
    "florin",
    "quotedblbase",
    "ellipsis",
    "dagger",
    "daggerdbl",
    "circumflex",
    "perthousand",
    "Scaron",
    "guilsinglleft",
    "OE",
    "bullet",
    "bullet",
    "bullet",
    "bullet",
    "quoteleft",
    "quoteright",
    "quotedblleft",
    "quotedblright",
    "bullet",
    "endash",
    "emdash",
    "tilde",
    "trademark",
    "scaron",
    "guilsinglright",
    "oe",
    "bullet",
    "bullet",
    "Ydieresis",
    "space",
    "exclamdown",
    "cent",
    "sterling",
    "currency",
    "yen",
    "brokenbar",
    "section",
    "dieresis",
    "copyright",
    "ordfeminine",
    "guillemotleft",
    "logicalnot",
    "hyphen",
    "registered",
    "macron",
    "degree",
    "plusminus",
    "twosuperior",
    "threesuperior",
    "acute",
    "mu",
    "paragraph",
    "periodcentered",
    "cedilla",
    "onesuperior",
    "ordmasculine",
    "guillemotright",
    "onequarter",
    "onehalf",
    "threequarters",
    "questiondown",
    "Agrave",
    "Aacute",
    "Acircumflex",
    "Atilde",
    "Adieresis",
    "Aring",
    "AE",
    "Ccedilla",
    "Egrave",
    "Eacute",
    "Ecircumflex",
    "Edieresis",
    "Igrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Eth",
    "Ntilde",
    "Ograve",
    "Oacute",
    "Ocircumflex",
    "Otilde",
    "Odieresis",
    "multiply",
    "Oslash",
    "Ugrave",
    "Uacute",
    "Ucircumflex",
    "Udieresis",
    "Yacute",
    "Thorn",
    "germandbls",
    "agrave",
    "aacute",
    "acircumflex",
    "atilde",
    "adieresis",
    "aring",
    "ae",
    "ccedilla",
    "egrave",
    "eacute",
    "ecircumflex",
    "edieresis",
    "igrave",
    "iacute",
    "icircumflex",
    "idieresis",
    "eth",
    "ntilde",
    "ograve",
    "oacute",
    "ocircumflex",
    "otilde",
    "odieresis",
    "divide",
    "oslash",
    "ugrave",
    "uacute",
    "ucircumflex",
    "udieresis",
    "yacute",
    "thorn",
    "ydieresis",
};

// MacRomanEncoding 0x80 to 0xFF; null where the encoding has no glyph of the Latin set.
constexpr const char* kMacRomanHigh[128] = {
    "Adieresis",
    "Aring",
    "Ccedilla",
    "Eacute",
    "Ntilde",
    "Odieresis",
    "Udieresis",
    "aacute",
    "agrave",
    "acircumflex",
    "adieresis",
    "atilde",
    "aring",
    "ccedilla",
    "eacute",
    "egrave",
    "ecircumflex",
    "edieresis",
    "iacute",
    "igrave",
    "icircumflex",
    "idieresis",
    "ntilde",
    "oacute",
    "ograve",
    "ocircumflex",
    "odieresis",
    "otilde",
    "uacute",
    "ugrave",
    "ucircumflex",
    "udieresis",
    "dagger",
    "degree",
    "cent",
    "sterling",
    "section",
    "bullet",
    "paragraph",
    "germandbls",
    "registered",
    "copyright",
    "trademark",
    "acute",
    "dieresis",
    nullptr,
    "AE",
    "Oslash",
    nullptr,
    "plusminus",
    nullptr,
    nullptr,
    "yen",
    "mu",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "ordfeminine",
    "ordmasculine",
    nullptr,
    "ae",
    "oslash",
    "questiondown",
    "exclamdown",
    "logicalnot",
    nullptr,
    "florin",
    nullptr,
    nullptr,
    "guillemotleft",
    "guillemotright",
    "ellipsis",
    "space",
    "Agrave",
    "Atilde",
    "Otilde",
    "OE",
    "oe",
    "endash",
    "emdash",
    "quotedblleft",
    "quotedblright",
    "quoteleft",
    "quoteright",
    "divide",
    nullptr,
    "ydieresis",
    "Ydieresis",
    "fraction",
    "currency",
    "guilsinglleft",
    "guilsinglright",
    "fi",
    "fl",
    "daggerdbl",
    "periodcentered",
    "quotesinglbase",
    "quotedblbase",
    "perthousand",
    "Acircumflex",
    "Ecircumflex",
    "Aacute",
    "Edieresis",
    "Egrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Igrave",
    "Oacute",
    "Ocircumflex",
    nullptr,
    "Ograve",
    "Uacute",
    "Ucircumflex",
    "Ugrave",
    "dotlessi",
    "circumflex",
    "tilde",
    "macron",
    "breve",
    "dotaccent",
    "ring",
    "cedilla",
    "hungarumlaut",
    "ogonek",
    "caron",
};

// StandardEncoding 0xA1 to 0xFF; null where it has no glyph.
constexpr const char* kStandardHigh[95] = {
    "exclamdown",
    "cent",
    "sterling",
    "fraction",
    "yen",
    "florin",
    "section",
    "currency",
    "quotesingle",
    "quotedblleft",
    "guillemotleft",
    "guilsinglleft",
    "guilsinglright",
    "fi",
    "fl",
    nullptr,
    "endash",
    "dagger",
    "daggerdbl",
    "periodcentered",
    nullptr,
    "paragraph",
    "bullet",
    "quotesinglbase",
    "quotedblbase",
    "quotedblright",
    "guillemotright",
    "ellipsis",
    "perthousand",
    nullptr,
    "questiondown",
    nullptr,
    "grave",
    "acute",
    "circumflex",
    "tilde",
    "macron",
    "breve",
    "dotaccent",
    "dieresis",
    nullptr,
    "ring",
    "cedilla",
    nullptr,
    "hungarumlaut",
    "ogonek",
    "caron",
    "emdash",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "AE",
    nullptr,
    "ordfeminine",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Lslash",
    "Oslash",
    "OE",
    "ordmasculine",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "ae",
    nullptr,
    nullptr,
    nullptr,
    "dotlessi",
    nullptr,
    nullptr,
    "lslash",
    "oslash",
    "oe",
    "germandbls",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Codes 256 to 334 of the extended StandardEncoding: the glyphs of the standard Latin
// character set that StandardEncoding itself leaves out, in name order.
constexpr const char* kStandardExtra[79] = {
    "Aacute",      "Acircumflex", "Adieresis",     "Agrave",        "Aring",     "Atilde",
    "Ccedilla",    "Eacute",      "Ecircumflex",   "Edieresis",     "Egrave",    "Eth",
    "Iacute",      "Icircumflex", "Idieresis",     "Igrave",        "Ntilde",    "Oacute",
    "Ocircumflex", "Odieresis",   "Ograve",        "Otilde",        "Scaron",    "Thorn",
    "Uacute",      "Ucircumflex", "Udieresis",     "Ugrave",        "Yacute",    "Ydieresis",
    "Zcaron",      "aacute",      "acircumflex",   "adieresis",     "agrave",    "aring",
    "atilde",      "brokenbar",   "ccedilla",      "copyright",     "degree",    "divide",
    "eacute",      "ecircumflex", "edieresis",     "egrave",        "eth",       "iacute",
    "icircumflex", "idieresis",   "igrave",        "logicalnot",    "minus",     "mu",
    "multiply",    "ntilde",      "oacute",        "ocircumflex",   "odieresis", "ograve",
    "onehalf",     "onequarter",  "onesuperior",   "otilde",        "plusminus", "registered",
    "scaron",      "thorn",       "threequarters", "threesuperior", "trademark", "twosuperior",
    "uacute",      "ucircumflex", "udieresis",     "ugrave",        "yacute",    "ydieresis",
    "zcaron",
};

// One past the last extended code, 334. It must change together with kStandardExtra, since the
// last loop of MakeStandard runs up to it and indexes that table.
constexpr int kStandardCodeCount = 256 + 79;

// Codes below 0x20 stay null and so have no glyph. The second loop starts at 0x7F, which is why
// kWinAnsiHigh has 129 entries rather than 128.
NameTable MakeWinAnsi() {
    NameTable t{};
    for (int c = 0x20; c < 0x7F; ++c) t[c] = kAsciiNames[c - 0x20];
    for (int c = 0x7F; c < 0x100; ++c) t[c] = kWinAnsiHigh[c - 0x7F];
    return t;
}

// 0x7F is skipped and stays null here, unlike in the WinAnsi table.
NameTable MakeMacRoman() {
    NameTable t{};
    for (int c = 0x20; c < 0x7F; ++c) t[c] = kAsciiNames[c - 0x20];
    for (int c = 0x80; c < 0x100; ++c) t[c] = kMacRomanHigh[c - 0x80];
    return t;
}

std::array<const char*, kStandardCodeCount> MakeStandard() {
    std::array<const char*, kStandardCodeCount> t{};
    for (int c = 0x20; c < 0x7F; ++c) t[c] = kAsciiNames[c - 0x20];
    // StandardEncoding differs from the shared ASCII names at these two codes, so they are
    // overwritten after the loop. The straight quote and the grave accent sit at 0xA9 and 0xC1
    // instead.
    t[0x27] = "quoteright";
    t[0x60] = "quoteleft";
    for (int c = 0xA1; c < 0x100; ++c) t[c] = kStandardHigh[c - 0xA1];
    for (int c = 0x100; c < kStandardCodeCount; ++c) t[c] = kStandardExtra[c - 0x100];
    return t;
}

const NameTable& WinAnsiTable() {
    static const NameTable table = MakeWinAnsi();
    return table;
}

const NameTable& MacRomanTable() {
    static const NameTable table = MakeMacRoman();
    return table;
}

const std::array<const char*, kStandardCodeCount>& StandardTable() {
    static const auto table = MakeStandard();
    return table;
}

using NameCodes = std::multimap<std::string, std::uint16_t, std::less<>>;

// Function-local statics: built once, race-free on first use from several threads.
const NameCodes& WinAnsiNames() {
    static const NameCodes names = [] {
        NameCodes m;
        const NameTable& t = WinAnsiTable();
        for (int c = 0; c < 256; ++c) {
            // Bullets are held back because a multimap keeps equal names in the order of
            // insertion, and 149 has to come first. Other repeated names go in by ascending code:
            // space gets 32, then 160, and hyphen 45, then 173. Codes 128, 142 and 158 also read
            // as bullet in the table but are not entered under that name.
            if (t[c] && std::string_view(t[c]) != "bullet") m.emplace(t[c], c);
        }
        // The real bullet first, then the unused codes that older files filled with it.
        for (std::uint16_t c : {149, 127, 129, 141, 143, 144, 157}) m.emplace("bullet", c);
        return m;
    }();
    return names;
}

// Gives one code for each name. MacRoman has space at both 0x20 and 0xCA, and 0x20 is kept.
const std::map<std::string, std::uint16_t, std::less<>>& MacRomanNames() {
    static const std::map<std::string, std::uint16_t, std::less<>> names = [] {
        std::map<std::string, std::uint16_t, std::less<>> m;
        const NameTable& t = MacRomanTable();
        for (int c = 0; c < 256; ++c) {
            if (t[c]) m.emplace(t[c], c);  // the first code wins
        }
        return m;
    }();
    return names;
}

// Answers 0 for an unknown name. That cannot be confused with a real code, as the table names
// nothing at 0.
std::uint16_t WinAnsiCode(std::string_view name) {
    auto it = WinAnsiNames().find(name);
    return it == WinAnsiNames().end() ? 0 : it->second;
}

std::uint16_t MacRomanCode(std::string_view name) {
    auto it = MacRomanNames().find(name);
    return it == MacRomanNames().end() ? 0 : it->second;
}

// Maps each code a table names to the code that codeOf gives the same glyph name.
template <std::size_t N>
void MapNamedCodes(const std::array<const char*, N>& table,
                   std::uint16_t (*codeOf)(std::string_view),
                   std::map<std::uint16_t, std::uint16_t>& codes) {
    for (std::size_t c = 0; c < N; ++c) {
        // A glyph that the other encoding lacks is stored as 0, while a code without a name gets
        // no entry at all. From MacRoman to WinAnsi, 0x80 (Adieresis) becomes 0xC4, but 0xDE (fi)
        // becomes 0.
        if (table[c]) codes[static_cast<std::uint16_t>(c)] = codeOf(table[c]);
    }
}

// MapNamedCodes of one table and code function, worked out once and then copied: the tables
// never change, and a font is made again for every page that shows it.
template <auto Table, auto CodeOf>
const std::map<std::uint16_t, std::uint16_t>& NamedCodes() {
    static const std::map<std::uint16_t, std::uint16_t> codes = [] {
        std::map<std::uint16_t, std::uint16_t> made;
        MapNamedCodes(Table(), CodeOf, made);
        return made;
    }();
    return codes;
}

// Standard code → plain character; 0 where a code has no fold.
const std::array<char, 256>& FoldTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        // The index is a WinAnsi code. Letters that no single plain letter replaces here, such as
        // AE at 0xC6 and germandbls at 0xDF, stay 0, and so do the ASCII codes, which makes
        // ToPlainChar return them as they came.
        auto range = [&t](int first, int last, char c) {
            for (int i = first; i <= last; ++i) t[i] = c;
        };
        t[0x83] = 'f';
        t[0x8A] = 'S';
        range(0x96, 0x97, '-');
        t[0x9A] = 's';
        t[0x9F] = 'Y';
        t[0xA1] = '!';
        t[0xBF] = '?';
        range(0xC0, 0xC5, 'A');
        t[0xC7] = 'C';
        range(0xC8, 0xCB, 'E');
        range(0xCC, 0xCF, 'I');
        t[0xD1] = 'N';
        range(0xD2, 0xD6, 'O');
        t[0xD8] = 'O';
        range(0xD9, 0xDC, 'U');
        t[0xDD] = 'Y';
        range(0xE0, 0xE5, 'a');
        t[0xE7] = 'c';
        range(0xE8, 0xEB, 'e');
        range(0xEC, 0xEF, 'i');
        t[0xF1] = 'n';
        range(0xF2, 0xF6, 'o');
        t[0xF8] = 'o';
        range(0xF9, 0xFC, 'u');
        t[0xFD] = 'y';
        t[0xFF] = 'y';
        return t;
    }();
    return table;
}

// Leading digits of text in the base; 0 when there are none.
unsigned ReadNumber(std::string_view text, int base) {
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    (void)ptr;
    // Characters after the digits are ignored, so "65.alt" reads as 65; a number too large for
    // unsigned gives 0.
    return ec == std::errc() ? value : 0;
}

// Ligatures that older fonts name and the index keys keep as their two characters.
std::uint16_t StandardCodeOfSpecialName(std::string_view name) {
    // The names carry the slash that GlyphName puts in front. A code above 255 packs two
    // characters, the first in the high byte: 26217 is 0x6669, "f" then "i", and ToStandardText
    // takes it apart again.
    static const std::pair<std::string_view, std::uint16_t> kSpecial[] = {
        {"/leader", 45},       {"/minus", 45},     {"/fraction", 47},       {"/caron", 121},
        {"/hungarumlaut", 34}, {"/dotlessi", 105}, {"/Acircumflex.0", 180}, {"/fi", 26217},
        {"/f_i", 26217},       {"/fl", 26220},     {"/f_l", 26220},         {"/Fi", 18025},
        {"/F_i", 18025},
    };
    for (const auto& [special, code] : kSpecial) {
        if (name == special) return code;
    }
    return 0;
}

}  // namespace

FontEncoding::FontEncoding() = default;
FontEncoding::~FontEncoding() = default;

// Takes ownership of the differences; null means that the font has none. Maps built earlier are
// left as they are.
void FontEncoding::SetMode(int mode, std::unique_ptr<Differences> differences) {
    mode_ = mode;
    differences_ = std::move(differences);
}

// Drops the cached maps along with the differences they were built from, so that the next question
// builds them anew.
void FontEncoding::Clear() {
    standardCodes_.clear();
    macCodes_.clear();
    differenceNames_.clear();
    differences_.reset();
    mode_ = kNone;
}

// Returns the name with a leading slash, or an empty string when there is none. A difference wins
// over the base table and may have a code above 255. Only the WinAnsi and MacRoman modes have a
// base table here; in other modes a code without a difference has no name.
std::string FontEncoding::GlyphName(std::uint16_t code) const {
    if (differences_) {
        auto it = differences_->find(code);
        if (it != differences_->end()) return "/" + it->second;
    }
    if (code > 255) return {};
    const char* name = nullptr;
    if (mode_ == kWinAnsi) name = WinAnsiTable()[code];
    if (mode_ == kMacRoman) name = MacRomanTable()[code];
    return name ? std::string("/") + name : std::string();
}

// Once there are differences, only the codes they list count, even where the base table names a
// glyph. GlyphName, by contrast, falls back to the base table.
bool FontEncoding::HasGlyph(std::uint16_t code) const {
    if (differences_) return differences_->count(code) != 0;
    if (code > 255) return false;
    if (mode_ == kWinAnsi) return WinAnsiTable()[code] != nullptr;
    if (mode_ == kMacRoman) return MacRomanTable()[code] != nullptr;
    return false;
}

// The two base modes answer 256 whatever the differences hold. Otherwise the answer is the last
// key of the differences, or 0 without any.
int FontEncoding::GetMaxCode() const {
    if (mode_ == kWinAnsi || mode_ == kMacRoman) return 256;
    if (!differences_ || differences_->empty()) return 0;
    return differences_->rbegin()->first;
}

// Builds the reverse index from name to code on first use. Names are stored without a slash, as
// the differences hold them.
void FontEncoding::BuildDifferenceNames() const {
    if (!differenceNames_.empty() || !differences_) return;
    for (const auto& [code, name] : *differences_) differenceNames_.emplace(name, code);
}

// Finds the n-th code, counted from 1, that shows the named glyph; the name comes without its
// slash. The count starts afresh for the WinAnsi table when the differences hold fewer than n such
// codes. With WinAnsi and no differences, "bullet" gives 149 for n = 1 and 127 for n = 2. The
// result is 0 when nothing matches.
std::uint16_t FontEncoding::CodeFromGlyphName(std::string_view name, int n) const {
    if (n < 1) return 0;
    BuildDifferenceNames();
    auto [first, last] = differenceNames_.equal_range(name);
    for (int i = 1; first != last; ++first, ++i) {
        if (i == n) return first->second;
    }
    if (mode_ == kWinAnsi) {
        auto [wfirst, wlast] = WinAnsiNames().equal_range(name);
        for (int i = 1; wfirst != wlast; ++wfirst, ++i) {
            if (i == n) return wfirst->second;
        }
    }
    // The MacRoman index keeps a single code for each name, so there is no second one to find.
    if (mode_ == kMacRoman && n == 1) return MacRomanCode(name);
    return 0;
}

// Brings codes that show the same glyph to the first code of that name. In WinAnsi without
// differences, 160 is named space and becomes 32. A code without a name, or whose name leads
// nowhere, is returned unchanged.
std::uint16_t FontEncoding::MapCodeByName(std::uint16_t code) const {
    std::string name = GlyphName(code);
    if (name.empty()) return code;
    std::uint16_t mapped = CodeFromGlyphName(std::string_view(name).substr(1), 1);
    return mapped ? mapped : code;
}

std::uint16_t FontEncoding::StandardCodeOfDifferenceName(std::string_view name) const {
    if (std::uint16_t code = WinAnsiCode(name)) return code;
    // Names are read as numbers only when the font has no known base encoding; with one, an
    // unknown name gives 0.
    if (mode_ == kWinAnsi || mode_ == kMacRoman || mode_ == kStandard) return 0;
    // Fonts made by some tools name their glyphs by number: G65, g35 (offset by 30), MT66,
    // or U followed by a hexadecimal code.
    std::string_view rest = name;
    unsigned value = 0;
    if (!rest.empty() && rest[0] == 'G') {
        rest.remove_prefix(1);
        // The same name depends on the flag: "G41" is 65 when read as hexadecimal and 41 when read
        // as decimal.
        value = ReadNumber(rest, hexGlyphNames_ ? 16 : 10);
    } else if (!rest.empty() && rest[0] == 'g') {
        rest.remove_prefix(1);
        value = ReadNumber(rest, 10);
        // "g35" becomes 65, the letter A. The limit of 92 makes 122, the letter z, the highest
        // code this form can give.
        value = value > 92 ? 0 : value + 30;
    } else if (rest.size() >= 3 && rest.substr(0, 2) == "MT") {
        rest.remove_prefix(2);
        value = ReadNumber(rest, 10);
    }
    if (value > 255) value = 0;
    // This tests what is left after a prefix was removed, so the U form is also recognised behind
    // G, g or MT: both "U0041" and "GU41" give 65. It replaces the value found above.
    if (!rest.empty() && rest[0] == 'U') {
        value = ReadNumber(rest.substr(1), 16);
        if (value > 255) value = 0;
    }
    return static_cast<std::uint16_t>(value);
}

// Fills the map from the base encoding first and then lets the differences overwrite single codes.
// Without a base encoding, the map holds the differences alone.
void FontEncoding::BuildStandardMap() const {
    if (mode_ == kWinAnsi) {
        for (int c = 0; c < 256; ++c) standardCodes_[c] = c;
    } else if (mode_ == kMacRoman) {
        // The shared map is copied because this object changes its own: the differences overwrite
        // entries, and ToStandardCode adds some.
        standardCodes_ = NamedCodes<MacRomanTable, WinAnsiCode>();
    } else if (mode_ == kStandard) {
        standardCodes_ = NamedCodes<StandardTable, WinAnsiCode>();
    }
    if (!differences_) return;
    for (const auto& [code, name] : *differences_) {
        // A name that cannot be resolved is stored as 0, which makes ToStandardCode try the
        // special names for it.
        standardCodes_[code] = StandardCodeOfDifferenceName(name);
    }
}

std::uint16_t FontEncoding::ToStandardCode(std::uint16_t code) const {
    // Plain WinAnsi is answered without building a map. Unused codes become the real bullet, 149,
    // and the second space and hyphen become the ordinary ones. Codes 128, 142 and 158 pass
    // through unchanged.
    if (mode_ == kWinAnsi && !differences_) {
        switch (code) {
            case 127:
            case 129:
            case 141:
            case 143:
            case 144:
            case 157:
                return 149;
            case 160:
                return 32;
            case 173:
                return 45;
            default:
                return code;
        }
    }
    if (standardCodes_.empty()) BuildStandardMap();
    // Still empty after building means that there is neither a base encoding nor a difference to
    // go by, so the code stands for itself.
    if (standardCodes_.empty()) return code;
    // The index operator adds a 0 entry for a code the map lacks, and the reference lets the
    // special name's code be remembered in it. For a difference named "fi", the 0 from the map is
    // replaced by 26217, and later calls find that at once. The value stays 0 when the special
    // names do not help either.
    std::uint16_t& standard = standardCodes_[code];
    if (standard == 0) standard = StandardCodeOfSpecialName(GlyphName(code));
    return standard;
}

// The result can be longer than the input, since a ligature code is written as two bytes, high
// byte first: 26217 comes out as "fi". A code that maps to 0 writes a zero byte.
std::string FontEncoding::ToStandardText(std::string_view text) const {
    std::string result;
    result.reserve(text.size());
    for (unsigned char byte : text) {
        std::uint16_t code = ToStandardCode(byte);
        if (code > 255) result.push_back(static_cast<char>(code >> 8));
        result.push_back(static_cast<char>(code & 0xFF));
    }
    return result;
}

// Goes through the standard code to find the fold, but returns the original code when there is
// none. In MacRoman, 0x8E is eacute, standard code 0xE9, and folds to "e". Unmapped codes and
// two-character ligatures come back as given.
std::uint16_t FontEncoding::ToPlainChar(std::uint16_t code) const {
    std::uint16_t standard = ToStandardCode(code);
    if (standard == 0 || standard > 255) return code;
    char fold = FoldTable()[standard];
    return fold ? static_cast<unsigned char>(fold) : code;
}

void FontEncoding::ToPlainText(std::string& text) const {
    // Writes one byte for each byte, so the length stays the same. The cast to unsigned char keeps
    // bytes from 0x80 up from being sign-extended into codes above 255.
    for (char& c : text) c = static_cast<char>(ToPlainChar(static_cast<unsigned char>(c)));
}

// The counterpart of BuildStandardMap for MacRoman. Difference names are looked up in the MacRoman
// table alone, so names that spell a number are not interpreted and give 0.
void FontEncoding::BuildMacMap() const {
    if (mode_ == kMacRoman) {
        for (int c = 0; c < 256; ++c) macCodes_[c] = c;
    } else if (mode_ == kWinAnsi) {
        macCodes_ = NamedCodes<WinAnsiTable, MacRomanCode>();
    } else if (mode_ == kStandard) {
        macCodes_ = NamedCodes<StandardTable, MacRomanCode>();
    }
    if (!differences_) return;
    for (const auto& [code, name] : *differences_) macCodes_[code] = MacRomanCode(name);
}

std::uint16_t FontEncoding::ToMacCode(std::uint16_t code) const {
    if (mode_ == kMacRoman && !differences_) return code;
    if (macCodes_.empty()) BuildMacMap();
    // With nothing to map by, the code is returned unchanged; once a map exists, a code it lacks
    // gives 0 instead. In WinAnsi, 0xE9 (eacute) becomes 0x8E.
    if (macCodes_.empty()) return code;
    auto it = macCodes_.find(code);
    return it == macCodes_.end() ? 0 : it->second;
}

std::string FontEncoding::ToMacText(std::string_view text) const {
    if (mode_ == kMacRoman && !differences_) return std::string(text);
    std::string result(text);
    // Replaces byte for byte and keeps the length; a byte without a MacRoman counterpart becomes a
    // zero byte.
    for (char& c : result) c = static_cast<char>(ToMacCode(static_cast<unsigned char>(c)) & 0xFF);
    return result;
}

}  // namespace v5r
