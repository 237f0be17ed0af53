/*
 * Checks the index of article threads in a PDF against real documents. Ghostscript makes a PDF
 * from a list of threads, and qpdf reads the same file independently to give the expected titles,
 * pages and points. The index is then browsed, searched and exported over a section holding that
 * file. The fixture owns the folder, the book and the sections, while an index merely points at
 * its section. The last tests cover placing a hit on a page and a page that cannot be read.
 */
#include "indexes/IndexAdobeArticle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "pdf/devices/PdfDevice_Interactive.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using boost::property_tree::ptree;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// An article thread for ghostscript's pdfmark: its title, its one bead's page (1-based) and
// rectangle corners.
struct Thread {
    // Goes between parentheses into PostScript source without escaping, so parentheses in a title
    // must be balanced.
    std::string title;
    int page;
    int llx, lly, urx, ury;
};

// A PDF of numbered pages with a word at the top-left of every bead.
std::string MakePdf(const ScratchDir& dir, const std::string& name, int pages,
                    const std::vector<Thread>& threads) {
    // Builds PostScript in memory, thread marks first and pages after, and has Ghostscript turn it
    // into a PDF. The marks name their page by number, so they can stand ahead of it.
    std::ostringstream ps;
    for (const Thread& t : threads) {
        ps << "[/Title (" << t.title << ") /Rect [" << t.llx << ' ' << t.lly << ' ' << t.urx << ' '
           << t.ury << "] /Page " << t.page << " /ARTICLE pdfmark\n";
    }
    ps << "/Helvetica findfont 12 scalefont setfont\n";
    for (int page = 1; page <= pages; ++page) {
        for (const Thread& t : threads) {
            if (t.page != page) continue;
            // Starts 20 points left of the bead's middle and 10 below its top: for PLUMBING, 100
            // to 300 wide with its top at 400, that is 180, 390.
            ps << (t.llx + t.urx) / 2 - 20 << ' ' << t.ury - 10 << " moveto (HEADING) show\n";
        }
        ps << "72 20 moveto (Page " << page << ") show showpage\n";
    }
    const auto source = dir.Write(name + ".ps", ps.str());
    const auto pdf = dir / (name + ".pdf");
    RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=" + ShellQuote(pdf.string()) +
            " " + ShellQuote(source.string()));
    return pdf.string();
}

// A thread as qpdf reads it: its title, its first bead's page index and the point a hit on
// it leads to.
struct QpdfThread {
    std::string title;
    std::int32_t page;
    double x, y;
    // Titles alone decide the order, so a list with equal titles would have no fixed order among
    // them.
    bool operator<(const QpdfThread& other) const { return title < other.title; }
};

std::vector<double> Numbers(const ptree& array) {
    std::vector<double> numbers;
    for (const auto& [key, value] : array) numbers.push_back(value.get_value<double>());
    return numbers;
}

// The listed threads (titles without a leading '*', or with "** GUIDE") in title order.
std::vector<QpdfThread> QpdfThreads(const std::string& pdf) {
    std::istringstream json(RunTool("qpdf --json=1 --json-key=objects " + ShellQuote(pdf)));
    ptree tree;
    boost::property_tree::read_json(json, tree);
    const ptree& objects = tree.get_child("objects");
    const auto object = [&objects](const std::string& ref) -> const ptree& {
        // Takes the whole reference as one key; the zero separator keeps the path from being
        // split.
        return objects.get_child(ptree::path_type(ref, '\0'));
    };
    const ptree& root = object(objects.get_child("trailer").get<std::string>("/Root"));
    std::vector<std::string> pages;
    // Reads one level of the page tree, which holds while the kids of the root are the pages
    // themselves. A page's position in this list is its index, counted from 0.
    for (const auto& [key, kid] : object(root.get<std::string>("/Pages")).get_child("/Kids"))
        pages.push_back(kid.get_value<std::string>());
    std::vector<QpdfThread> threads;
    for (const auto& [key, ref] : object(root.get<std::string>("/Threads"))) {
        const ptree& thread = object(ref.get_value<std::string>());
        const std::string title = thread.get_child("/I").get<std::string>("/Title");
        // Of the starred titles, *NOTE and ** DISPLAY AD ** are dropped and ** GUIDE TO SERVICES
        // stays.
        if (title.starts_with('*') && title.find("** GUIDE") == std::string::npos) continue;
        const ptree& bead = object(thread.get<std::string>("/F"));
        const std::vector<double> r = Numbers(bead.get_child("/R"));
        // A page that is not in the list would give the number of pages as index, one past the
        // last, and so fail the comparison.
        const auto page = std::find(pages.begin(), pages.end(), bead.get<std::string>("/P"));
        // The point is the middle of the bead across and 4 below its top: corners 100, 200, 300,
        // 400 give 200, 396.
        threads.push_back(
            {title, static_cast<std::int32_t>(page - pages.begin()), (r[0] + r[2]) / 2, r[3] - 4});
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

// Out of title order on purpose of the sorting checks, with two titles that are not listed, so
// five of the seven remain. Pages count from 1 here and from 0 in the index.
const std::vector<Thread> kHeadings = {
    {"PLUMBING", 2, 100, 200, 300, 400},
    {"*NOTE", 1, 0, 0, 100, 100},
    {"ELECTRICIANS", 1, 50, 500, 250, 700},
    {"** GUIDE TO SERVICES", 3, 72, 600, 372, 700},
    {"** DISPLAY AD **", 3, 300, 100, 500, 300},
    {"BAKERS", 1, 300, 300, 500, 400},
    {"ELECTRICAL SUPPLIES", 3, 100, 100, 200, 200},
};

class IndexAdobeArticleTest : public ::testing::Test {
protected:
    IndexAdobeArticleTest() : book_("Test Book", dir_.path().string(), true) {}

    // Returns a reference that stays valid when more sections are added, because the vector holds
    // pointers and not the sections themselves.
    Kv::SectionPDF& Section(const std::string& pdf) {
        sections_.push_back(std::make_unique<Kv::SectionPDF>(
            "Business Heading", 4, &book_, pdf, fs::path(pdf).filename().string(), 0, false));
        return *sections_.back();
    }
    std::unique_ptr<Kv::IndexAdobeArticle> Articles(Kv::SectionPDF& section) {
        // Role 2 and section type 4 are the values the tests below rely on; the role appears again
        // in the export's file name. The index keeps a plain pointer, so the section must outlive
        // it.
        return std::make_unique<Kv::IndexAdobeArticle>("Business Heading", 2, 4, "enu", &section);
    }
    std::vector<std::string> Texts(Kv::IndexAdobeArticle& index,
                                   const std::vector<Kv::IndexHit>& hits) {
        std::vector<std::string> texts;
        for (const Kv::IndexHit& hit : hits) texts.push_back(index.GetHitText(hit));
        return texts;
    }

    // Members are destroyed from the last to the first: the sections go before the book they point
    // to, and the folder with their files goes last.
    ScratchDir dir_;
    Kv::Book book_;
    std::vector<std::unique_ptr<Kv::SectionPDF>> sections_;
};

TEST_F(IndexAdobeArticleTest, BrowsesTheThreadsAsQpdfReadsThem) {
    const std::string pdf = MakePdf(dir_, "headings", 3, kHeadings);
    auto index = Articles(Section(pdf));
    const std::vector<QpdfThread> expected = QpdfThreads(pdf);
    ASSERT_EQ(expected.size(), 5u);
    std::vector<QpdfThread> listed;
    // IsAtEnd is asked after each step, since a step past the last entry still returns a hit.
    for (Kv::IndexHit hit = index->FirstEntry(); !index->IsAtEnd(); hit = index->NextEntry()) {
        const Kv::PageLocation target = index->GetHitTarget(hit);
        listed.push_back(
            {index->GetHitText(hit), target.GetPageIndex(), target.GetX(), target.GetY()});
    }
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].title, expected[i].title);
        EXPECT_EQ(listed[i].page, expected[i].page) << expected[i].title;
        EXPECT_EQ(listed[i].x, expected[i].x) << expected[i].title;
        EXPECT_EQ(listed[i].y, expected[i].y) << expected[i].title;
        // Entries are numbered by title order, not by their order in the PDF.
        EXPECT_EQ(index->GetEntries()[i].number, static_cast<std::int32_t>(i));
    }
    // Stepping on after the end gives entry 0, which looks like the first heading; IsAtEnd is what
    // tells them apart.
    EXPECT_EQ(index->NextEntry().GetEntry(), 0);
    EXPECT_TRUE(index->IsAtEnd());
    // The five entries are 0 to 4, so 5 is the first number outside.
    EXPECT_THROW(index->GetHitText(Kv::IndexHit(5)), std::out_of_range);
    index->Unload();
    EXPECT_FALSE(index->IsLoaded());
    // Asking for a target does not load the entries again, so after Unload even entry 0 is out of
    // range.
    EXPECT_THROW(index->GetHitTarget(Kv::IndexHit(0)), std::out_of_range);
}

// A query that matches no heading loses characters from its end until one does, and exact is then
// false. ELECTRONICS gets down to ELECTR, which finds two headings. ZOO finds nothing even as Z
// and stays empty instead of ending as the empty query, which lists everything.
TEST_F(IndexAdobeArticleTest, SearchesByPrefixAndShortensAQueryThatFindsNothing) {
    auto index = Articles(Section(MakePdf(dir_, "headings", 3, kHeadings)));
    const struct {
        std::string query;
        std::string normalised;
        std::vector<std::string> texts;
        bool exact;
    } cases[] = {
        {"plu", "PLU", {"PLUMBING"}, true},
        {"electric", "ELECTRIC", {"ELECTRICAL SUPPLIES", "ELECTRICIANS"}, true},
        {"ELECTRICIANS LICENSED", "ELECTRICIANS LICENSED", {"ELECTRICIANS"}, false},
        {"ELECTRONICS", "ELECTRONICS", {"ELECTRICAL SUPPLIES", "ELECTRICIANS"}, false},
        {"",
         "",
         {"** GUIDE TO SERVICES", "BAKERS", "ELECTRICAL SUPPLIES", "ELECTRICIANS", "PLUMBING"},
         true},
        {"ZOO", "ZOO", {}, false},
    };
    for (const auto& c : cases) {
        // FindMatches rewrites its argument in upper case, so the table's text is copied first.
        std::string query = c.query;
        // Both flags start at the opposite of what is expected, so a search that leaves them
        // untouched fails.
        bool exact = !c.exact;
        bool truncated = true;
        EXPECT_EQ(Texts(*index, index->FindMatches(query, &exact, &truncated)), c.texts) << c.query;
        // The caller gets back the full query in upper case, not the shortened one that found the
        // hits.
        EXPECT_EQ(query, c.normalised);
        EXPECT_EQ(exact, c.exact) << c.query;
        EXPECT_FALSE(truncated) << c.query;
    }
    // ELECTRIC has exactly two headings. A full list counts as truncated even when nothing was
    // left out, so the flag means that there may be more.
    index->SetResultLimit(2);
    std::string query = "ELECTRIC";
    bool truncated = false;
    EXPECT_EQ(index->FindMatches(query, nullptr, &truncated).size(), 2u);
    EXPECT_TRUE(truncated) << "exactly the limit reached";
}

// Both flags are written even when there is nothing to search, and a miss is not exact. FirstEntry
// still returns entry 0, so callers have to ask IsAtEnd before using it.
TEST_F(IndexAdobeArticleTest, ADocumentWithoutThreadsIsEmpty) {
    auto index = Articles(Section(MakePdf(dir_, "plain", 1, {})));
    std::string query = "A";
    bool exact = true;
    bool truncated = true;
    EXPECT_TRUE(index->FindMatches(query, &exact, &truncated).empty());
    EXPECT_FALSE(exact);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(index->FirstEntry().GetEntry(), 0);
    EXPECT_TRUE(index->IsAtEnd());
}

TEST_F(IndexAdobeArticleTest, BookFilesMakeTheArticleIndexOfTheirHeadingSections) {
    // Registers the maker for the article kind, so it has to run before Make is asked for such an
    // index.
    Kv::IndexAdobeArticle::Install();
    const auto index = Kv::RecordedIndex::Make({"Headings",
                                                2,
                                                4,
                                                "enu",
                                                Kv::Index::kArticle,
                                                {},
                                                false,
                                                &Section(MakePdf(dir_, "headings", 3, kHeadings))});
    auto* articles = dynamic_cast<Kv::IndexAdobeArticle*>(index.get());
    ASSERT_TRUE(articles);
    std::string query = "BAKERS";
    EXPECT_EQ(Texts(*articles, articles->FindMatches(query, nullptr, nullptr)),
              (std::vector<std::string>{"BAKERS"}));
}

// The export lines split into their ten fields.
std::vector<std::vector<std::string>> ExportLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // A bar at the very end of a line adds no empty field, so a line whose tenth field is
        // empty comes out with nine and fails the count.
        for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

TEST_F(IndexAdobeArticleTest, ExportWritesALineForEveryHeading) {
    Kv::SectionPDF& section = Section(MakePdf(dir_, "headings", 3, kHeadings));
    auto index = Articles(section);
    // The folder is handed over with its trailing slash, and the file is looked for under that
    // same text followed by the name.
    const std::string folder = (dir_ / "out").string() + "/";
    fs::create_directories(folder);
    auto progress = std::make_shared<v5r::TaskProgress>();
    index->ExportToText(folder, "Harbour", "2026", "s01", 1000, section, true, progress);
    const auto lines = ExportLines(folder + "s01index2.out");
    ASSERT_EQ(lines.size(), 4u) << "the guide heading is left out";
    const std::vector<std::string> titles = {"BAKERS", "ELECTRICAL SUPPLIES", "ELECTRICIANS",
                                             "PLUMBING"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 10u);
        EXPECT_EQ(lines[i][0], "Harbour");
        EXPECT_EQ(lines[i][2], "s01");
        EXPECT_EQ(lines[i][5], titles[i]);
        // The last four fields are checked to be numbers, not for their values.
        for (std::size_t n = 6; n < 10; ++n) EXPECT_NO_THROW(std::stod(lines[i][n]));
    }
    // The guide counts in the total but is not written, so the finished export stands at 4 of 5.
    EXPECT_EQ(progress->GetStatusText(), "4 of 5");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST_F(IndexAdobeArticleTest, ACancelledExportLeavesTheEarlierFile) {
    Kv::SectionPDF& section = Section(MakePdf(dir_, "headings", 3, kHeadings));
    auto index = Articles(section);
    const std::string folder = (dir_ / "out").string() + "/";
    fs::create_directories(folder);
    // Has the name the export would write, so that an export which replaced or emptied its target
    // before stopping would be noticed.
    const fs::path earlier = dir_.Write("out/s01index2.out", "earlier\n");
    auto progress = std::make_shared<v5r::TaskProgress>();
    progress->SetRunning(true);
    // The request is in place before the export starts, so the export has to look for it itself
    // and stop by throwing.
    progress->RequestCancel();
    EXPECT_THROW(index->ExportToText(folder, "a", "b", "s01", 1000, section, true, progress),
                 v5r::AbortException);
    std::ifstream in(earlier);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "earlier");
    // Nothing half written is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Covers three hits in turn: one without rectangles, one with a rectangle on page 1, and one on a
// page the document does not have.
TEST_F(IndexAdobeArticleTest, LocatingAHitWithoutHighlightsRaisesTheSubscriptError) {
    Kv::SectionPDF& section = Section(MakePdf(dir_, "headings", 3, kHeadings));
    PdfDevice_Interactive device;
    // Starts at -1, a page index no page has; LocateHitOnPage sets it to the page it attached to
    // the device.
    std::int32_t attached = -1;
    const Kv::PageLocation bare(1, 200, 396);
    try {
        Kv::Index::LocateHitOnPage(device, section, bare, 1000, attached, false);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& error) {
        // The exact text is part of the check, not just the type of the exception.
        EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
    const Kv::PageLocation highlighted(1, 200, 396, std::vector<v5r::Rect>{{100, 200, 50, 20}});
    const Kv::Index::HitPlace place =
        Kv::Index::LocateHitOnPage(device, section, highlighted, 1190, attached, false);
    EXPECT_EQ(attached, 1);
    EXPECT_GT(place.rectangle.width, 0);
    // The location carries one empty rectangle to get past the subscript error above, so what is
    // raised here comes from page index 7 in a document of three pages.
    EXPECT_THROW(Kv::Index::LocateHitOnPage(device, section,
                                            Kv::PageLocation(7, 0, 0, std::vector<v5r::Rect>(1)),
                                            1000, attached, false),
                 V5R_EXCEPTION);
    // Lets go of the attached page while the section is still there; the section belongs to the
    // fixture and outlives the device.
    device.AttachPage(nullptr);
}

// A hit whose bead lies on a page whose object is damaged is told naming the file, in the
// words the view uses for a page it cannot read; the other hits still lead to their pages.
TEST_F(IndexAdobeArticleTest, AHitOnADamagedPageIsToldNamingTheFile) {
    const std::string pdf = MakePdf(dir_, "headings", 3, kHeadings);
    std::istringstream json(RunTool("qpdf --json=1 --json-key=pages " + ShellQuote(pdf)));
    ptree pages;
    boost::property_tree::read_json(json, pages);
    // The last page: the beads of the pages before it are found without reading it.
    const std::string object = pages.get_child("pages").back().second.get<std::string>("object");
    // The search text below is cut from this reference, which works for an ending of generation 0
    // and R.
    ASSERT_EQ(object.substr(object.size() - 4), " 0 R");
    std::string text = ScratchDir::Read(pdf);
    // A reference 12 0 R becomes the object head 12 0 obj. The line feed in front keeps object 2
    // from matching inside 12.
    const std::string head = "\n" + object.substr(0, object.size() - 2) + " obj\n<<";
    const std::size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << head;
    // Two characters replace two, so the length of the file and the offsets in its cross-reference
    // table stay right and just this object is unreadable.
    text.replace(at + head.size() - 2, 2, "xx");
    std::ofstream(pdf, std::ios::binary | std::ios::trunc) << text;

    auto index = Articles(Section(pdf));
    std::vector<std::string> told;
    std::vector<std::int32_t> reached;
    // Titles can still be browsed, as the damage shows when a target is asked for. Catching inside
    // the loop also checks that a failed hit does not stop the walk.
    for (Kv::IndexHit hit = index->FirstEntry(); !index->IsAtEnd(); hit = index->NextEntry()) {
        try {
            reached.push_back(index->GetHitTarget(hit).GetPageIndex());
        } catch (const V5R_EXCEPTION& error) {
            told.push_back(error.what());
        }
    }
    // The guide and the electrical supplies lie on the last page.
    const std::string unreadable =
        "Unable to access data at:\n\n" + pdf + "\n\nThe file is damaged.";
    EXPECT_EQ(told, (std::vector<std::string>{unreadable, unreadable}));
    // Hits come in title order, so the page indexes are sorted first: BAKERS and ELECTRICIANS give
    // 0 and PLUMBING gives 1.
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, (std::vector<std::int32_t>{0, 0, 1}));
}

}  // namespace
