/*
 * Builds small PDF files from numbered objects, writes them to a scratch directory and opens them
 * with PdfDocument, checking what is read and which damage is refused. Most tests take one path:
 * objects and a trailer go into a PdfFixture, Build() turns them into bytes, Init() reads the
 * saved file, and pages or objects are then fetched through the document or its cross-reference
 * table. Many start from ThreePages() and rely on its object numbers. Damaged files are mostly
 * made by editing the built bytes, which ties those tests to the exact layout of the table.
 * Expected exception texts tell which step refused the file.
 */
#include "pdf/document/PdfDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

// A document of three pages in a two-level tree; the pages inherit /MediaBox from the root
// and /Resources from their parent node.
PdfFixture ThreePages() {
    // Object 7 is left out and 8 is the highest, so the table has nine entries, 0 to 8. Tests that
    // look for "xref\n0 9\n" or for a free entry depend on this.
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // In tree order the pages are objects 4, 5 and 6, at indices 0, 1 and 2: node 3 with its two
    // leaves comes before leaf 6.
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 /MediaBox [0 0 612 792] /Rotate 90 >>");
    f.Add(3,
          "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /Resources << /Font << >> >> "
          ">>");
    f.Add(4, "<< /Type /Page /Parent 3 0 R /Contents 8 0 R /Rotate 180 >>");
    f.Add(5, "<< /Type /Page /Parent 3 0 R /Label (second) >>");
    f.Add(6, "<< /Type /Page /Parent 2 0 R /Label (third) >>");
    f.AddStream(8, "", "BT ET");
    f.SetTrailer("/Root 1 0 R");
    return f;
}

// Gives back the text of the exception that Init() throws, or an empty string when nothing is
// thrown, which includes an Init() that merely answers false. Callers must therefore compare with
// a full message.
std::string OpenError(const std::string& bytes) {
    ScratchDir scratch;
    auto path = scratch.Write("bad.pdf", bytes);
    PdfDocument document;
    try {
        document.Init(path.string(), false, 4);
    } catch (const V5R_EXCEPTION& e) {
        return e.what();
    }
    return "";
}

TEST(PdfDocument, OpensAPlainFileAndWalksThePageTree) {
    ScratchDir scratch;
    PdfFixture fixture = ThreePages();
    auto path = scratch.Write("three.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_TRUE(document.IsInitialized());
    EXPECT_FALSE(document.IsLinearized());
    EXPECT_EQ(document.GetVersion(), "1.4");
    EXPECT_EQ(document.GetStartXref(), fixture.XrefOffset());
    EXPECT_EQ(document.GetPageCount(), 3);

    // The page handed out has its ancestors' entries merged in: /MediaBox from the root and
    // /Resources from node 3, while its own /Rotate of 180 wins over the root's 90. /Kids and
    // /Count describe tree nodes and must not be passed down.
    auto first = document.GetPageObj(0);
    EXPECT_EQ((*first)["/Rotate"].GetInteger(), 180);
    EXPECT_EQ((*first)["/MediaBox"].GetElementCount(), 4u);
    EXPECT_NE(first->Get("/Resources"), nullptr);
    EXPECT_EQ(first->Get("/Kids"), nullptr);
    EXPECT_EQ(first->Get("/Count"), nullptr);
    auto third = document.GetPageObj(2);
    EXPECT_EQ((*third)["/Label"].GetText(), "third");
    EXPECT_EQ((*third)["/Rotate"].GetInteger(), 90);
    // Object 6 hangs directly under the root, so node 3 is no ancestor of it and its /Resources
    // must not appear here.
    EXPECT_EQ(third->Get("/Resources"), nullptr);
    EXPECT_THROW(document.GetPageObj(4), V5R_EXCEPTION);

    PdfXrefTable& table = document.GetXrefTable();
    EXPECT_EQ(document.GetLeafNum(table.FetchObject(4, 0)), 0);
    EXPECT_EQ(document.GetLeafNum(table.FetchObject(5, 0)), 1);
    // Unlike GetLeafNum(), this takes an object number. Object 6 gets index 2 because the sibling
    // before it, node 3, holds two pages.
    EXPECT_EQ(document.GetPageNumber(6), 2);
}

TEST(PdfDocument, ReadsStreamsThroughTheTableAndRefusesDamagedOffsets) {
    ScratchDir scratch;
    PdfFixture fixture = ThreePages();
    // The length is itself an object, so reading stream 9 makes the table fetch object 10 on the
    // way; its 3 is the size of "q Q".
    fixture.Add(9, "<< /Length 10 0 R >>\nstream\nq Q\nendstream");
    fixture.Add(10, "3");
    std::string bytes = fixture.Build();
    auto path = scratch.Write("streams.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    PdfXrefTable& table = document.GetXrefTable();
    EXPECT_EQ(table.FetchObject(8, 0)->GetStream(), "BT ET");
    EXPECT_EQ(table.FetchObject(9, 0)->GetStream(), "q Q");
    // Entry 7 was never written: a reference to a free object is the null object.
    PdfDirectObj* free = table.FetchObject(7, 0);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->GetKind(), PdfDirectObj::kNull);
    // Numbers outside the table throw, unlike the free entry inside it, which yields a null
    // object.
    EXPECT_THROW(table.FetchObject(100000, 0), V5R_EXCEPTION);
    EXPECT_THROW(table.FetchObject(-1, 0), V5R_EXCEPTION);

    // An entry that points at another object is refused.
    std::string damaged = bytes;
    // Table entries hold offsets as ten digits padded with zeros, so 345 would be "0000000345".
    // The padding is rebuilt here to find the entry of object 8 and to write the offset of object
    // 6 in its place.
    std::string line = std::string(10 - std::to_string(fixture.OffsetOf(8)).size(), '0') +
                       std::to_string(fixture.OffsetOf(8));
    std::string other = std::string(10 - std::to_string(fixture.OffsetOf(6)).size(), '0') +
                        std::to_string(fixture.OffsetOf(6));
    // The search starts at the table, so equal digits earlier in the file cannot match, and ten
    // characters replace ten, so every other offset stays right.
    damaged.replace(damaged.find(line + " 00000 n", fixture.XrefOffset()), 10, other);
    auto damagedPath = scratch.Write("damaged.pdf", damaged);
    PdfDocument broken;
    // Opening still succeeds: the wrong offset only shows when object 8 is fetched and another
    // object is found there.
    ASSERT_TRUE(broken.Init(damagedPath.string(), false, 4));
    try {
        broken.GetXrefTable().FetchObject(8, 0);
        ADD_FAILURE();
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "PdfXrefTable::FetchObject()");
    }
}

// A /Length that refers to its own stream (or a loop of such) is not followed without end:
// the data is found by its "endstream".
TEST(PdfDocument, ReadsAStreamWhoseLengthIsItselfByItsEnd) {
    ScratchDir scratch;
    PdfFixture fixture = ThreePages();
    // Object 9 names itself as its length, while 10 and 11 name each other, which covers a loop of
    // one step and one of two.
    fixture.Add(9, "<< /Length 9 0 R >>\nstream\nq Q\nendstream");
    fixture.Add(10, "<< /Length 11 0 R >>\nstream\nq Q\nendstream");
    fixture.Add(11, "<< /Length 10 0 R >>\nstream\nq Q\nendstream");
    auto path = scratch.Write("loop.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    for (int n : {9, 10, 11}) {
        // Data cut at the "endstream" keyword keeps the line break before it, hence "q Q\n", where
        // a correct /Length of 3 gives "q Q".
        EXPECT_EQ(document.GetXrefTable().FetchObject(n, 0)->GetStream(), "q Q\n") << n;
    }
}

TEST(PdfDocument, NewerSectionsWinAlongPrev) {
    ScratchDir scratch;
    PdfFixture base = ThreePages();
    std::string original = base.Build();
    // The update holds only objects 5, 6 and 12; all others must still be found in the older
    // section that /Prev leads to. Its size of 13 is one more than the highest object number.
    PdfFixture update;
    update.Add(5, "<< /Type /Page /Parent 3 0 R /Label (changed) >>");
    update.Add(6, "<< /Type /Page /Parent 2 0 R /Label (also changed) >>");
    update.Add(12, "(new)");
    update.SetTrailer("/Root 1 0 R");
    std::string bytes = update.BuildUpdate(original, base.XrefOffset(), 13);
    auto path = scratch.Write("update.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_EQ(document.GetXrefTable().GetSectionCount(), 2);
    EXPECT_EQ((*document.GetPageObj(1))["/Label"].GetText(), "changed");
    EXPECT_EQ((*document.GetPageObj(2))["/Label"].GetText(), "also changed");
    EXPECT_EQ(document.GetXrefTable().FetchObject(12, 0)->GetText(), "new");
    // Stream 8 is listed only in the older section, so this fails if reading stops at the newest
    // one.
    EXPECT_EQ(document.GetXrefTable().FetchObject(8, 0)->GetStream(), "BT ET");
    // The document's trailer is that of the newest section, which alone carries a /Prev here.
    EXPECT_EQ(document.GetTrailer()["/Prev"].GetInteger(), base.XrefOffset());
}

TEST(PdfDocument, RefusesAPrevChainThatLoops) {
    PdfFixture base = ThreePages();
    std::string original = base.Build();
    PdfFixture update;
    update.Add(12, "(new)");
    update.SetTrailer("/Root 1 0 R");
    // The result is dropped on purpose: this first build is run so that XrefOffset() knows where
    // the new section starts, which the second build then uses as its own /Prev.
    update.BuildUpdate(original, 0, 13);
    // The section's own offset does not depend on /Prev: point /Prev at the section itself.
    std::string selfLoop = update.BuildUpdate(original, update.XrefOffset(), 13);
    EXPECT_EQ(OpenError(selfLoop), "PdfXrefTable::ReadXrefTable()");
}

TEST(PdfDocument, RefusesSubsectionCountsTheFileCannotHold) {
    PdfFixture fixture = ThreePages();
    std::string bytes = fixture.Build();
    // The new count is longer than the old one, but only bytes after the "xref" keyword move, so
    // startxref still leads to the table. At 20 bytes an entry, the count claims almost 20 GB.
    bytes.replace(bytes.find("xref\n0 9\n"), 9, "xref\n0 999999999\n");
    EXPECT_EQ(OpenError(bytes), "PdfXrefTable::ReadXrefTable()");
    std::string negative = fixture.Build();
    negative.replace(negative.find("xref\n0 9\n"), 9, "xref\n-5 9\n");
    EXPECT_EQ(OpenError(negative), "PdfXrefTable::ReadXrefTable()");
    // A far first number would size the table by it.
    std::string far = fixture.Build();
    far.replace(far.find("xref\n0 9\n"), 9, "xref\n2000000000 9\n");
    EXPECT_EQ(OpenError(far), "PdfXrefTable::ReadXrefTable()");
    // A first number at the top of the integer range must not wrap when the count is added.
    std::string top = fixture.Build();
    top.replace(top.find("xref\n0 9\n"), 9, "xref\n9223372036854775807 9\n");
    EXPECT_EQ(OpenError(top), "PdfXrefTable::ReadXrefTable()");
}

TEST(PdfDocument, ReadsSeveralSubsections) {
    ScratchDir scratch;
    PdfFixture fixture = ThreePages();
    std::string bytes = fixture.Build();
    // Split the one subsection "0 9" into "0 4" and "4 5".
    std::size_t at = bytes.find("xref\n0 9\n");
    // Skips the 9 bytes of "xref\n0 9\n" and four entries of 20 bytes each, landing on the entry
    // of object 4.
    std::size_t fifth = at + 9 + 4 * 20;
    // The later position is edited first, so inserting does not shift the header at the earlier
    // one. The new header is also 9 bytes long, which keeps the table's start in place.
    bytes.insert(fifth, "4 5\n");
    bytes.replace(at, 9, "xref\n0 4\n");
    // Ten is the length of "startxref\n"; the last match is taken, and the digits up to the next
    // line break are replaced.
    std::size_t startxref = bytes.rfind("startxref\n") + 10;
    bytes.replace(startxref, bytes.find('\n', startxref) - startxref, std::to_string(at));
    auto path = scratch.Write("subsections.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_EQ(document.GetPageCount(), 3);
    // Object 6 lies in the second subsection, so it is found only if entries are counted from that
    // subsection's first number, 4.
    EXPECT_EQ((*document.GetPageObj(2))["/Label"].GetText(), "third");
}

// The search for startxref runs back from the end of the file. It must reach over some 700 bytes
// of junk but gives up when 2000 follow, and it must cope with a file shorter than 1024 bytes.
TEST(PdfDocument, FindsStartxrefBeforeTrailingJunkAndInShortFiles) {
    ScratchDir scratch;
    PdfFixture fixture = ThreePages();
    std::string bytes = fixture.Build() + std::string(700, ' ') + "\n% junk a mail gateway added\n";
    auto path = scratch.Write("junk.pdf", bytes);
    PdfDocument document;
    EXPECT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_EQ(document.GetPageCount(), 3);
    EXPECT_LT(fixture.Build().size(), 1024u);
    // The two messages part the steps: a file with a header but no startxref fails in
    // InitNonLinear(), and one without a PDF header fails earlier, in Init().
    EXPECT_EQ(OpenError("%PDF-1.4\n%%EOF\n"), "PdfDocument::InitNonLinear()");
    EXPECT_EQ(OpenError("not a pdf"), "PdfDocument::Init()");
    EXPECT_EQ(OpenError(fixture.Build() + std::string(2000, ' ')), "PdfDocument::InitNonLinear()");
}

TEST(PdfDocument, RefusesCrossReferenceStreams) {
    ScratchDir scratch;
    PdfFixture fixture = ThreePages();
    auto plain = scratch.Write("plain.pdf", fixture.Build());
    auto modern = scratch / "modern.pdf";
    // Packing objects into object streams makes qpdf write a cross-reference stream instead of the
    // classic table, since only that form can locate packed objects. The test needs qpdf to be
    // installed.
    varolis::testing::RunTool("qpdf --object-streams=generate " +
                              varolis::testing::ShellQuote(plain.string()) + " " +
                              varolis::testing::ShellQuote(modern.string()));
    PdfDocument document;
    try {
        document.Init(modern.string(), false, 4);
        ADD_FAILURE();
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "PdfXrefTable::ReadXrefTable()");
    }
}

TEST(PdfDocument, OpensAFileWhoseFirstObjectIsAStreamWithAnIndirectLength) {
    ScratchDir scratch;
    PdfFixture fixture;
    // A linearised file declares itself in its first object. Here that object is an ordinary
    // stream whose length lies in object 2, so opening must neither take it for a linearised file
    // nor fail over the reference.
    fixture.Add(1, "<< /Length 2 0 R >>\nstream\nBT ET\nendstream");
    fixture.Add(2, "5");
    fixture.Add(3, "<< /Type /Catalog /Pages 4 0 R >>");
    fixture.Add(4, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>");
    fixture.Add(5, "<< /Type /Page /Parent 4 0 R /Contents 1 0 R >>");
    fixture.SetTrailer("/Root 3 0 R");
    auto path = scratch.Write("gs-like.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_FALSE(document.IsLinearized());
    EXPECT_EQ(document.GetPageCount(), 1);
    EXPECT_EQ(document.GetXrefTable().FetchObject(1, 0)->GetStream(), "BT ET");
}

TEST(PdfDocument, TakesAGreaterCatalogVersionOnly) {
    ScratchDir scratch;
    // The file header says 1.4. A catalogue /Version of 1.7 is greater and replaces it, while 1.2
    // is smaller and is ignored.
    for (const auto& [version, expected] : {std::pair{"/1.7", "1.7"}, std::pair{"/1.2", "1.4"}}) {
        PdfFixture fixture = ThreePages();
        fixture.Add(1, std::string("<< /Type /Catalog /Pages 2 0 R /Version ") + version + " >>");
        auto path = scratch.Write("version.pdf", fixture.Build());
        PdfDocument document;
        ASSERT_TRUE(document.Init(path.string(), false, 4));
        EXPECT_EQ(document.GetVersion(), expected);
    }
}

// One document object goes through every state in turn, so each Init() must also clear away what
// the previous one left.
TEST(PdfDocument, OpensEmptyMissingAndSameFiles) {
    ScratchDir scratch;
    PdfDocument document;
    EXPECT_FALSE(document.Init((scratch / "missing.pdf").string(), false, 4));
    EXPECT_FALSE(document.IsInitialized());
    EXPECT_EQ(document.GetPageCount(), 0);

    auto empty = scratch.Write("empty.pdf", "");
    // An empty file opens as a new one: the answer is true although there is no catalogue and
    // IsInitialized() stays false. Callers cannot take true to mean that pages can be read.
    EXPECT_TRUE(document.Init(empty.string(), false, 4));
    EXPECT_TRUE(document.IsNewFile());
    EXPECT_EQ(document.GetCatalog(), nullptr);
    EXPECT_FALSE(document.IsInitialized());

    auto path = scratch.Write("three.pdf", ThreePages().Build());
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_FALSE(document.IsNewFile());
    std::int32_t serial = document.GetSerialNumber();
    PdfDirectObj* catalog = document.GetCatalog();
    // Opening the same path with the same arguments keeps the loaded document, down to the same
    // catalogue pointer. Changing only the last argument, from 4 to 8, loads it again under a new
    // serial number.
    EXPECT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_EQ(document.GetSerialNumber(), serial);
    EXPECT_EQ(document.GetCatalog(), catalog);
    EXPECT_TRUE(document.Init(path.string(), false, 8));
    EXPECT_NE(document.GetSerialNumber(), serial);
    // After CleanRAM() the file is still open and the page count is available, whereas Close()
    // drops both the count and the path.
    document.CleanRAM();
    EXPECT_EQ(document.GetPageCount(), 3);
    document.Close();
    EXPECT_EQ(document.GetPageCount(), 0);
    EXPECT_TRUE(document.GetPath().empty());
}

TEST(PdfDocument, TheViewIdCounterNeverMovesBackwards) {
    ScratchDir scratch;
    // The counter is shared by the whole process, not held by a document, so opening a file may
    // raise it but must not set it back. The check after opening is therefore a lower bound rather
    // than an exact value.
    PdfRaiseViewIdCounter(100000);
    auto path = scratch.Write("three.pdf", ThreePages().Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_GE(PdfCurrentViewId(), 100000);
    std::int32_t before = PdfCurrentViewId();
    EXPECT_EQ(PdfNextViewId(), before + 1);
}

// Each read goes on where the last one stopped, since the pointer and the bit position are both
// moved on. The bytes are 10100101, 00001111 and 10000000: three bits give 101, nine give 00101
// and 0000 joined across the byte border, five give 1111 and 1, and seven zeros finish the last
// byte.
TEST(PdfDocument, ReadsBitsMostSignificantFirst) {
    const std::uint8_t bytes[] = {0xA5, 0x0F, 0x80};
    const std::uint8_t* at = bytes;
    int bit = 0;
    EXPECT_EQ(ReadBits(at, bytes + 3, bit, 0), 0u);
    EXPECT_EQ(ReadBits(at, bytes + 3, bit, 3), 0b101u);
    EXPECT_EQ(ReadBits(at, bytes + 3, bit, 9), 0b001010000u);
    EXPECT_EQ(ReadBits(at, bytes + 3, bit, 5), 0b11111u);
    EXPECT_EQ(ReadBits(at, bytes + 3, bit, 7), 0u);
    EXPECT_EQ(at, bytes + 3);
    EXPECT_EQ(bit, 0);
    // At the end of the buffer even a 32-bit read answers 0, so the end pointer keeps the read
    // from running on.
    EXPECT_EQ(ReadBits(at, bytes + 3, bit, 32), 0u);
}

TEST(PdfDocument, RefusesPageTreesThatLoop) {
    ScratchDir scratch;
    PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    fixture.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 5 >>");
    // Node 3 names itself as parent and node 2 as its kid, so the tree loops both ways:
    // GetPageObj() meets the loop going down and GetLeafNum() going up. Each must throw instead of
    // running on.
    fixture.Add(3, "<< /Type /Pages /Parent 3 0 R /Kids [2 0 R] /Count 5 >>");
    fixture.SetTrailer("/Root 1 0 R");
    auto path = scratch.Write("loop.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_THROW(document.GetPageObj(0), V5R_EXCEPTION);
    EXPECT_THROW(document.GetLeafNum(document.GetXrefTable().FetchObject(3, 0)), V5R_EXCEPTION);
}

TEST(PdfDocument, RefusesSiblingPageCountsPastAnyPageNumber) {
    ScratchDir scratch;
    PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    fixture.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    // Page numbers are found by adding the /Count of earlier siblings. Two nodes of 2147483647 add
    // up to 4294967294, past the 32-bit range, so the sum has to be checked before it wraps.
    fixture.Add(3, "<< /Type /Pages /Parent 2 0 R /Kids [] /Count 2147483647 >>");
    fixture.Add(4, "<< /Type /Pages /Parent 2 0 R /Kids [] /Count 2147483647 >>");
    fixture.Add(5, "<< /Type /Page /Parent 2 0 R >>");
    fixture.SetTrailer("/Root 1 0 R");
    auto path = scratch.Write("counts.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    try {
        document.GetPageNumber(5);
        ADD_FAILURE();
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "PdfDocument::GetLeafNum()");
    }
}

TEST(PdfDocument, BoundsARootCountByTheObjectsAndThePagesTheTreeHas) {
    ScratchDir scratch;
    // The first count does not fit 32 bits and the second is the largest that does. The third, 9,
    // equals the number of table entries, so a limit by objects alone would let it through; only
    // the tree itself gives 3.
    for (const char* count : {"9999999999", "2147483647", "9"}) {
        PdfFixture fixture = ThreePages();
        fixture.Add(2, std::string("<< /Type /Pages /Kids [3 0 R 6 0 R] /Count ") + count + " >>");
        auto path = scratch.Write("count.pdf", fixture.Build());
        PdfDocument document;
        ASSERT_TRUE(document.Init(path.string(), false, 4));
        EXPECT_EQ(document.GetPageCount(), 3) << count;
        EXPECT_EQ((*document.GetPageObj(2))["/Label"].GetText(), "third") << count;
    }
}

TEST(PdfDocument, PagesNamingALeafIsADocumentOfOnePage) {
    ScratchDir scratch;
    PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The page is its own root, with neither /Parent nor /Kids, so it is index 0 and the count is
    // 1 without any /Count to read.
    fixture.Add(2, "<< /Type /Page /MediaBox [0 0 200 300] /Contents 3 0 R >>");
    fixture.AddStream(3, "", "BT ET");
    fixture.SetTrailer("/Root 1 0 R");
    auto path = scratch.Write("leaf.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    EXPECT_EQ(document.GetPageCount(), 1);
    auto page = document.GetPageObj(0);
    EXPECT_EQ((*page)["/MediaBox"][3].GetInteger(), 300);
    EXPECT_EQ(document.GetPageNumber(2), 0);
    EXPECT_THROW(document.GetPageObj(1), V5R_EXCEPTION);
}

TEST(PdfDocument, ReadsStreamsWhoseLengthIsMissingOrWrong) {
    ScratchDir scratch;
    PdfFixture fixture = ThreePages();
    // The lengths are absent, too long, too short, and a reference to something that is no number.
    // All four must end at "endstream", so a length that fits the file but stops early is not
    // accepted either.
    fixture.Add(9, "<< >>\nstream\nq Q\nendstream");
    fixture.Add(10, "<< /Length 400 >>\nstream\nq Q\nendstream");
    fixture.Add(11, "<< /Length 1 >>\nstream\nq Q\nendstream");
    fixture.Add(12, "<< /Length 13 0 R >>\nstream\nq Q\nendstream");
    fixture.Add(13, "/NotANumber");
    auto path = scratch.Write("lengths.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    for (int n : {9, 10, 11, 12}) {
        PdfDirectObj* stream = nullptr;
        // The assertions stop the test before a null pointer could be used, and they name the
        // object number that failed.
        ASSERT_NO_THROW(stream = document.GetXrefTable().FetchObject(n, 0)) << n;
        ASSERT_EQ(stream->GetKind(), PdfDirectObj::kStream) << n;
        EXPECT_EQ(stream->GetStream(), "q Q\n") << n;
    }
}

TEST(PdfDocument, RefusesEncryptedDocumentsAtOpen) {
    ScratchDir scratch;
    PdfFixture fixture = ThreePages();
    fixture.Add(20, "<< /Filter /Standard /V 1 /R 2 /O <00> /U <00> /P -4 >>");
    fixture.SetTrailer("/Root 1 0 R /Encrypt 20 0 R /ID [<01> <01>]");
    EXPECT_EQ(OpenError(fixture.Build()), "PdfDocument::Init() - the document is encrypted");

    // The same refusal for files a real encrypting writer made, plain and linearised.
    auto plain = scratch.Write("plain.pdf", ThreePages().Build());
    // The space after "--linearize" keeps it apart from the next option. A linearised file is
    // opened by another road than a plain one, and both must give the same message.
    for (const char* options : {"", "--linearize "}) {
        auto encrypted = scratch / "encrypted.pdf";
        varolis::testing::RunTool(std::string("qpdf ") + options + "--encrypt '' owner 256 -- " +
                                  varolis::testing::ShellQuote(plain.string()) + " " +
                                  varolis::testing::ShellQuote(encrypted.string()));
        EXPECT_EQ(OpenError(ScratchDir::Read(encrypted)),
                  "PdfDocument::Init() - the document is encrypted")
            << options;
    }
}

// An own callback set to null still counts as set, so it silences the default instead of falling
// back to it; only UseDefaultProgressCallback() brings the default back.
TEST(PdfDocument, OwnProgressCallbackOfNoneSilencesTheDefault) {
    ScratchDir scratch;
    int defaultCalls = 0;
    int ownCalls = 0;
    PdfDocument::SetDefaultProgressCallback(
        [&](const char*, std::int32_t, std::int32_t) { ++defaultCalls; });
    PdfDocument document;
    document.ReportProgress("a", 0, 1);
    EXPECT_EQ(defaultCalls, 1);
    document.SetProgressCallback(nullptr);
    document.ReportProgress("b", 0, 1);
    EXPECT_EQ(defaultCalls, 1);
    document.SetProgressCallback([&](const char*, std::int32_t, std::int32_t) { ++ownCalls; });
    document.ReportProgress("c", 0, 1);
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(defaultCalls, 1);
    document.UseDefaultProgressCallback();
    document.ReportProgress("d", 0, 1);
    EXPECT_EQ(defaultCalls, 2);
    // The default is shared by all documents and its lambda refers to a local counter, so it must
    // be removed before this test returns, or a later report would use a dead variable.
    PdfDocument::SetDefaultProgressCallback(nullptr);
}

}  // namespace
