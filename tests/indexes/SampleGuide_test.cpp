// The sections of the sample Community Guide (tools/sample_guide.py), read through the book file
// by the program's own readers and cross-checked with qpdf: the outline and its index, links of
// every kind, notes, the two-page map spread and labels, and the map-file indexes; the outline
// and the spread also over nginx.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cctype>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "indexes/IndexAdobeOutline.h"
#include "indexes/IndexKVMapFile.h"
#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfNote.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFileSpec.h"
#include "pdf/document/PdfLink.h"
#include "support/streams/StreamSettings.h"
#include "tests/testing/InstalledDownloadCache.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using boost::property_tree::ptree;
using varolis::testing::NginxServer;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

const fs::path kGuide = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "Guide" / "COM26";
const std::string kTitle = "Harbour City Community Guide";

// The guide's pages: contents, Parks, Transport, Schools, the map's two halves, Events.
constexpr std::int32_t kParks = 1, kTransport = 2, kSchools = 3, kMapLeft = 4, kMapRight = 5,
                       kEvents = 6;

// The keys go onto the command line unquoted, so that one string can hold several options; the
// path alone is quoted.
ptree QpdfJson(const std::string& pdf, const std::string& keys) {
    std::istringstream json(RunTool("qpdf --json " + keys + " " + ShellQuote(pdf)));
    ptree tree;
    boost::property_tree::read_json(json, tree);
    return tree;
}

// A qpdf JSON string without its "u:" mark.
std::string Text(const ptree& value) {
    const std::string text = value.get_value<std::string>();
    return text.rfind("u:", 0) == 0 ? text.substr(2) : text;
}

// A property tree keeps a JSON array as children with empty keys in their original order, so the
// numbers come out as written.
std::vector<double> Numbers(const ptree& array) {
    std::vector<double> numbers;
    for (const auto& [key, value] : array) numbers.push_back(value.get_value<double>());
    return numbers;
}

struct QpdfOutlineItem {
    std::string title;  // indented six blanks a level
    std::int32_t page = -1;
};

// Flattens the outline depth first, a parent before its children, which is the order the outline
// index is compared in. The indent of six blanks a level matches the index's hit text, so a title
// at depth 1 starts with 6 blanks.
std::vector<QpdfOutlineItem> QpdfOutline(const std::string& pdf) {
    std::vector<QpdfOutlineItem> items;
    // A std::function rather than a plain lambda, because the body calls itself by name.
    std::function<void(const ptree&, std::size_t)> walk = [&](const ptree& level,
                                                              std::size_t depth) {
        for (const auto& [key, item] : level) {
            // qpdf counts destination pages from 1 and the program from 0. An item without a
            // numeric page throws here and fails the test.
            items.push_back({std::string(6 * depth, ' ') + item.get<std::string>("title"),
                             item.get<std::int32_t>("destpageposfrom1") - 1});
            // A leaf has an empty "kids" list, which ends the recursion.
            walk(item.get_child("kids"), depth + 1);
        }
    };
    walk(QpdfJson(pdf, "--json-key=outlines").get_child("outlines"), 0);
    return items;
}

// The annotation dictionaries of a page as qpdf reads them, in /Annots order.
std::vector<ptree> QpdfAnnots(const std::string& pdf, std::int32_t page) {
    // Both keys are needed: "pages" maps the page index to an object name, and "qpdf" holds the
    // objects themselves.
    const ptree tree = QpdfJson(pdf, "--json-key=pages --json-key=qpdf");
    auto pages = tree.get_child("pages").begin();
    std::advance(pages, page);
    // The "qpdf" value is an array of two: a header, then the map of objects, so the second
    // element is taken.
    const ptree& objects = std::next(tree.get_child("qpdf").begin())->second;
    // With '\0' as the separator the whole name, such as "obj:12 0 R", is looked up as one key and
    // not split into steps.
    const ptree& dictionary =
        objects.get_child(ptree::path_type("obj:" + pages->second.get<std::string>("object"), '\0'))
            .get_child("value");
    std::vector<ptree> annots;
    // A page may have no annotations at all, so the key is searched for instead of fetched with
    // get_child, which would throw.
    const auto found = dictionary.find("/Annots");
    if (found == dictionary.not_found()) return annots;
    // The array holds references, and each is followed to the dictionary of its object.
    for (const auto& [key, ref] : found->second) {
        annots.push_back(
            objects.get_child(ptree::path_type("obj:" + Text(ref), '\0')).get_child("value"));
    }
    return annots;
}

// A page held in use, so that the ring keeps it while other pages are read.
class HeldPage {
public:
    // The reference is added right after the page is fetched, before another page can be asked
    // for, and given back in the destructor. The document must outlive this object.
    HeldPage(PdfDocument& document, std::int32_t index)
        : document_(document), page_(document.GetPage(index)) {
        document_.AddRefPage(page_);
    }
    ~HeldPage() { document_.ReleasePage(page_); }
    // A copy would release the same page a second time, so copying is ruled out.
    HeldPage(const HeldPage&) = delete;
    HeldPage& operator=(const HeldPage&) = delete;
    PdfPage* operator->() const { return page_; }

private:
    PdfDocument& document_;
    PdfPage* page_;
};

// GoogleTest makes a new fixture for each test, so a book is opened anew every time and a test
// sets the double-truck mode it depends on itself.
class SampleGuide : public ::testing::Test {
protected:
    SampleGuide() : book_(kTitle, kGuide.string(), false) {}

    Kv::SectionPDF& Section(std::size_t i) {
        // The cast to a reference throws std::bad_cast if the section is of another kind, which
        // fails the test at once.
        return dynamic_cast<Kv::SectionPDF&>(*book_.GetSection(i));
    }
    PdfDocument& Guide() { return *Section(0).GetPdfDocument(false); }
    std::string GuidePath() { return Section(0).GetPdfPath(); }

    Kv::Book book_;
};

TEST_F(SampleGuide, TheBookFileNamesFourSectionsWithTheirTypesAndIndexes) {
    ASSERT_TRUE(fs::exists(kGuide / "guide" / "guide.pdf")) << "the build makes the sample";
    EXPECT_EQ(book_.GetLoadMessages(), std::vector<std::string>{});
    // An ASSERT, because the loop below fetches sections by number up to the length of the table.
    ASSERT_EQ(book_.GetSectionCount(), 4u);
    // The lists indexes, kinds and roles run in parallel: entry n of each describes index n of the
    // section. "Guide Chapters" thus expects "Chapters" with kind 2 and role 3, then "Places" with
    // kind 3 and role 2.
    const struct {
        const char* name;
        std::int32_t type;
        const char* file;
        std::int32_t record;
        std::vector<std::string> indexes;
        std::vector<std::int32_t> kinds;
        std::vector<std::int32_t> roles;
    } cases[] = {
        // Front matter without a group gets the outline as its table of contents.
        {"Community Guide", 1, "guide\\guide.pdf", 0, {"Table of Contents"}, {2}, {3}},
        // "Surrounding" makes the combined listings type; the map index has no name.
        {"Surrounding Towns Transit", 7, "guide\\transit.pdf", 0, {""}, {3}, {1}},
        {"Guide Chapters", 1, "guide\\guide.pdf", 9, {"Chapters", "Places"}, {2, 3}, {3, 2}},
        // The page of links of every kind.
        {"Guide Links", 1, "guide\\links.pdf", 10, {}, {}, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Kv::SectionPDF& section = Section(i);
        EXPECT_EQ(section.GetName(), cases[i].name);
        EXPECT_EQ(section.GetSectionType(), cases[i].type);
        EXPECT_EQ(section.GetPdfFileName(), cases[i].file);
        EXPECT_EQ(section.GetRecordNumber(), cases[i].record);
        EXPECT_FALSE(section.IsAggregate());
        // Must stop the test on a mismatch, since the inner loop subscripts the expected lists by
        // the section's own count.
        ASSERT_EQ(section.GetIndexCount(), cases[i].indexes.size());
        for (std::size_t n = 0; n < section.GetIndexCount(); ++n) {
            EXPECT_EQ(section.GetIndex(n)->GetName(), cases[i].indexes[n]);
            EXPECT_EQ(section.GetIndex(n)->GetKind(), cases[i].kinds[n]);
            EXPECT_EQ(section.GetIndex(n)->GetRoleId(), cases[i].roles[n]);
        }
        std::vector<std::string> errors;
        EXPECT_TRUE(section.Validate(errors)) << (errors.empty() ? "" : errors.front());
        EXPECT_NO_THROW(RunTool("qpdf --check " + ShellQuote(section.GetPdfPath())));
    }
    // Guards the access to the first banner two lines on.
    ASSERT_EQ(Section(1).GetSortedBanners().size(), 1u);
    std::vector<std::string> errors;
    Kv::Banner banner = Section(1).GetSortedBanners()[0];
    EXPECT_TRUE(banner.Validate(errors));
    EXPECT_TRUE(Section(0).GetSortedBanners().empty());
}

// Checks three sources against one another by position: the table, the program's index and qpdf's
// reading of the same file. An entry added to the sample's outline needs a row here at the same
// place.
TEST_F(SampleGuide, TheOutlineIndexListsTheNestedOutlineAndItsDestinations) {
    // The point is worked out from the link's rectangle of left, top, width and height. /FitR 100
    // 300 400 500 gives {100, 500, 300, 200}, so x is 100 + 300 / 2 = 250 and y is 500 + 200 - 4 =
    // 696. A null coordinate counts as -1, hence -1 and -5 for Events.
    const struct {
        const char* title;
        std::int32_t page;
        double x, y;
    } expected[] = {
        // A go-to destination's point: the middle of its rectangle, 4 units below its top.
        {"Contents", 0, 0, -4},                          // /Fit
        {"Parks", kParks, 72, 716},                      // /XYZ 72 720 null
        {"      Harbour Park", kParks, 0, 656},          // /FitH 660
        {"      Lighthouse Gardens", kParks, 306, 756},  // /FitR 72 600 540 680
        {"Transport", kTransport, 0, -4},                // /Fit
        {"      Ferries", kTransport, 72, 636},          // a go-to action to /XYZ 72 640 null
        {"Schools", kSchools, 0, 696},                   // /FitH 700
        {"Harbour Map", kMapLeft, 0, -4},                // /Fit
        {"      Old Town", kMapRight, 250, 696},         // /FitR 100 300 400 500
        {"Events", kEvents, -1, -5},                     // /XYZ null null null
    };
    const std::vector<QpdfOutlineItem> qpdf = QpdfOutline(GuidePath());
    ASSERT_EQ(qpdf.size(), std::size(expected));
    // Sections 0 and 2 both use guide.pdf and have the outline as their first index, so one table
    // serves for the two.
    for (std::size_t section : {0u, 2u}) {
        auto& index = dynamic_cast<Kv::IndexAdobeOutline&>(*Section(section).GetIndex(0));
        std::size_t i = 0;
        // The index keeps its own cursor: FirstEntry sets it, NextEntry moves it, and IsAtEnd is
        // asked before a hit is used. The counter i moves in step with it.
        for (Kv::IndexHit hit = index.FirstEntry(); !index.IsAtEnd();
             hit = index.NextEntry(), ++i) {
            // Stops before the table is overrun if the index has too many entries; the check after
            // the loop catches too few.
            ASSERT_LT(i, std::size(expected));
            SCOPED_TRACE(expected[i].title);
            EXPECT_EQ(index.GetHitText(hit), expected[i].title);
            EXPECT_EQ(qpdf[i].title, expected[i].title);
            const Kv::PageLocation target = index.GetHitTarget(hit);
            EXPECT_EQ(target.GetPageIndex(), expected[i].page);
            EXPECT_EQ(target.GetPageIndex(), qpdf[i].page);
            EXPECT_DOUBLE_EQ(target.GetX(), expected[i].x);
            EXPECT_DOUBLE_EQ(target.GetY(), expected[i].y);
        }
        EXPECT_EQ(i, std::size(expected));
        // Entry 5 is Ferries, the one reached through an action. It must give the same action type
        // as the links with a plain destination in the guide, and its key is the title in upper
        // case without the indent.
        PdfLink ferries = index.GetEntries()[5].link;
        EXPECT_EQ(ferries.GetActionType(), 25);
        EXPECT_EQ(index.GetEntries()[5].key, "FERRIES");
    }
}

TEST_F(SampleGuide, TheContentsPageHoldsLinksOfEveryKind) {
    // In this mode the map halves stay single pages: the Old Town link leads to page index 5 with
    // x 100. Under '*' the same link leads to the spread, as the test of the map pages shows.
    ASSERT_TRUE(Guide().SetDoubleTruckMode('('));
    const std::string folder = fs::path(GuidePath()).parent_path().string();
    const std::string beside = (fs::path(folder) / "transit.pdf").string();
    // The rows follow the order of the page's annotations, because links are matched by position.
    // Rectangles are left, top, width and height, with 0 for parts the kind of fit does not use;
    // the -1 of Central Library is a left edge that was not given.
    const struct {
        const char* text;
        std::int32_t kind;
        std::int32_t fit;
        std::int32_t page;  // the destination page index; -1 for none
        v5r::Rect rect;
        std::string uri;
        const char* file;
    } links[] = {
        {"Parks", 25, 30, kParks, {72, 720, 0, 0}, "", ""},
        {"Transport", 25, 31, kTransport, {0, 0, 0, 0}, "", ""},
        {"Schools", 25, 32, kSchools, {0, 700, 0, 0}, "", ""},
        {"Harbour map, west", 25, 33, kMapLeft, {72, 0, 0, 0}, "", ""},
        {"Harbour map, Old Town", 25, 34, kMapRight, {100, 500, 300, 200}, "", ""},
        {"Events", 25, 35, kEvents, {0, 0, 0, 0}, "", ""},
        {"Central Library", 25, 30, kSchools, {-1, 400, 0, 0}, "", ""},
        // Page 2 of the other PDF, as the integer 1.
        {"Ferry timetable", 26, 31, 1, {0, 0, 0, 0}, "", "transit.pdf"},
        {"Town hall on the web", 27, 0, -1, {}, "http://www.harbourcity.example/guide", ""},
        {"Route 7 timetable", 27, 0, -1, {}, beside + "?route=7", ""},
        {"Ferry times as text", 28, 0, -1, {}, "", "timetables/ferry.txt"},
        {"Harbour Festival", 29, 0, -1, {}, "", ""},
    };
    const std::vector<ptree> qpdf = QpdfAnnots(GuidePath(), 0);
    // Held because GetLinkDestination below reads other pages while link still refers into this
    // one.
    const HeldPage contents(Guide(), 0);
    // This and the next check must stop the test, since both lists are subscripted up to the
    // table's length.
    ASSERT_EQ(contents->GetLinkCount(), static_cast<std::int32_t>(std::size(links)));
    ASSERT_EQ(qpdf.size(), std::size(links));
    for (std::size_t i = 0; i < std::size(links); ++i) {
        const auto& expected = links[i];
        SCOPED_TRACE(expected.text);
        PdfLink& link = *contents->GetLink(static_cast<std::int32_t>(i));
        EXPECT_EQ(qpdf[i].get<std::string>("/Subtype"), "/Link");
        const std::vector<double> rect = Numbers(qpdf[i].get_child("/Rect"));
        // The PDF gives two corners, the program an origin and a size: corners 72 700 200 720
        // would be {72, 700, 128, 20}.
        EXPECT_EQ(link.GetRect(),
                  (v5r::Rect{rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]}));
        EXPECT_EQ(link.GetActionType(), expected.kind);
        EXPECT_EQ(link.GetURI(), expected.uri);
        std::string path;
        // The call must succeed exactly for the links that name a file; for the others path keeps
        // its empty start value.
        EXPECT_EQ(link.GetFileSpec().GetPath_Win(path), *expected.file != '\0');
        EXPECT_EQ(path, expected.file);
        // Web, text file and other links without a page must not resolve to one, and the
        // destination checks below do not apply to them.
        if (expected.page < 0) {
            PdfPage* page = nullptr;
            v5r::Rect destination;
            EXPECT_FALSE(Guide().GetLinkDestination(link, page, destination));
            continue;
        }
        EXPECT_EQ(link.GetDestKind(), expected.fit);
        EXPECT_EQ(link.GetDestPageNumber(), expected.page);
        EXPECT_EQ(link.GetDestRect(), expected.rect);
        // The timetable link has a page number, but that page lies in another PDF, so it is not
        // looked up in the guide.
        if (expected.kind != 25) continue;
        PdfPage* page = nullptr;
        v5r::Rect destination;
        ASSERT_TRUE(Guide().GetLinkDestination(link, page, destination));
        EXPECT_EQ(page->GetPageIndex(), expected.page);
        EXPECT_EQ(destination, expected.rect);
    }
    // The other PDF of the book has the page the link to it names.
    EXPECT_EQ(Section(1).GetPdfDocument(false)->GetPageCount(), 2);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "timetables" / "ferry.txt"));
}

// Compares the notes with the table and with qpdf, both in annotation order, page by page over all
// seven pages.
TEST_F(SampleGuide, NotesCarryTitlesAndContents) {
    ASSERT_TRUE(Guide().SetDoubleTruckMode('('));
    const struct {
        std::int32_t page;
        std::vector<std::string> titles;
        std::vector<std::string> contents;
    } pages[] = {
        {0, {}, {}},
        {kParks, {"PARKS OFFICE"}, {"Open daily 8-18; dogs on leads"}},
        {kTransport, {}, {}},
        {kSchools, {"EDITOR"}, {"Term dates change in 2027"}},
        {kMapLeft, {"LEFT"}, {"West harbour"}},
        {kMapRight, {"RIGHT"}, {"East harbour"}},
        {kEvents, {}, {}},
    };
    for (const auto& expected : pages) {
        SCOPED_TRACE(expected.page);
        // Not held as in the links test: the loop body asks the document for no other page before
        // its last use of this one.
        PdfPage* page = Guide().GetPage(expected.page);
        std::vector<std::string> titles, contents, qpdfTitles, qpdfContents;
        for (std::int32_t i = 0; i < page->CountNotes(""); ++i) {
            PdfNote* note = page->GetNote(i, "");
            titles.push_back(note->GetTitle());
            contents.push_back(note->GetContents());
        }
        for (const ptree& annot : QpdfAnnots(GuidePath(), expected.page)) {
            // The page's annotations include links as well; the /Text ones are the notes, so the
            // contents page yields none.
            if (annot.get<std::string>("/Subtype") != "/Text") continue;
            std::string title = Text(annot.get_child("/T"));
            // The program gives note titles in upper case, while the file keeps them as typed. The
            // parameter is an unsigned char because toupper is undefined for negative values.
            std::transform(title.begin(), title.end(), title.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            qpdfTitles.push_back(title);
            qpdfContents.push_back(Text(annot.get_child("/Contents")));
        }
        EXPECT_EQ(titles, expected.titles);
        EXPECT_EQ(contents, expected.contents);
        EXPECT_EQ(contents, qpdfContents);
        EXPECT_EQ(titles, qpdfTitles);
        // The queries differ in case from the titles "LEFT" and "RIGHT" on purpose: authors are
        // matched without regard to case.
        EXPECT_EQ(page->HasNoteByAuthor("left"), expected.page == kMapLeft);
        EXPECT_EQ(page->HasNoteByAuthor("Right"), expected.page == kMapRight);
    }
}

TEST_F(SampleGuide, TheMapPagesMakeASpreadInBothPairingModes) {
    // Shown labels: decimal ones without their padding, the halves' without their suffixes.
    const std::vector<std::string> labels = {"i", "1", "2", "3", "Map", "Map", "4"};
    // The stored prefixes are checked first, to show that the suffixes -LEFT and -RIGHT are in the
    // file and that the program takes them off the shown labels.
    const ptree qpdf = QpdfJson(GuidePath(), "--json-key=pages");
    std::vector<std::string> prefixes;
    for (const auto& [key, page] : qpdf.get_child("pages"))
        prefixes.push_back(page.get<std::string>("label./P", ""));
    EXPECT_EQ(prefixes,
              (std::vector<std::string>{"", "", "", "", "u:Map-LEFT", "u:Map-RIGHT", ""}));
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(labels.size()); ++i) {
        // With false both halves read "Map"; with true, as further down, the right half gives the
        // label of the whole spread, "Map-DT".
        EXPECT_EQ(Guide().GetPageLabelText(i, false), labels[static_cast<std::size_t>(i)]);
    }
    EXPECT_FALSE(Guide().IsRightPage(kMapLeft));
    EXPECT_TRUE(Guide().IsRightPage(kMapRight));
    EXPECT_TRUE(Guide().IsDoubleTruck(kMapLeft));
    EXPECT_EQ(Guide().GetPageLabelText(kMapRight, true), "Map-DT");

    // '*' pairs only pages marked by the notes "LEFT" and "RIGHT"; ')' any facing pages of one
    // size, so the map pairs in both and the last page, a left page, in neither.
    std::shared_ptr<Kv::Document> document = Section(0).GetDocument(false);
    // Parks tells the modes apart: it has no LEFT or RIGHT note, so it is single under '*' and
    // paired under ')'.
    for (const auto& [mode, pairedParks] : {std::pair{'*', false}, std::pair{')', true}}) {
        SCOPED_TRACE(std::string(1, mode));
        ASSERT_TRUE(Guide().SetDoubleTruckMode(mode));
        // Asking for either half must give the same spread, which goes by the index of its left
        // page: 4 for both 4 and 5.
        for (std::int32_t half : {kMapLeft, kMapRight}) {
            Kv::Page* page = document->GetPage(half);
            ASSERT_TRUE(page->IsDoubleTruck());
            auto& spread = dynamic_cast<PdfDoubleTruck&>(*page);
            EXPECT_EQ(spread.GetPageIndex(), kMapLeft);
            // Two pages 612 wide side by side make 1224; the height stays 792.
            EXPECT_EQ(spread.GetMediaBox(), (v5r::Rect{0, 0, 1224, 792}));
            EXPECT_EQ(Guide().GetPageLabelText(spread.GetPageIndex(), true), "Map-DT");
            // The spread answers for the notes of both halves, although each note lies on one of
            // them.
            EXPECT_TRUE(spread.HasNoteByAuthor("LEFT"));
            EXPECT_TRUE(spread.HasNoteByAuthor("RIGHT"));
        }
        EXPECT_EQ(document->GetPage(kParks)->IsDoubleTruck(), pairedParks);
        EXPECT_FALSE(document->GetPage(kEvents)->IsDoubleTruck());
    }

    // A link to the right half of the map leads to the spread, its rectangle moved right by
    // the width of the left page.
    ASSERT_TRUE(Guide().SetDoubleTruckMode('*'));
    // Copied by value, so the link does not depend on the contents page staying loaded while the
    // destination is read.
    PdfLink oldTown = *Guide().GetPage(0)->GetLink(4);
    PdfPage* page = nullptr;
    v5r::Rect destination;
    ASSERT_TRUE(Guide().GetLinkDestination(oldTown, page, destination));
    EXPECT_TRUE(page->IsDoubleTruck());
    EXPECT_EQ(page->GetPageIndex(), kMapLeft);
    // The link's own rectangle starts at 100; adding the left page's width of 612 gives 712. Top,
    // width and height do not change.
    EXPECT_EQ(destination, (v5r::Rect{712, 500, 300, 200}));
}

// The queries are typed in lower or mixed case while the transit entries are stored in upper case,
// and each must still count as an exact match with a single hit. Pages count from 0 within the
// section's own PDF, so the ferry terminal is on the second page of transit.pdf.
TEST_F(SampleGuide, TheMapIndexesFindPlacesAndStops) {
    const struct {
        std::size_t section;
        std::size_t index;
        const char* query;
        std::vector<std::string> texts;
        std::int32_t page;
    } cases[] = {
        {2, 1, "old town", {"Old Town"}, kMapRight},
        {2, 1, "Central Library", {"Central Library"}, kSchools},
        {1, 0, "ferry terminal", {"FERRY TERMINAL||21"}, 1},
        {1, 0, "central bus station", {"CENTRAL BUS STATION||10"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto& index = dynamic_cast<Kv::IndexKVMapFile&>(*Section(c.section).GetIndex(c.index));
        bool exact = false;
        const std::vector<Kv::IndexHit> hits = index.Search(c.query, &exact, nullptr);
        std::vector<std::string> texts;
        for (const Kv::IndexHit& hit : hits) texts.push_back(index.GetHitText(hit));
        EXPECT_EQ(texts, c.texts);
        EXPECT_TRUE(exact);
        // Stops the test before the first hit is read from an empty list.
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(index.GetHitTarget(hits[0]).GetPageIndex(), c.page);
    }
}

// The guide served by nginx: the book file and its PDFs read through the download cache.
class ServedSampleGuide : public ::testing::Test {
protected:
    // Puts the whole sample folder on the server before the test body runs. generic_string gives
    // forward slashes on each platform, so guide/guide.pdf is served as COM26/guide/guide.pdf.
    ServedSampleGuide() {
        for (const auto& entry : fs::recursive_directory_iterator(kGuide)) {
            if (!entry.is_regular_file()) continue;
            server_.Put("COM26/" + fs::relative(entry.path(), kGuide).generic_string(),
                        ScratchDir::Read(entry.path()));
        }
    }

    // Declared before the server, so it is set up first and taken down last. The books are locals
    // of the test and are gone before either.
    varolis::testing::InstalledDownloadCache cache_;
    NginxServer server_;
};

// Reads the book once from disk and once by URL and expects equal results, so the local reading
// serves as the reference.
TEST_F(ServedSampleGuide, GivesTheSameOutlineAndSpread) {
    Kv::Book local(kTitle, kGuide.string(), false);
    Kv::Book served(kTitle, server_.Url("COM26"), false);
    ASSERT_EQ(served.GetSectionCount(), 4u);
    auto& section = dynamic_cast<Kv::SectionPDF&>(*served.GetSection(0));
    // The book file writes the name with a backslash; in the address it has to become a slash.
    EXPECT_EQ(section.GetPdfPath(), server_.Url("COM26") + "/guide/guide.pdf");
    // One string per entry, title and page index together, so that two books can be compared with
    // a single check.
    const auto listed = [](Kv::Book& book) {
        auto& section = dynamic_cast<Kv::SectionPDF&>(*book.GetSection(0));
        auto& index = dynamic_cast<Kv::IndexAdobeOutline&>(*section.GetIndex(0));
        std::vector<std::string> entries;
        for (Kv::IndexHit hit = index.FirstEntry(); !index.IsAtEnd(); hit = index.NextEntry())
            entries.push_back(index.GetHitText(hit) + " " +
                              std::to_string(index.GetHitTarget(hit).GetPageIndex()));
        return entries;
    };
    const std::vector<std::string> entries = listed(served);
    // Checked on its own, because two empty lists would also be equal.
    EXPECT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries, listed(local));
    std::shared_ptr<Kv::Document> document = section.GetDocument(false);
    ASSERT_TRUE(document);
    Kv::Page* map = document->GetPage(kMapRight);
    ASSERT_TRUE(map->IsDoubleTruck());
    // The page asked for was the right half, but the spread reports the left index, and the label
    // is looked up with that.
    EXPECT_EQ(section.GetPdfDocument(false)->GetPageLabelText(map->GetPageIndex(), true), "Map-DT");
    // Shows that the reading really left files in the download cache.
    EXPECT_FALSE(fs::is_empty(cache_.Dir() / "cache"));
}

}  // namespace
