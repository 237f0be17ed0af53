/*
 * Checks how a font encoding turns character codes into glyph names, Unicode text and standard
 * codes. One path feeds `Init` with a base name, a /Differences array or a /CharSet string; the
 * other wraps CMap blocks in a stream, lets `InitToUnicode` parse them into a `PdfToUnicodeMap`,
 * and reads the result back through `GetUnicode` and `MapCode`. Tests of edges, limits and broken
 * input also drive the map directly with `Read`. Both init calls start afresh, whereas repeated
 * `Read` calls on one map add to it, and the first entry for a code wins.
 */
#include "pdf/content/font/PdfFontEncoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/content/font/PdfToUnicodeMap.h"
#include "pdf/document/PdfDirectObj.h"
#include "tests/testing/Thrown.h"

namespace {

// A stream object holding the text as its (unfiltered) data.
std::unique_ptr<PdfDirectObj> StreamOf(const std::string& data) {
    // /Length counts only the data bytes; the newline put before endstream is not part of them.
    return std::make_unique<PdfDirectObj>("<< /Length " + std::to_string(data.size()) +
                                          " >>\nstream\n" + data + "\nendstream");
}

// An encoding read from a /ToUnicode map whose body is given (the blocks of the CMap).
std::unique_ptr<PdfFontEncoding> ToUnicodeOf(const std::string& body) {
    // The stream dies when this helper returns, so `InitToUnicode` must have taken all it needs by
    // then. The two-byte code space declared here does not limit the entries: the huge-range test
    // enters code 0x10000 through this same wrapper.
    auto stream = StreamOf(
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
        body + "\nendcmap CMapName currentdict /CMap defineresource pop end end");
    auto encoding = std::make_unique<PdfFontEncoding>();
    encoding->InitToUnicode(stream.get());
    return encoding;
}

TEST(PdfFontEncoding, DifferencesCharSetAndBaseNames) {
    // A number sets the code of the next name and each name moves it on by one, so /space is 32,
    // /a is 33, /A is 65 and /B is 66. Code 34 lies in the gap and has no name.
    PdfDirectObj differences("[32 /space /a 65 /A /B]");
    PdfFontEncoding encoding;
    encoding.Init(nullptr, &differences, nullptr);
    EXPECT_EQ(encoding.GlyphName(32), "/space");
    EXPECT_EQ(encoding.GlyphName(33), "/a");
    EXPECT_EQ(encoding.GlyphName(65), "/A");
    EXPECT_EQ(encoding.GlyphName(66), "/B");
    EXPECT_EQ(encoding.GlyphName(34), "");
    EXPECT_EQ(encoding.GetKind(), PdfFontEncoding::kOtherKind);

    // A /CharSet is one string of names run together, not an array, and its names are numbered
    // from 1 in the order they stand.
    PdfDirectObj charSet("(/A/B/C)");
    encoding.Init(nullptr, nullptr, &charSet);
    EXPECT_EQ(encoding.GlyphName(1), "/A");
    EXPECT_EQ(encoding.GlyphName(2), "/B");
    EXPECT_EQ(encoding.GlyphName(3), "/C");
    EXPECT_EQ(encoding.GetKind(), PdfFontEncoding::kOtherKind);

    // A /CharSet counts only without /Differences, and makes any base kind 5.
    PdfDirectObj winAnsi("/WinAnsiEncoding");
    encoding.Init(&winAnsi, nullptr, &charSet);
    EXPECT_EQ(encoding.GetKind(), PdfFontEncoding::kOtherKind);
    // With /Differences present the same /CharSet has no effect: the base keeps its kind and code
    // 1 stays nameless, although /A had it in the earlier call.
    encoding.Init(&winAnsi, &differences, &charSet);
    EXPECT_EQ(encoding.GetKind(), PdfFontEncoding::kWinAnsiKind);
    EXPECT_EQ(encoding.GlyphName(1), "");

    // The kinds are written as plain numbers, so renumbering the constants in the class fails here
    // even if their names stay the same.
    struct KindCase {
        const char* base;
        int kind;
        int mode;
    };
    // The last row holds a string object instead of a name. The text matches a known encoding, but
    // only a name object selects one, so it ends as kind 5 like an unknown name.
    const KindCase cases[] = {
        {"/WinAnsiEncoding", 2, v5r::FontEncoding::kWinAnsi},
        {"/MacRomanEncoding", 0, v5r::FontEncoding::kMacRoman},
        {"/MacExpertEncoding", 1, PdfFontEncoding::kMacExpertMode},
        {"/StandardEncoding", 3, v5r::FontEncoding::kStandard},
        {"/Identity-H", 5, v5r::FontEncoding::kNone},
        {"/Unknown", 5, v5r::FontEncoding::kNone},
        {"(WinAnsiEncoding)", 5, v5r::FontEncoding::kNone},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.base);
        PdfDirectObj base(c.base);
        encoding.Init(&base, nullptr, nullptr);
        EXPECT_EQ(encoding.GetKind(), c.kind);
        EXPECT_EQ(encoding.GetMode(), c.mode);
    }
}

TEST(PdfFontEncoding, DifferencesSkipNamesWithoutAValidCode) {
    // /lost comes before any number, and -5 and 70000 are not usable codes, so the names after
    // them are dropped until 3 sets a valid code. The string and the real number neither name a
    // glyph nor disturb the count, which gives /four code 4.
    PdfDirectObj differences("[/lost -5 /lost2 70000 /lost3 3 /three (x) 1.5 /four]");
    PdfFontEncoding encoding;
    encoding.Init(nullptr, &differences, nullptr);
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(encoding.GetDifferences(), nullptr);
    EXPECT_EQ(encoding.GetDifferences()->size(), 2u);
    EXPECT_EQ(encoding.GlyphName(3), "/three");
    EXPECT_EQ(encoding.GlyphName(4), "/four");
}

TEST(PdfFontEncoding, ToUnicodeCharsAndRanges) {
    // A range with one text counts up from it: 0x10 to 0x12 give 0x41 to 0x43. An array of a
    // single element behaves the same way, so 0x20 to 0x22 give 0x61 to 0x63; a longer array gives
    // one text per code instead.
    auto encoding = ToUnicodeOf(
        "2 beginbfchar <0003> <0041> <0004> <00E9> endbfchar\n"
        "2 beginbfrange <0010> <0012> <0041> <0020> <0022> [<0061>] endbfrange\n"
        "1 beginbfrange <0031> <0030> <0041> endbfrange");
    struct MapCase {
        std::uint32_t code;
        std::uint16_t standard;
    };
    const MapCase cases[] = {
        {0x03, 0x41}, {0x04, 0xE9}, {0x10, 0x41}, {0x11, 0x42},
        {0x12, 0x43}, {0x20, 0x61}, {0x21, 0x62}, {0x22, 0x63},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(encoding->MapCode(c.code), c.standard);
    }
    // A range whose high code is below its low code enters nothing.
    EXPECT_EQ(encoding->GetUnicode(0x30), u"");
    // Two single codes and two ranges of three codes make 8; the reversed range adds nothing.
    EXPECT_EQ(encoding->GetToUnicodeMap().Size(), 8u);
}

TEST(PdfFontEncoding, ToUnicodeValuesFoldToPlainGlyphs) {
    auto encoding = ToUnicodeOf(
        "5 beginbfchar <0001> <2019> <0002> <00E9> <0003> <4E00> <0004> <2014> <0005> <00A0> "
        "endbfchar");
    EXPECT_EQ(encoding->MapCode(1), 39);  // quotesingle
    EXPECT_EQ(encoding->MapCode(2), 0xE9);
    // The character has no standard code, and 0 reports that. The source code 3 is not handed
    // back, since that happens only for codes the map has no entry for.
    EXPECT_EQ(encoding->MapCode(3), 0);
    EXPECT_EQ(encoding->MapCode(4), 45);  // hyphen
    EXPECT_EQ(encoding->MapCode(5), 32);  // space
    // No base encoding was given, yet an encoding built from a /ToUnicode map reports the WinAnsi
    // kind.
    EXPECT_EQ(encoding->GetKind(), PdfFontEncoding::kWinAnsiKind);

    // Without a map the codes are the Unicode values themselves.
    PdfFontEncoding identity;
    // A null stream is accepted and gives an encoding with an empty map.
    identity.InitToUnicode(nullptr);
    EXPECT_EQ(identity.MapCode(0x41), 0x41);
    EXPECT_EQ(identity.MapCode(0x037E), ';');  // listed as a semicolon before as a question
    EXPECT_EQ(identity.MapCode(0x01C0), '/');
    EXPECT_EQ(identity.MapCode(0x203D), '!');
    EXPECT_EQ(identity.MapCode(0x4E00), 0);
    EXPECT_EQ(identity.MapCode(0x12345), 0);
}

TEST(PdfFontEncoding, ToUnicodeFirstEntryOfACodeStays) {
    // Code 3 is taken by the first block, so the range fills only 2 and 4. The range still counts
    // from its low code, which makes 4 the text 0x61 + 2, "c", and the later "X" for code 4 comes
    // too late.
    auto encoding = ToUnicodeOf(
        "1 beginbfchar <0003> <0041> endbfchar\n"
        "1 beginbfrange <0002> <0004> <0061> endbfrange\n"
        "1 beginbfchar <0004> <0058> endbfchar");
    EXPECT_EQ(encoding->GetUnicode(2), u"a");
    EXPECT_EQ(encoding->GetUnicode(3), u"A");
    EXPECT_EQ(encoding->GetUnicode(4), u"c");
}

// Ranges stay ranges: lookups at and beside the ends of overlapping ranges and single codes,
// read twice into one map, find the text of the first entry that holds the code.
TEST(PdfFontEncoding, ToUnicodeLookupsAtTheEdgesOfOverlappingEntries) {
    PdfToUnicodeMap map;
    // The ranges overlap on 0x108 to 0x10F, where the first one wins: 0x10F is "P", and 0x110 is
    // the second range's 0x61 + 8, "i". The single codes 0x105 and 0x1FF were entered earlier and
    // cut holes into the ranges around them.
    map.Read(
        "2 beginbfchar <0105> <0058> <01FF> <D83DDE00> endbfchar\n"
        "3 beginbfrange <0100> <010F> <0041> <0108> <0120> <0061> "
        "<01FE> <0201> <D83DDE01> endbfrange");
    // The second read adds to the map. Code 1 has an empty text and code 3 has no element, so both
    // count as unmapped.
    map.Read("1 beginbfrange <0000> <0003> [<0030> <> <00310032>] endbfrange");
    struct Case {
        std::uint32_t code;
        std::u16string text;
        // The first UTF-16 unit of the text, which for a surrogate pair is the high surrogate, or
        // 0 when there is no text.
        char16_t first;
    };
    const Case cases[] = {
        {0x00, u"0", u'0'},        {0x01, u"", 0},           {0x02, u"12", u'1'},
        {0x03, u"", 0},            {0xFF, u"", 0},           {0x100, u"A", u'A'},
        {0x104, u"E", u'E'},       {0x105, u"X", u'X'},      {0x106, u"G", u'G'},
        {0x10F, u"P", u'P'},       {0x110, u"i", u'i'},      {0x120, u"y", u'y'},
        {0x121, u"", 0},           {0x1FD, u"", 0},          {0x1FE, u"\U0001F601", 0xD83D},
        {0x1FF, u"\U0001F600", 0xD83D}, {0x201, u"\U0001F604", 0xD83D}, {0x202, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(map.Text(c.code), c.text);
        // Set anew for each code, so that a failed lookup has to end with 0 and cannot pass on the
        // unit of the case before.
        char16_t unit = 0;
        EXPECT_EQ(map.FirstUnit(c.code, unit), !c.text.empty());
        EXPECT_EQ(unit, c.first);
    }
    // 0x100..0x120, 0x1FE..0x201 and codes 0 and 2.
    EXPECT_EQ(map.Size(), 0x21u + 4 + 2);
    // The codes come in ascending order, each once even where entries overlap: 0, 2, then 0x100
    // onwards. Index 2 is therefore the first code of the long range.
    const std::vector<std::uint32_t> codes = map.Codes();
    ASSERT_EQ(codes.size(), map.Size());
    EXPECT_EQ(codes.front(), 0u);
    EXPECT_EQ(codes[2], 0x100u);
    EXPECT_EQ(codes.back(), 0x201u);
}

// A destination of several units is the text of its one source code: the code map keeps its
// first unit, the whole text stays with the code, and the next codes are left alone.
TEST(PdfFontEncoding, ToUnicodeMultiUnitTextBelongsToItsCode) {
    auto encoding = ToUnicodeOf(
        "3 beginbfchar <0003> <00660069> <0005> <D835DC00> <0008> <006600660069> endbfchar");
    EXPECT_EQ(encoding->GetUnicode(3), u"fi");
    EXPECT_EQ(encoding->GetUnicode(4), u"");
    EXPECT_EQ(encoding->GetUnicode(5), u"\xD835\xDC00");
    EXPECT_EQ(encoding->GetUnicode(6), u"");
    EXPECT_EQ(encoding->GetUnicode(8), u"ffi");
    EXPECT_EQ(encoding->GetUnicode(9), u"");
    EXPECT_EQ(encoding->GetToUnicodeMap().Size(), 3u);
    char16_t unit = 0;
    ASSERT_TRUE(encoding->GetToUnicodeMap().FirstUnit(3, unit));
    EXPECT_EQ(unit, u'f');
    // Two plain characters give both standard codes, like a ligature glyph name.
    EXPECT_EQ(encoding->MapCode(3), 'f' << 8 | 'i');
    // Code 4 has no entry and passes through unchanged, while code 5 has a text without a standard
    // code and gives 0.
    EXPECT_EQ(encoding->MapCode(4), 4);
    EXPECT_EQ(encoding->MapCode(5), 0);
    // Only a text of two characters is packed into one result, as 0x6669 for "fi"; the three of
    // "ffi" give just the first.
    EXPECT_EQ(encoding->MapCode(8), 'f');
}

TEST(PdfFontEncoding, ToUnicodeRangeToAnArrayMapsEachCodeToItsElement) {
    auto encoding = ToUnicodeOf(
        "3 beginbfrange <0010> <0012> [<0041> <0062> <00660069>]\n"
        "<0020> <0023> [<0031> <0032>]\n"
        "<0030> <0031> [<0058> <0059> <005A>]\n"
        "<0040> <0041> [] endbfrange");
    EXPECT_EQ(encoding->GetUnicode(0x10), u"A");
    EXPECT_EQ(encoding->GetUnicode(0x11), u"b");
    EXPECT_EQ(encoding->GetUnicode(0x12), u"fi");
    // An array shorter than its range maps only the codes it has texts for.
    EXPECT_EQ(encoding->GetUnicode(0x20), u"1");
    EXPECT_EQ(encoding->GetUnicode(0x21), u"2");
    EXPECT_EQ(encoding->GetUnicode(0x22), u"");
    // Elements beyond the range are not used.
    EXPECT_EQ(encoding->GetUnicode(0x31), u"Y");
    EXPECT_EQ(encoding->GetUnicode(0x32), u"");
    EXPECT_EQ(encoding->GetUnicode(0x40), u"");
    // Three codes from the first array, two from the short one and two from the long one; the
    // empty array adds none.
    EXPECT_EQ(encoding->GetToUnicodeMap().Size(), 7u);
}

// A range counts up the last character of its text; a surrogate pair is one character.
TEST(PdfFontEncoding, ToUnicodeRangeCountsUpTheLastCharacter) {
    // Counting up U+1D4FF carries within the low surrogate, from DCFF to DD00, and the high one
    // stays. In "fi" only the last letter moves, giving "fj".
    auto encoding = ToUnicodeOf(
        "3 beginbfrange <0010> <0011> <D835DCFF>\n"
        "<0020> <0021> <00660069>\n"
        "<0030> <0032> <FFFE> endbfrange");
    EXPECT_EQ(encoding->GetUnicode(0x10), u"\xD835\xDCFF");
    EXPECT_EQ(encoding->GetUnicode(0x11), u"\xD835\xDD00");
    EXPECT_EQ(encoding->GetUnicode(0x20), u"fi");
    EXPECT_EQ(encoding->GetUnicode(0x21), u"fj");
    // A single unit does not count past U+FFFF.
    EXPECT_EQ(encoding->GetUnicode(0x31), u"\xFFFF");
    EXPECT_EQ(encoding->GetUnicode(0x32), u"");
}

// Source codes are read with all their bytes, one to four, and the code-space ranges tell the
// length of the code that begins a shown string.
TEST(PdfFontEncoding, ToUnicodeSourceCodesOfOneToFourBytes) {
    // This map declares code spaces of one, two and four bytes, so it cannot use the shared
    // wrapper. Codes are stored by value without their length: <00000045> is found as 0x45. The
    // three-byte code lies in no declared space and is still entered.
    auto stream = StreamOf(
        "begincmap 3 begincodespacerange <00> <7F> <8000> <FFFF> <00000000> <0000FFFF>\n"
        "endcodespacerange\n"
        "4 beginbfchar <41> <0042> <8141> <0043> <010203> <0044> <00000045> <0046> endbfchar\n"
        "1 beginbfchar <0102030405> <0047> endbfchar\n"
        "1 beginbfrange <00000050> <00000051> <0061> endbfrange endcmap");
    PdfFontEncoding encoding;
    encoding.InitToUnicode(stream.get());
    EXPECT_EQ(encoding.GetUnicode(0x41), u"B");
    EXPECT_EQ(encoding.GetUnicode(0x8141), u"C");
    EXPECT_EQ(encoding.GetUnicode(0x010203), u"D");
    EXPECT_EQ(encoding.GetUnicode(0x45), u"F");
    EXPECT_EQ(encoding.GetUnicode(0x50), u"a");
    EXPECT_EQ(encoding.GetUnicode(0x51), u"b");
    // Codes above 0xFFFF work when the map holds them; without an entry 0x12345 gave 0.
    EXPECT_EQ(encoding.MapCode(0x010203), 'D');
    // A code of five bytes is wider than any code space and is left out.
    EXPECT_EQ(encoding.GetToUnicodeMap().Size(), 6u);

    const PdfToUnicodeMap& map = encoding.GetToUnicodeMap();
    ASSERT_EQ(map.CodeSpaces().size(), 3u);
    struct LengthCase {
        std::string bytes;
        std::size_t length;
    };
    // The shortest matching code space wins: a leading 0x00 fits <00> to <7F>, so the four-byte
    // range starting with the same byte is not chosen. Strings holding a zero byte need an
    // explicit size, or they would end at it.
    const LengthCase cases[] = {
        {"\x41", 1},
        {"\x41\x42", 1},
        {std::string("\x81\x00", 2), 2},
        {"\x81", 1},  // too short for its range: the shortest length
        {std::string("\x00\x00\x12\x34", 4), 1},
        {"", 0},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(map.CodeLength(c.bytes), c.length);
    }

    PdfToUnicodeMap fourBytes;
    fourBytes.Read("1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange");
    // Five bytes are offered, but the code takes only the four of its range.
    EXPECT_EQ(fourBytes.CodeLength(std::string("\x00\x01\x02\x03\x04", 5)), 4u);
    // Without code spaces the length is 0 even for a non-empty string, so a caller stepping by it
    // would not advance.
    EXPECT_EQ(PdfToUnicodeMap().CodeLength("\x41"), 0u);
}

// Broken maps give what they hold up to the break; the reader never reads past the text.
TEST(PdfFontEncoding, ToUnicodeMalformedMapsAreReadAsFarAsPossible) {
    struct MalformedCase {
        const char* name;
        const char* cmap;
        std::u16string text3;  // the text of code 3
        std::u16string text4;  // the text of code 4
    };
    // Operands are taken in pairs by position, and names and numbers fill places too. In "names
    // and numbers" the pairs <0003> /A and 4 <0042> are dropped, so code 3 gets "C" from the
    // third. An odd hex digit is padded with a zero on the right: <003> is code 0x0030, not 3, and
    // <004> is the text 0x0040. A string cut off by the end of the text is dropped, but whole
    // pairs before it count.
    const MalformedCase cases[] = {
        {"missing end keyword", "2 beginbfchar <0003> <0041> <0004> <0042> endcmap", u"A", u"B"},
        {"text ends in a block", "2 beginbfchar <0003> <0041> <0004> <0042>", u"A", u"B"},
        {"odd operand count", "beginbfchar <0003> <0041> <0004> endbfchar", u"A", u""},
        {"stray delimiters",
         "beginbfchar <0003> <0041> } ) { ] >> endbfchar "
         "beginbfchar <0004> <0042> endbfchar",
         u"A", u"B"},
        {"unterminated string", "beginbfchar <0003> <0041> endbfchar beginbfchar <0004> (B", u"A",
         u""},
        {"unterminated hex string", "beginbfchar <0003> <0041> endbfchar beginbfchar <0004> <00",
         u"A", u""},
        {"names and numbers", "beginbfchar <0003> /A 4 <0042> <0003> <0043> endbfchar", u"C", u""},
        {"literal strings", "beginbfchar (\\000\\003) (\\000A) endbfchar", u"A", u""},
        {"odd hex digits", "beginbfchar <003> <41> <0004> <004> endbfchar", u"", u"\x40"},
        {"empty strings", "beginbfchar <> <0041> <0003> <> endbfchar", u"", u""},
        {"range without text", "beginbfrange <0003> <0004> endbfrange", u"", u""},
        {"deep nesting",
         "beginbfchar <0003> <0041> endbfchar [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
         " beginbfchar <0004> <0042> endbfchar",
         u"A", u""},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new map for each case, since entries left from an earlier one would win over those
        // being tested.
        PdfToUnicodeMap map;
        map.Read(c.cmap);
        EXPECT_EQ(map.Text(3), c.text3);
        EXPECT_EQ(map.Text(4), c.text4);
    }
}

TEST(PdfFontEncoding, ToUnicodeHugeRangesAreBounded) {
    // The first range spans all 32-bit codes but is cut to `kMaxRange` entries. It ends before
    // 0x10000, as that code takes "A" from the second range, whose two texts make the + 2.
    auto encoding = ToUnicodeOf(
        "2 beginbfrange <00000000> <FFFFFFFF> <0000> <00010000> <FFFFFFFF> [<0041> <0042>] "
        "endbfrange");
    const PdfToUnicodeMap& map = encoding->GetToUnicodeMap();
    EXPECT_EQ(map.Size(), PdfToUnicodeMap::kMaxRange + 2);
    EXPECT_EQ(encoding->GetUnicode(0x41), u"A");
    EXPECT_EQ(encoding->GetUnicode(0xFFFF), u"\xFFFF");
    EXPECT_EQ(encoding->GetUnicode(0x10000), u"A");
    EXPECT_EQ(encoding->GetUnicode(0x10001), u"B");

    std::string many;
    // Eight ranges that do not overlap, from <10000000> <1FFFFFFF> up to <80000000> <8FFFFFFF>.
    // Each is subject to the limit per range, and together they run into the limit for the whole
    // map.
    for (int i = 0; i < 8; ++i) {
        many += "beginbfrange <" + std::string(1, static_cast<char>('1' + i)) + "0000000> <" +
                std::string(1, static_cast<char>('1' + i)) + "FFFFFFF> <0000> endbfrange\n";
    }
    PdfToUnicodeMap bounded;
    bounded.Read(many);
    EXPECT_EQ(bounded.Size(), PdfToUnicodeMap::kMaxEntries);
}

TEST(PdfFontEncoding, ToUnicodeStreamsAreDecodedThroughTheirFilters) {
    const std::string cmap = "1 beginbfchar <0003> <00660069> endbfchar";
    std::string packed(compressBound(cmap.size()), '\0');
    // Goes in as the room in the buffer and comes back as the packed size. The buffer must be cut
    // to it before /Length is written, or padding would count as stream data.
    uLongf size = packed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                       reinterpret_cast<const Bytef*>(cmap.data()), cmap.size()),
              Z_OK);
    packed.resize(size);
    PdfDirectObj stream("<< /Length " + std::to_string(packed.size()) +
                        " /Filter /FlateDecode >>\nstream\n" + packed + "\nendstream");
    PdfFontEncoding encoding;
    encoding.InitToUnicode(&stream);
    EXPECT_EQ(encoding.GetUnicode(3), u"fi");

    // A stream that cannot be decoded fails with the decoder's text and leaves an encoding
    // without a map.
    PdfDirectObj broken("<< /Length 9 /Filter /FlateDecode >>\nstream\nnot zlib!\nendstream");
    // The encoding still holds "fi" for code 3 from the good stream. The checks below thus also
    // show that a failed call drops the old map: code 3 maps to itself again.
    EXPECT_NE(varolis::testing::ThrownText([&] { encoding.InitToUnicode(&broken); }),
              "(nothing thrown)");
    EXPECT_TRUE(encoding.GetToUnicodeMap().Empty());
    EXPECT_EQ(encoding.MapCode(3), 3);
    EXPECT_EQ(encoding.MapCode(0x2019), 39);
}

TEST(PdfFontEncoding, InitStartsFromAClearedState) {
    // Fills the map first, so that the later `Init` has something to clear.
    auto encoding = ToUnicodeOf("1 beginbfchar <0003> <0041> endbfchar");
    ASSERT_FALSE(encoding->GetToUnicodeMap().Empty());
    PdfDirectObj standard("/StandardEncoding");
    encoding->Init(&standard, nullptr, nullptr);
    EXPECT_TRUE(encoding->GetToUnicodeMap().Empty());
    EXPECT_EQ(encoding->GetDifferences(), nullptr);
    EXPECT_EQ(encoding->GetKind(), PdfFontEncoding::kStandardKind);
    // With the map gone, the base encoding decides: 0x27 is quoteright in StandardEncoding, and
    // the result is its WinAnsi code 0x92. The /ToUnicode path instead folds the same character,
    // U+2019, to 39.
    EXPECT_EQ(encoding->MapCode(0x27), 0x92);  // quoteright
}

}  // namespace
