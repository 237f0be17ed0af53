// The page list edits of a PDF section: copies of a page of another document go in, pages go
// out, the indexes hear of each edit, and the saved file is whole, with the pages it kept
// unchanged in content (qpdf is the second opinion).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Index.h"
#include "book/sections/SectionPDF.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "support/streams/FileCopy.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::PagesDrawing;
using varolis::testing::RunProgram;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// The text has to equal, byte for byte, what PagesDrawing puts on a page, since it is compared
// with the stream read back from the file. It must also stay on one line, because QpdfPageContents
// splits its output at newlines.
std::string Drawing(const std::string& word) {
    return "BT /F1 24 Tf 20 300 Td (" + word + ") Tj ET";
}

// Each page's content stream as qpdf reads it from the file, in page order.
std::vector<std::string> QpdfPageContents(const fs::path& file) {
    // The second entry of "qpdf" maps names such as "obj:5 0 R" to objects, and a page lists its
    // content streams by the part after "obj:". A page may have several streams, so they are
    // joined before printing. Latin-1 gives every byte a character, so no stream can fail to
    // decode, and print ends each page with a newline.
    const std::string script =
        "import json,sys,base64\n"
        "j=json.load(sys.stdin)\n"
        "objs=j['qpdf'][1]\n"
        "for p in j['pages']:\n"
        "    s=b''.join(base64.b64decode(objs['obj:'+c]['stream']['data']) for c in p['contents'])\n"
        "    print(s.decode('latin-1'))\n";
    // Inline stream data is what puts the base64 text into the JSON for the script to decode. The
    // two keys limit the output to the parts it reads.
    const std::string out =
        RunTool("qpdf --json --json-stream-data=inline --json-key=pages --json-key=qpdf " +
                ShellQuote(file.string()) + " | python3 -c " + ShellQuote(script));
    std::vector<std::string> pages;
    std::size_t start = 0;
    // Each newline closes one page, so "a\nb\n" gives "a" and "b". A page with an empty stream
    // still gives an empty string and keeps its place in the order.
    for (std::size_t end = out.find('\n'); end != std::string::npos;
         start = end + 1, end = out.find('\n', start)) {
        pages.push_back(out.substr(start, end - start));
    }
    return pages;
}

// An index that writes down each page notification it hears.
class RecordingIndex : public Kv::Index {
public:
    // The list is held by reference and outlives the index, which goes to the section. The test
    // can therefore read what was heard without reaching into the section.
    explicit RecordingIndex(std::vector<std::string>& heard)
        : Index("Recorder", 1, 4, "enu"), heard_(heard) {}
    std::int32_t GetKind() const override { return kArticle; }
    void Unload() override {}
    // The lookups are stubs that find nothing; only the four entry notifications below matter to
    // these tests.
    std::vector<Kv::IndexHit> FindMatches(std::string&, bool*, bool*) override { return {}; }
    Kv::IndexHit FirstEntry() override { return Kv::IndexHit(0); }
    Kv::IndexHit NextEntry() override { return Kv::IndexHit(0); }
    std::string GetHitText(const Kv::IndexHit&) override { return {}; }
    Kv::PageLocation GetHitTarget(const Kv::IndexHit&) override { return {}; }
    void DeleteEntry(std::int32_t page) override { Hear("deleted", page, ""); }
    void InsertEntryBefore(std::int32_t page, const std::string& title) override {
        Hear("before", page, title);
    }
    void InsertEntryAfter(std::int32_t page, const std::string& title) override {
        Hear("after", page, title);
    }
    void RenameEntry(std::int32_t page, const std::string& title) override {
        Hear("title", page, title);
    }

private:
    // An entry reads as word, page, title with single spaces. A deletion has no title and so ends
    // in a space, which is why the table expects "deleted 3 " and not "deleted 3".
    void Hear(const char* what, std::int32_t page, const std::string& title) {
        heard_.push_back(std::string(what) + " " + std::to_string(page) + " " + title);
    }
    std::vector<std::string>& heard_;
};

class SectionPdfPageEditsTest : public ::testing::Test {
protected:
    SectionPdfPageEditsTest() : book_("Test Book", (dir_ / "B105").string(), true) {
        fs::create_directories(dir_ / "B105");
        dir_.Write("B105/s01.pdf", PagesDrawing({"zero", "one", "two", "three", "four"}));
        dir_.Write("source.pdf", PagesDrawing({"copied"}));
        // A constructor cannot use a fatal ASSERT_, so a source that does not open is recorded as
        // a failure and the test body still runs.
        if (!source_.Init((dir_ / "source.pdf").string(), false, 3)) {
            ADD_FAILURE() << "the source document does not open";
        }
    }

    std::unique_ptr<Kv::SectionPDF> Section() {
        auto section = std::make_unique<Kv::SectionPDF>(
            "Yellow", 4, &book_, (dir_ / "B105" / "s01.pdf").string(), "s01.pdf", 0, false);
        // The recorder has to be in place before the edit, as the index is told of an edit while
        // it happens.
        section->AddIndex(std::make_unique<RecordingIndex>(heard_));
        return section;
    }

    // dir_ comes first because the book's path is made from it while the members are being built.
    ScratchDir dir_;
    Kv::Book book_;
    PdfDocument source_;
    std::vector<std::string> heard_;
};

TEST_F(SectionPdfPageEditsTest, EditedAndSavedSectionsAreWholeAndKeepTheirOtherPages) {
    using Edit = std::function<void(Kv::SectionPDF&, Kv::Page*)>;
    // Positions count from 0, so the five pages are 0 to 4. A position outside is handled by each
    // call in its own way: inserting before 5 goes to the front and is heard as 0, inserting after
    // 7 or -3 goes to the end and is heard as -1, and deletions and titles are dropped unheard.
    // Appending is an insertion after the last page, here 4.
    const struct {
        const char* name;
        Edit edit;
        std::vector<std::string> pages;
        std::vector<std::string> heard;
    } cases[] = {
        {"append", [](Kv::SectionPDF& s, Kv::Page* p) { s.AppendPage(p, "New"); },
         {"zero", "one", "two", "three", "four", "copied"},
         {"after 4 New"}},
        {"insert before page 2",
         [](Kv::SectionPDF& s, Kv::Page* p) { s.InsertPageBefore(p, 2, "New"); },
         {"zero", "one", "copied", "two", "three", "four"},
         {"before 2 New"}},
        {"insert before a page beyond the end goes first",
         [](Kv::SectionPDF& s, Kv::Page* p) { s.InsertPageBefore(p, 5, "New"); },
         {"copied", "zero", "one", "two", "three", "four"},
         {"before 0 New"}},
        {"insert after page 1",
         [](Kv::SectionPDF& s, Kv::Page* p) { s.InsertPageAfter(p, 1, "New"); },
         {"zero", "one", "copied", "two", "three", "four"},
         {"after 1 New"}},
        {"insert after page 7 goes last",
         [](Kv::SectionPDF& s, Kv::Page* p) { s.InsertPageAfter(p, 7, "New"); },
         {"zero", "one", "two", "three", "four", "copied"},
         {"after -1 New"}},
        {"insert after a negative position goes last",
         [](Kv::SectionPDF& s, Kv::Page* p) { s.InsertPageAfter(p, -3, "New"); },
         {"zero", "one", "two", "three", "four", "copied"},
         {"after -1 New"}},
        {"delete page 3", [](Kv::SectionPDF& s, Kv::Page*) { s.DeletePage(3); },
         {"zero", "one", "two", "four"},
         {"deleted 3 "}},
        {"delete outside the document", [](Kv::SectionPDF& s, Kv::Page*) {
             // 5 is the page count and so the first index past the end; -1 tries the other side.
             // Neither may change the file or reach the index.
             s.DeletePage(5);
             s.DeletePage(-1);
         },
         {"zero", "one", "two", "three", "four"},
         {}},
        {"titles inside and outside the document", [](Kv::SectionPDF& s, Kv::Page*) {
             // A title goes to the index only: the expected pages are the original five,
             // unchanged.
             s.SetPageTitle(2, "Plumbers");
             s.SetPageTitle(5, "Nowhere");
         },
         {"zero", "one", "two", "three", "four"},
         {"title 2 Plumbers"}},
    };
    const fs::path file = dir_ / "B105" / "s01.pdf";
    const std::string original = PagesDrawing({"zero", "one", "two", "three", "four"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves over this file, so it is written anew before the next section opens it.
        // Otherwise the edits would pile up from case to case.
        dir_.Write("B105/s01.pdf", original);
        heard_.clear();
        auto section = Section();
        // The same source page serves every case, so an edit has to leave it usable in its own
        // document.
        c.edit(*section, source_.GetPage(0));
        // This is checked before saving, so the notifications are known to come from the edit
        // itself.
        EXPECT_EQ(heard_, c.heard);
        // With both paths empty the section saves to the file it was opened from, which is the one
        // qpdf reads next.
        ASSERT_TRUE(section->SaveDocument({}, {}));
        EXPECT_EQ(RunProgram({"qpdf", "--check", file.string()}), 0);
        EXPECT_EQ(std::stoi(RunTool("qpdf --show-npages " + ShellQuote(file.string()))),
                  static_cast<int>(c.pages.size()));
        std::vector<std::string> expected;
        for (const std::string& word : c.pages) expected.push_back(Drawing(word));
        // Comparing the contents in order catches what the page count cannot, such as a copy put
        // in the wrong place or the wrong page deleted.
        EXPECT_EQ(QpdfPageContents(file), expected);
    }
}

// The first page of a new brochure comes in as an insertion after page 0; the brochure saves
// as a new file of that one page, of the enciphered kind.
TEST_F(SectionPdfPageEditsTest, AppendingToAnEmptyBrochureMakesItsFirstPage) {
    Kv::SectionPDF brochure("Brochure", 1, &book_, 0);
    brochure.AddIndex(std::make_unique<RecordingIndex>(heard_));
    brochure.AppendPage(source_.GetPage(0), "Cover");
    // An empty brochure has no last page to insert after, and the index hears position 0 rather
    // than -1. With five pages the same call is heard as 4.
    EXPECT_EQ(heard_, (std::vector<std::string>{"after 0 Cover"}));
    // The test does not make the AAA folder; the save has to.
    const fs::path file = dir_ / "B105" / "AAA" / "AAA.KVP";
    ASSERT_TRUE(brochure.SaveDocument(file.string(), "AAA.KVP"));
    const fs::path plain = dir_ / "brochure.pdf";
    // qpdf cannot read the enciphered file itself, so it is given a copy, which has to come out as
    // plain PDF. The copy call returns 1 when it succeeds, and the fatal check keeps qpdf from
    // running without a file.
    ASSERT_EQ(v5r::CopyFile(file.string(), plain.string(), 0, 0), 1);
    EXPECT_EQ(RunProgram({"qpdf", "--check", plain.string()}), 0);
    EXPECT_EQ(QpdfPageContents(plain), (std::vector<std::string>{Drawing("copied")}));
}

}  // namespace
