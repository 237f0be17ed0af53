/*
 * Checks an outline index over PDFs that Ghostscript makes during the test. Each test turns
 * pdfmark lines into a PDF, wraps it in a section and puts an index over that section, whose list
 * is then read entry by entry. What the index lists is compared with fixed titles, with qpdf's
 * reading of the same file, or with the outline items of the section's open document. The editing
 * tests make their changes through the index and then look at both sides, since list and document
 * must stay in step.
 */
#include "indexes/IndexAdobeOutline.h"

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfOutlineItem.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// Ghostscript writes a PDF of numbered pages from pdfmark lines (outline items, articles).
std::string MakePdf(const ScratchDir& dir, const std::string& name, int pages,
                    const std::vector<std::string>& marks) {
    std::ostringstream ps;
    // The marks can stand ahead of the pages because each names its own page with /Page. The name
    // must differ between PDFs of one folder, or the later one overwrites the earlier.
    for (const std::string& mark : marks) ps << mark << "\n";
    // The loop leaves the page number on the stack until cvs turns it into text. The
    // three-character string holds numbers up to 999.
    ps << "/Helvetica findfont 12 scalefont setfont\n"
       << "1 1 " << pages << " { 72 700 moveto (Page ) show 3 string cvs show showpage } for\n";
    const auto source = dir.Write(name + ".ps", ps.str());
    const auto pdf = dir / (name + ".pdf");
    RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=" + ShellQuote(pdf.string()) +
            " " + ShellQuote(source.string()));
    return pdf.string();
}

// The outline as qpdf reads it: each title indented six blanks a level, in reading order.
std::vector<std::string> QpdfOutline(const std::string& pdf) {
    std::istringstream json(RunTool("qpdf --json --json-key=outlines " + ShellQuote(pdf)));
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(json, tree);
    std::vector<std::string> titles;
    // A std::function, captured by reference, lets the lambda call itself. JSON arrays arrive as
    // children with empty keys, so the key goes unused.
    std::function<void(const boost::property_tree::ptree&, std::size_t)> walk =
        [&](const boost::property_tree::ptree& items, std::size_t depth) {
            for (const auto& [key, item] : items) {
                // Adding the title before walking its kids gives reading order: A at depth 0 gets
                // no blanks, A1 at depth 1 gets six.
                titles.push_back(std::string(6 * depth, ' ') + item.get<std::string>("title"));
                // get_child throws if "kids" is absent; an empty list ends the descent.
                walk(item.get_child("kids"), depth + 1);
            }
        };
    walk(tree.get_child("outlines"), 0);
    return titles;
}

std::vector<std::string> Listed(Kv::IndexAdobeOutline& index) {
    std::vector<std::string> titles;
    // The index keeps the position itself, so IsAtEnd must be asked after each move and before the
    // hit is used. On an empty list FirstEntry still returns a hit, but the body never runs.
    for (Kv::IndexHit hit = index.FirstEntry(); !index.IsAtEnd(); hit = index.NextEntry())
        titles.push_back(index.GetHitText(hit));
    return titles;
}

// The first-level outline items of the section's document, as it holds them now.
std::vector<std::string> FirstLevelTitles(Kv::SectionPDF& section) {
    std::vector<std::string> titles;
    PdfOutlineItem* root = section.GetPdfDocument(false)->GetOutlineRoot();
    if (!root) return titles;
    // Follows siblings only and never enters children, so kNested gives A and b. The walk stops at
    // the item that says it is last, without asking for its successor.
    for (PdfOutlineItem item = root->GetFirstOrLast(true); item.IsValid(); item = item.GetNext()) {
        titles.push_back(item.GetTitle());
        if (item.IsLast()) break;
    }
    return titles;
}

// /Count 2 makes the next two marks children of A, so b is back on the first level. Pages count
// from 1 here and reach 5, so the PDF needs at least five pages.
const std::vector<std::string> kNested = {
    "[/Title (A) /Count 2 /Page 1 /View [/XYZ 100 700 null] /OUT pdfmark",
    "[/Title (A1) /Page 2 /View [/XYZ 50 600 null] /OUT pdfmark",
    "[/Title (A2) /Page 3 /View [/XYZ 50 500 null] /OUT pdfmark",
    "[/Title (b) /Page 5 /View [/XYZ 10 300 null] /OUT pdfmark",
};

class IndexAdobeOutlineTest : public ::testing::Test {
protected:
    IndexAdobeOutlineTest() : book_("Test Book", dir_.path().string(), true) {}

    Kv::SectionPDF& Section(const std::string& pdf) {
        // The sections are held by pointer so that a reference returned earlier stays valid when
        // the vector grows.
        sections_.push_back(std::make_unique<Kv::SectionPDF>(
            "Tear Pages", 9, &book_, pdf, std::filesystem::path(pdf).filename().string(), 0,
            false));
        return *sections_.back();
    }
    std::unique_ptr<Kv::IndexAdobeOutline> Outline(Kv::SectionPDF& section, std::int32_t role) {
        return std::make_unique<Kv::IndexAdobeOutline>("Table of Contents", role, 9, "enu",
                                                       &section);
    }

    // The order matters: book_ is built from the path of dir_, and the sections hold the book's
    // address. Destruction runs backwards, so sections go first, then the book, then the folder.
    ScratchDir dir_;
    Kv::Book book_;
    std::vector<std::unique_ptr<Kv::SectionPDF>> sections_;
};

TEST_F(IndexAdobeOutlineTest, ListsTheOutlineAsQpdfReadsIt) {
    const std::string pdf = MakePdf(dir_, "nested", 5, kNested);
    auto index = Outline(Section(pdf), 3);
    const std::vector<std::string> listed = Listed(*index);
    EXPECT_EQ(listed, QpdfOutline(pdf));
    // The fixed list keeps the comparison with qpdf from passing on two equally wrong or empty
    // lists.
    EXPECT_EQ(listed, (std::vector<std::string>{"A", "      A1", "      A2", "b"}));
    for (std::size_t i = 0; i < index->GetEntries().size(); ++i)
        EXPECT_EQ(index->GetEntries()[i].number, static_cast<std::int32_t>(i));
    // The title is a lower-case b; the key is its upper-case form.
    EXPECT_EQ(index->GetEntries()[3].key, "B");

    // Mark A has /Page 1 and /XYZ 100 700: page index 1 - 1 = 0, x unchanged, y 700 - 4 = 696.
    const Kv::PageLocation first = index->GetHitTarget(Kv::IndexHit(0));
    EXPECT_EQ(first.GetPageIndex(), 0);
    EXPECT_EQ(first.GetX(), 100);
    EXPECT_EQ(first.GetY(), 696);
    EXPECT_EQ(index->GetHitTarget(Kv::IndexHit(3)).GetPageIndex(), 4);

    std::string query = "A";
    // Even the exact title of an entry finds nothing: this index lists but does not search.
    EXPECT_TRUE(index->Search(query, nullptr, nullptr).empty());
    EXPECT_THROW(index->GetHitText(Kv::IndexHit(4)), std::out_of_range);
    index->Unload();
    EXPECT_FALSE(index->IsLoaded());
    // Entry 0 was valid before Unload. Asking for a target does not load the list again, whereas
    // walking it from FirstEntry does.
    EXPECT_THROW(index->GetHitTarget(Kv::IndexHit(0)), std::out_of_range);
}

TEST_F(IndexAdobeOutlineTest, WithoutOutlineListsArticleThreads) {
    const std::string pdf = MakePdf(
        dir_, "threads", 3,
        {"[/Title (*SKIP) /Rect [0 0 100 100] /Page 1 /ARTICLE pdfmark",
         "[/Title (PLUMBING) /Rect [100 200 300 400] /Page 2 /ARTICLE pdfmark"});
    auto index = Outline(Section(pdf), 3);
    // The thread titled *SKIP is left out, so PLUMBING becomes entry 0.
    EXPECT_EQ(Listed(*index), (std::vector<std::string>{"PLUMBING"}));
    const Kv::PageLocation target = index->GetHitTarget(Kv::IndexHit(0));
    EXPECT_EQ(target.GetPageIndex(), 1);
    // The thread's destination is the bead's middle 4 below its top; the target again lies
    // 4 below that point.
    EXPECT_EQ(target.GetX(), 200);
    // For /Rect [100 200 300 400] that is x (100 + 300) / 2 = 200 and y 400 - 4 - 4 = 392.
    EXPECT_EQ(target.GetY(), 392);

    auto empty = Outline(Section(MakePdf(dir_, "plain", 1, {})), 3);
    // With neither outline nor threads both moves return entry 0, so the number alone cannot tell
    // an empty list from a first entry; IsAtEnd can.
    EXPECT_EQ(empty->FirstEntry().GetEntry(), 0);
    EXPECT_TRUE(empty->IsAtEnd());
    EXPECT_EQ(empty->NextEntry().GetEntry(), 0);
}

TEST_F(IndexAdobeOutlineTest, TearPageEditsChangeOutlineAndList) {
    std::vector<std::string> marks;
    for (int i = 0; i < 5; ++i)
        marks.push_back("[/Title (E" + std::to_string(i) + ") /Page " + std::to_string(i + 1) +
                        " /OUT pdfmark");
    Kv::SectionPDF& section = Section(MakePdf(dir_, "flat", 6, marks));
    auto index = Outline(section, Kv::IndexAdobeOutline::kEditableRole);

    index->InsertEntryAfter(2, "NEW");
    EXPECT_EQ(Listed(*index), (std::vector<std::string>{"E0", "E1", "E2", "NEW", "E3", "E4"}));
    EXPECT_EQ(FirstLevelTitles(section), Listed(*index));
    EXPECT_EQ(index->GetEntries()[3].number, 3);
    // E2 is on page index 2; the entry put after it leads to page index 3.
    EXPECT_EQ(index->GetHitTarget(Kv::IndexHit(3)).GetPageIndex(), 3);

    index->InsertEntryBefore(0, "FRONT");
    EXPECT_EQ(index->GetHitTarget(Kv::IndexHit(0)).GetPageIndex(), 0);
    // After FRONT the list is FRONT, E0, E1, E2, NEW, E3, E4. Deleting 2 therefore removes E1, and
    // renaming 1 changes E0.
    index->DeleteEntry(2);
    index->RenameEntry(1, "Zero");
    const std::vector<std::string> expected = {"FRONT", "Zero", "E2", "NEW", "E3", "E4"};
    EXPECT_EQ(Listed(*index), expected);
    EXPECT_EQ(FirstLevelTitles(section), expected);
    EXPECT_EQ(index->GetEntries()[1].key, "ZERO");

    // Read again from the edited document, the list is the same.
    index->Unload();
    EXPECT_EQ(Listed(*index), expected);
}

// An edit the outline cannot take (the position names no first-level item) leaves the list
// as it is, so list and document agree; an outline of another role takes no edits.
TEST_F(IndexAdobeOutlineTest, ListChangesOnlyWithTheOutline) {
    Kv::SectionPDF& section = Section(MakePdf(dir_, "nested", 5, kNested));
    auto index = Outline(section, Kv::IndexAdobeOutline::kEditableRole);
    const std::vector<std::string> before = {"A", "      A1", "      A2", "b"};
    // The first level has only positions 0 (A) and 1 (b). Rows 2 and 3 exist in the list, as A2
    // and b, yet name no first-level item.
    index->DeleteEntry(3);
    index->InsertEntryAfter(3, "LATE");
    index->InsertEntryBefore(2, "EARLY");
    index->RenameEntry(2, "RENAMED");
    EXPECT_EQ(Listed(*index), before);
    EXPECT_EQ(FirstLevelTitles(section), (std::vector<std::string>{"A", "b"}));

    // Position 0 names A, which an editable outline could change, so here the role alone stops the
    // edits.
    auto other = Outline(Section(MakePdf(dir_, "other", 5, kNested)), 3);
    other->DeleteEntry(0);
    other->RenameEntry(0, "X");
    other->InsertEntryAfter(0, "Y");
    EXPECT_EQ(Listed(*other), before);
}

}  // namespace
