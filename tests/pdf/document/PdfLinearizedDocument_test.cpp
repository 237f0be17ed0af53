// Linearised files made by qpdf from Ghostscript output; the hint tables read must agree with
// what qpdf itself reports.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// A Ghostscript document of `pages` pages sharing one font, linearised by qpdf.
std::filesystem::path MakeLinearized(const ScratchDir& scratch, int pages) {
    // Both files stay in the scratch folder under fixed names. A second call with the same folder
    // replaces them, and gs.pdf can be opened afterwards as the plain counterpart.
    auto plain = scratch / "gs.pdf";
    auto linear = scratch / "linear.pdf";
    // The PostScript for loop pushes the page number, which "n exch def" stores, so the pages
    // differ in their first line and share the second.
    std::string program =
        "1 1 " + std::to_string(pages) +
        " { /n exch def /Helvetica findfont 24 scalefont setfont 72 720 moveto "
        "(Page ) show n 10 string cvs show 72 680 moveto (Directory listing) show "
        "showpage } for";
    RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o " + ShellQuote(plain.string()) + " -c " +
            ShellQuote(program));
    // Without object streams, dictionaries and trailers stay readable in the file, which the tests
    // that search and patch its bytes rely on.
    RunTool("qpdf --linearize --object-streams=disable " + ShellQuote(plain.string()) + " " +
            ShellQuote(linear.string()));
    return linear;
}

// What qpdf --show-linearization says, as "name: value" pairs per section.
struct QpdfLinearization {
    // Holds the values found outside the page entries, from all sections together; a later line
    // with the same name replaces the earlier value.
    std::map<std::string, long long> header;
    std::vector<std::map<std::string, long long>> pages;
    // Identifiers and numerators run parallel to pages: entry i of each belongs to page i.
    std::vector<std::vector<long long>> identifiers;
    std::vector<std::vector<long long>> numerators;
    // Starts at -1 for each group heading, so a group whose length line is absent cannot pass for
    // one of length 0.
    std::vector<long long> groupLengths;
};

// Works through the output line by line. A line with a number after the colon is a value, one
// without may be a heading, and inPage remembers whether values belong to the latest page or to
// the header map.
QpdfLinearization ShowLinearization(const std::filesystem::path& file) {
    QpdfLinearization result;
    std::istringstream lines(RunTool("qpdf --show-linearization " + ShellQuote(file.string())));
    std::string line;
    bool inPage = false;
    while (std::getline(lines, line)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            // A table title ends the page list; without this the header values of the next table
            // would land in the last page's map.
            if (line.find("Hint Table") != std::string::npos) inPage = false;
            continue;
        }
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        std::string rest = line.substr(colon + 1);
        // A heading has nothing after its colon, so find_first_not_of returns npos; the minimum
        // limits the erase to the text that is there.
        rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
        long long value = 0;
        bool hasValue =
            std::from_chars(rest.data(), rest.data() + rest.size(), value).ec == std::errc();
        // "Page 0:" has no number behind the colon and opens a new page. The three lists grow
        // together here to keep their indexes equal.
        if (!hasValue && name.rfind("Page ", 0) == 0) {
            inPage = true;
            result.pages.emplace_back();
            result.identifiers.emplace_back();
            result.numerators.emplace_back();
        } else if (!hasValue && name.rfind("Shared Object ", 0) == 0) {
            inPage = false;
            result.groupLengths.push_back(-1);
        } else if (!hasValue) {
            continue;
        } else if (name == "group length") {
            // Relies on a "Shared Object" heading having added the entry that back() refers to.
            result.groupLengths.back() = value;
        } else if (inPage && name.rfind("identifier", 0) == 0) {
            result.identifiers.back().push_back(value);
        } else if (inPage && name.rfind("numerator", 0) == 0) {
            result.numerators.back().push_back(value);
        } else if (inPage) {
            result.pages.back()[name] = value;
        } else {
            result.header[name] = value;
        }
    }
    return result;
}

TEST(PdfLinearizedDocument, OpensOnTheLinearRoadWithHintTablesAsQpdfReadsThem) {
    ScratchDir scratch;
    auto path = MakeLinearized(scratch, 12);
    // Looking up a name with [] in these maps gives 0 if qpdf printed no such line, so a missing
    // value is compared as 0.
    QpdfLinearization qpdf = ShowLinearization(path);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    ASSERT_TRUE(document.IsLinearized());
    ASSERT_TRUE(document.IsLinearRoad());
    EXPECT_EQ(document.GetPageCount(), 12);
    EXPECT_EQ(document.GetFirstPageObjectNumber(), qpdf.header["first_page_object"]);

    const auto& pages = document.GetPageHints();
    ASSERT_EQ(pages.size(), qpdf.pages.size());
    // The first page is checked against the header too, because its offset and object number are
    // stated there directly and not as per-page items.
    EXPECT_EQ(pages[0].offset, qpdf.header["first_page_offset"]);
    EXPECT_EQ(pages[0].firstObject, qpdf.header["first_page_object"]);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].objectCount, qpdf.pages[i]["nobjects"]) << "page " << i;
        EXPECT_EQ(pages[i].length, qpdf.pages[i]["length"]) << "page " << i;
        EXPECT_EQ(pages[i].contentLength, qpdf.pages[i]["content_length"]) << "page " << i;
        EXPECT_EQ(pages[i].sharedCount, qpdf.pages[i]["nshared_objects"]) << "page " << i;
        // The hint's own list is copied to long long, as vectors of different element types cannot
        // be compared.
        EXPECT_EQ(std::vector<long long>(pages[i].sharedIds.begin(), pages[i].sharedIds.end()),
                  qpdf.identifiers[i]);
        EXPECT_EQ(std::vector<long long>(pages[i].sharedNumerators.begin(),
                                         pages[i].sharedNumerators.end()),
                  qpdf.numerators[i]);
    }
    const auto& groups = document.GetSharedObjectHints();
    // Equal sizes are asserted, not just expected, since the loop indexes both lists with the same
    // i.
    ASSERT_EQ(groups.size(), qpdf.groupLengths.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].length, qpdf.groupLengths[i]) << "group " << i;
        EXPECT_EQ(groups[i].objectCount,
                  qpdf.header["nbits_nobjects"] == 0 ? 1 : groups[i].objectCount);
    }
    EXPECT_EQ(document.GetSharedFirstPageCount(), qpdf.header["nshared_first_page"]);
}

TEST(PdfLinearizedDocument, ReadsEveryPageOnTheLinearRoad) {
    ScratchDir scratch;
    auto path = MakeLinearized(scratch, 12);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    ASSERT_TRUE(document.IsLinearRoad());
    for (int i = 0; i < 12; ++i) {
        auto page = document.GetPageObj(i);
        ASSERT_EQ((*page)["/Type"].GetText(), "/Page");
        PdfDirectObj* contents = (*page)["/Contents"].GetRefObject(0);
        ASSERT_NE(contents, nullptr) << "page " << i;
        EXPECT_NE(contents->GetStream().find("Tj"), std::string::npos) << "page " << i;
        const PdfPageHint& hint = document.GetPageHints()[i];
        // Both ends of a page's object range must lead back to the page. With firstObject 20 and
        // objectCount 3 these are objects 20 and 22.
        EXPECT_EQ(document.GetLinearPageNum(hint.firstObject), i);
        EXPECT_EQ(document.GetLinearPageNum(hint.firstObject + hint.objectCount - 1), i);
    }
    EXPECT_THROW(document.GetLinearPageNum(100000), V5R_EXCEPTION);
}

TEST(PdfLinearizedDocument, ReadsPastAFirstPageTrailerWithTheLeastSize) {
    ScratchDir scratch;
    std::string bytes = ScratchDir::Read(MakeLinearized(scratch, 3));
    // qpdf pads the first-page trailer with blanks; the longer number takes some of them.
    std::size_t size = bytes.find("/Size ", bytes.find("trailer"));
    // The 6 skips "/Size " with its blank, so the search finds the blank behind the number.
    std::size_t end = bytes.find(' ', size + 6);
    // Ten blanks are always enough: "/Size " with one digit has 7 characters, the new text has 17,
    // so at most 10 more are needed.
    std::size_t padding = bytes.find("          ", end);
    ASSERT_NE(padding, std::string::npos);
    std::string least = "/Size -2147483648";
    // If the entry was "/Size 20", 8 characters long, it grows by 9 and nine blanks go, which
    // leaves the file length and the later offsets as they were.
    std::size_t grown = least.size() - (end - size);
    // The blanks lie behind the number, so removing them first leaves the positions size and end
    // valid for the replacement.
    bytes.erase(padding, grown);
    bytes.replace(size, end - size, least);
    auto path = scratch.Write("least.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    ASSERT_TRUE(document.IsLinearRoad());
    EXPECT_EQ((*document.GetPageObj(2))["/Type"].GetText(), "/Page");
}

TEST(PdfLinearizedDocument, ForcedNonLinearReadsTheWholeChainAndTheHints) {
    ScratchDir scratch;
    auto path = MakeLinearized(scratch, 5);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    ASSERT_TRUE(document.IsLinearRoad());
    // Forcing the plain road on an open linearised document is a real reopen.
    ASSERT_TRUE(document.Init(path.string(), true, 4));
    // Being linearised and being read on the linear road are separate states: the forced open
    // keeps the first and still loads the page hints.
    EXPECT_TRUE(document.IsLinearized());
    EXPECT_FALSE(document.IsLinearRoad());
    // The first-page section, then the chain from startxref: that section again and the main one.
    EXPECT_EQ(document.GetXrefTable().GetSectionCount(), 3);
    EXPECT_EQ(document.GetPageHints().size(), 5u);
    EXPECT_EQ(document.GetPageCount(), 5);
    EXPECT_EQ((*document.GetPageObj(4))["/Type"].GetText(), "/Page");
}

TEST(PdfLinearizedDocument, AFileWhoseLengthDiffersIsReadAsPlain) {
    ScratchDir scratch;
    auto path = MakeLinearized(scratch, 3);
    // A linearised file states its own length in /L. One byte more makes the two differ, and the
    // file no longer counts as linearised.
    std::string bytes = ScratchDir::Read(path) + "\n";
    auto grown = scratch.Write("grown.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(grown.string(), false, 4));
    EXPECT_FALSE(document.IsLinearized());
    EXPECT_EQ(document.GetPageCount(), 3);
    EXPECT_EQ((*document.GetPageObj(2))["/Type"].GetText(), "/Page");
}

// A linearised file whose linearisation data fails is opened on the plain road, whose
// cross-reference chain is intact; so is it when the plain road is asked for.
void ExpectPlainRoad(const std::filesystem::path& file, int pages) {
    // Each turn opens a new document, so nothing from the unforced open can help the forced one.
    for (bool force : {false, true}) {
        PdfDocument document;
        ASSERT_NO_THROW(ASSERT_TRUE(document.Init(file.string(), force, 4))) << force;
        EXPECT_FALSE(document.IsLinearRoad()) << force;
        EXPECT_EQ(document.GetPageCount(), pages) << force;
        // The last page is fetched because it lies outside the first-page section and so needs the
        // main cross-reference data.
        EXPECT_EQ((*document.GetPageObj(pages - 1))["/Type"].GetText(), "/Page") << force;
    }
}

TEST(PdfLinearizedDocument, WrongLinearisationDataFallsBackToThePlainRoad) {
    ScratchDir scratch;
    std::string bytes = ScratchDir::Read(MakeLinearized(scratch, 3));
    // /E beyond the file's length, in as many digits.
    std::size_t e = bytes.find("/E ");
    ASSERT_NE(e, std::string::npos);
    // Counts the digits of the value so that it can be overwritten in place: 4321 becomes 9999,
    // and no offset moves.
    std::size_t digits = bytes.find_first_not_of("0123456789", e + 3) - (e + 3);
    bytes.replace(e + 3, digits, std::string(digits, '9'));
    ExpectPlainRoad(scratch.Write("far-e.pdf", bytes), 3);
}

TEST(PdfLinearizedDocument, HintArraysOfOtherSizesFallBackToThePlainRoad) {
    ScratchDir scratch;
    auto path = MakeLinearized(scratch, 3);
    std::string bytes = ScratchDir::Read(path);
    std::size_t h = bytes.find("/H [");
    ASSERT_NE(h, std::string::npos);
    std::size_t close = bytes.find(']', h);
    std::string original = bytes.substr(h, close - h + 1);
    std::string replaced = "/H [ 1 ]";
    // Blanks fill the space up to the old length. Had the array been "/H [ 700 130 ]", 14
    // characters, the 8 of the new one would be followed by 6 blanks.
    replaced.resize(original.size(), ' ');
    bytes.replace(h, original.size(), replaced);
    ExpectPlainRoad(scratch.Write("broken.pdf", bytes), 3);
}

// The integer following `key` at or after `from`.
std::int64_t IntegerAfter(const std::string& bytes, const std::string& key, std::size_t from) {
    std::size_t at = bytes.find(key, from);
    // Returned unchanged when the key is absent or no number follows it directly. from_chars does
    // not skip blanks, so a key must include the blank that precedes its number.
    std::int64_t value = -1;
    if (at != std::string::npos) {
        const char* begin = bytes.data() + at + key.size();
        std::from_chars(begin, bytes.data() + bytes.size(), value);
    }
    return value;
}

void PutU32(std::string& data, std::size_t at, std::uint32_t value) {
    // Hint tables store the highest byte first: 0x7fff0000 is written as 7f ff 00 00. The four
    // bytes must already exist, as the string is not extended.
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// The smallest of fixed and dynamic Huffman codes: a few dozen bytes often pack smaller
// without a code table of their own.
std::string Deflate(const std::string& plain) {
    std::string best;
    for (int strategy : {Z_FIXED, Z_DEFAULT_STRATEGY, Z_FILTERED}) {
        // A fresh stream for each strategy; the zeroed fields select zlib's default memory
        // functions, and 15 window bits give the zlib header that uncompress expects.
        z_stream zs{};
        EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15, 9, strategy), Z_OK);
        // With deflateBound bytes of room a single call with Z_FINISH can complete the stream, so
        // no output loop is needed.
        std::string packed(deflateBound(&zs, plain.size()), '\0');
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
        zs.avail_in = static_cast<uInt>(plain.size());
        zs.next_out = reinterpret_cast<Bytef*>(packed.data());
        zs.avail_out = static_cast<uInt>(packed.size());
        EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        packed.resize(zs.total_out);
        deflateEnd(&zs);
        if (best.empty() || packed.size() < best.size()) best = packed;
    }
    return best;
}

// Rewrites the hint stream of a qpdf-linearised file in place: its data is inflated, changed
// by `edit` (given the stream dictionary's /S), and deflated into no more bytes than before,
// so no offset in the file moves.
std::string EditHintStream(std::string bytes,
                           const std::function<void(std::string&, std::size_t)>& edit) {
    // The first number of /H is the file offset of the hint stream object. The searches below
    // start there so as not to find the entries of earlier objects.
    std::size_t hint = static_cast<std::size_t>(IntegerAfter(bytes, "/H [ ", 0));
    std::size_t data = bytes.find("stream\n", hint) + 7;
    std::size_t length = static_cast<std::size_t>(IntegerAfter(bytes, "/Length ", hint));
    // /S is the position of the shared-object table within the inflated data, not within the file.
    std::size_t shared = static_cast<std::size_t>(IntegerAfter(bytes, "/S ", hint));
    // Amounts to hint < data. If "stream\n" is not found, npos + 7 wraps round to 6, which lies
    // before the hint stream and fails here.
    EXPECT_LT(hint + length, data + length);
    std::string plain(1 << 16, '\0');
    // Goes in as the room available and comes back as the inflated size; data of more than 65536
    // bytes would make uncompress fail.
    uLongf plainSize = plain.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                         reinterpret_cast<const Bytef*>(bytes.data() + data), length),
              Z_OK);
    plain.resize(plainSize);
    edit(plain, shared);
    std::string packed = Deflate(plain);
    EXPECT_LE(packed.size(), length);
    // The dictionary's /Length is not rewritten, so the old size is kept. The zero bytes come
    // after the end mark of the deflated data and are not part of it.
    packed.resize(length, '\0');
    bytes.replace(data, length, packed);
    return bytes;
}

TEST(PdfLinearizedDocument, HintTablesWhoseObjectNumbersOverflowFallBackToThePlainRoad) {
    ScratchDir scratch;
    // Four pages matter for the first edit: with 0x7fff0000 objects per page, two pages already
    // add up to 4294836224, beyond the 32-bit signed limit of 2147483647.
    std::string bytes = ScratchDir::Read(MakeLinearized(scratch, 4));
    // A least object count per page near half the largest object number, then a huge first shared
    // object after no first-page groups: both run past the largest object number.
    const std::function<void(std::string&, std::size_t)> edits[] = {
        [](std::string& hints, std::size_t) { PutU32(hints, 0, 0x7fff0000); },
        [](std::string& hints, std::size_t shared) {
            // Zero per-page items leave room for the less compressible number.
            std::fill(hints.begin() + 36, hints.begin() + shared, '\0');
            // The shared-object table begins with the number of its first object, and the count of
            // first-page groups follows at byte 8. After 0x7fffffff the next object number no
            // longer fits in 31 bits.
            PutU32(hints, shared, 0x7fffffff);
            PutU32(hints, shared + 8, 0);
        },
    };
    for (const auto& edit : edits) {
        // EditHintStream works on its own copy of bytes, so the second edit starts from qpdf's
        // file and not from the first edit's result.
        ExpectPlainRoad(scratch.Write("overflow.pdf", EditHintStream(bytes, edit)), 4);
    }
}

TEST(PdfLinearizedDocument, ReadsStreamsWhoseLengthIsWrongOnTheLinearRoad) {
    ScratchDir scratch;
    std::string bytes = ScratchDir::Read(MakeLinearized(scratch, 3));
    // Every direct /Length behind the hint stream made too long, digit for digit.
    std::size_t hintStart = static_cast<std::size_t>(IntegerAfter(bytes, "/H [ ", 0));
    // The search for lengths starts behind the hint stream, whose own /Length must stay right for
    // the linear road to be taken.
    std::size_t hintEnd = bytes.find("endobj", hintStart);
    std::size_t changed = 0;
    for (std::size_t at = bytes.find("/Length ", hintEnd); at != std::string::npos;
         at = bytes.find("/Length ", at + 1)) {
        std::size_t begin = at + 8;
        std::size_t end = bytes.find_first_not_of("0123456789", begin);
        // Here the number names an object that holds the length; nines would turn it into a
        // reference to another object instead of a wrong length.
        if (bytes.compare(end, 4, " 0 R") == 0) continue;
        // For example 155 becomes 999: longer than the stream, but with the same number of digits,
        // so the offsets still hold.
        bytes.replace(begin, end - begin, std::string(end - begin, '9'));
        ++changed;
    }
    ASSERT_GE(changed, 3u) << "each page's content stream has a direct /Length";
    auto path = scratch.Write("lengths.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    ASSERT_TRUE(document.IsLinearRoad());
    for (int i = 0; i < 3; ++i) {
        auto page = document.GetPageObj(i);
        PdfDirectObj* stream = (*page)["/Contents"].GetRefObject(0);
        ASSERT_NE(stream, nullptr) << i;
        // Finding the Tj operator shows that content was recovered although /Length runs past the
        // stream's end.
        EXPECT_NE(stream->GetStream().find("Tj"), std::string::npos) << i;
    }
}

TEST(PdfLinearizedDocument, GhostscriptOutputOpens) {
    ScratchDir scratch;
    // Called for the gs.pdf it leaves behind; the linearised file is not used here.
    MakeLinearized(scratch, 4);
    PdfDocument document;
    ASSERT_TRUE(document.Init((scratch / "gs.pdf").string(), false, 4));
    EXPECT_FALSE(document.IsLinearized());
    EXPECT_EQ(document.GetPageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        auto page = document.GetPageObj(i);
        EXPECT_NE((*page)["/Contents"].GetRefObject(0)->GetStream().find("Tj"), std::string::npos);
    }
}

// Bits count from the highest of each byte, as in the hint tables: bit 10 is mask 0x20 of byte 1.
// The data grows with zero bytes if the bit lies beyond its end.
void SetBit(std::string& data, std::size_t bit, bool value) {
    if (data.size() <= bit / 8) data.resize(bit / 8 + 1, '\0');
    char mask = static_cast<char>(0x80 >> (bit % 8));
    data[bit / 8] = static_cast<char>(value ? data[bit / 8] | mask : data[bit / 8] & ~mask);
}

// Rounds a bit position up to the next byte boundary: 17 gives 24, while 16 stays 16.
std::size_t CeilToByte(std::size_t bit) { return (bit + 7) / 8 * 8; }

// One bit per group for the object counts, written without alignment (each group one object);
// read byte-aligned, the first group would hold two objects, which its bytes do not, and the
// packed reading is the one that fits the file.
TEST(PdfLinearizedDocument, SharedGroupItemsPackedWithoutAlignmentAreReadSo) {
    ScratchDir scratch;
    std::string bytes = ScratchDir::Read(MakeLinearized(scratch, 4));
    auto edit = [](std::string& hints, std::size_t shared) {
        // The casts to uint8_t keep a byte of 0x80 or more from becoming a negative number where
        // char is signed.
        auto u16 = [&](std::size_t at) {
            return std::size_t(std::uint8_t(hints[at])) << 8 | std::uint8_t(hints[at + 1]);
        };
        // Room for the change: the pages lose their shared references and content lengths.
        std::size_t pageItems = 36 + CeilToByte(4 * u16(8)) / 8 + CeilToByte(4 * u16(14)) / 8;
        // These are two 16-bit item widths, for content lengths and for shared reference counts.
        // At width 0 the items take no bits, and all pages get the least value.
        hints[26] = hints[27] = hints[28] = hints[29] = 0;
        // Object counts and page lengths, the two arrays kept, are each padded to a byte: four
        // items of 3 bits take 12 bits, so 2 bytes. The zeros after them deflate to very little.
        std::fill(hints.begin() + pageItems, hints.begin() + shared, '\0');
        std::size_t total =
            std::size_t(std::uint8_t(hints[shared + 14])) << 8 | std::uint8_t(hints[shared + 15]);
        // A bit position: the table header takes 24 bytes, and the group lengths follow, each as
        // wide as the header's last field says.
        std::size_t lengthsEnd = 8 * (shared + 24) + total * u16(shared + 22);
        hints[shared + 16] = 0;
        // Gives the object counts a width of one bit. An item holds the number of objects less
        // one, so 0 means one object and 1 means two.
        hints[shared + 17] = 1;
        // With alignment, the lengths are padded, one signature flag per group follows, and that
        // is padded too. For lengths ending at bit 1003 and 5 groups: 1008, 1013, then counts from
        // 1016.
        std::size_t alignedCounts = CeilToByte(CeilToByte(lengthsEnd) + total);
        ASSERT_GE(alignedCounts, lengthsEnd + 2 * total) << "the two readings must not overlap";
        // Clears the flags and the counts that follow them directly in the packed reading: no
        // signatures, one object per group. In the example these are bits 1003 to 1012.
        for (std::size_t k = 0; k < 2 * total; ++k) SetBit(hints, lengthsEnd + k, false);
        // Only the aligned reading takes this bit as the first group's count and so arrives at two
        // objects.
        SetBit(hints, alignedCounts, true);
    };
    auto path = scratch.Write("packed.pdf", EditHintStream(bytes, edit));
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    ASSERT_TRUE(document.IsLinearRoad());
    // Makes sure that groups were read at all, as the loop below would pass on an empty list.
    ASSERT_GT(document.GetSharedFirstPageCount(), 0);
    for (const auto& group : document.GetSharedObjectHints()) EXPECT_EQ(group.objectCount, 1);
    EXPECT_EQ((*document.GetPageObj(3))["/Type"].GetText(), "/Page");
}

// Ghostscript's own linearised output: its page and shared-object hints do not fit the file
// under either reading (pages of no objects, groups 65536 bytes long), so it is read on the
// plain road, every page intact.
TEST(PdfLinearizedDocument, GhostscriptFastWebViewOutputIsReadOnThePlainRoad) {
    ScratchDir scratch;
    for (int pages : {1, 4, 12}) {
        auto path = scratch / "fast.pdf";
        // Pages whose number divides by 3 also use a second font, so with 4 or 12 pages the
        // resources differ from page to page.
        std::string program =
            "1 1 " + std::to_string(pages) +
            " { /n exch def /Helvetica findfont 24 scalefont setfont 72 720 moveto "
            "(Page ) show n 10 string cvs show n 3 mod 0 eq { /Times-Roman findfont 12 "
            "scalefont setfont 72 600 moveto (Times) show } if showpage } for";
        RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dFastWebView=true -o " +
                ShellQuote(path.string()) + " -c " + ShellQuote(program) + " >/dev/null");
        // Confirms that Ghostscript did linearise the file; otherwise the plain road would be
        // taken for a different reason and the test would prove nothing.
        ASSERT_NE(ScratchDir::Read(path).find("/Linearized"), std::string::npos) << pages;
        PdfDocument document;
        ASSERT_TRUE(document.Init(path.string(), false, 4)) << pages;
        EXPECT_FALSE(document.IsLinearRoad()) << pages;
        ASSERT_EQ(document.GetPageCount(), pages);
        for (int i = 0; i < pages; ++i) {
            auto page = document.GetPageObj(i);
            std::string content = (*page)["/Contents"].GetRefObject(0)->GetStream();
            EXPECT_NE(content.find("Tj"), std::string::npos) << pages << " " << i;
        }
    }
}

}  // namespace
