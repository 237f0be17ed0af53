// Every page of every corpus file that opens has its links, notes, beads and label read; a
// file may refuse with the program's own exception, never crash, hang or throw anything else.
// What each file gives is kept in a manifest, so one file regressing fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "pdf/content/page/PdfNote.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfLink.h"
#include "pdf/document/PdfPageLabels.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/CorpusManifest.h"
#include "tests/testing/ScratchDir.h"

namespace {

constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;

// Totals for one file over both of its roads. refused maps an exception's text to how often it
// came; the map's fixed order keeps the outcome line the same from run to run.
struct Counts {
    int opened = 0;
    int links = 0;
    int linksToPages = 0;
    int notes = 0;
    int beads = 0;
    std::map<std::string, int> refused;
};

std::string SubtypeOf(PdfDirectObj* annotation) {
    PdfDirectObj* subtype = PdfFetchKey(annotation, "/Subtype", 0);
    return subtype ? subtype->GetText() : std::string();
}

// Counts an annotation once it has been read, so one that throws appears in refused but not in
// links or notes. Other subtypes, and annotations without /Subtype, pass uncounted.
void ReadAnnotation(PdfDirectObj* annotation, Counts& counts) {
    const std::string subtype = SubtypeOf(annotation);
    if (subtype == "/Link") {
        PdfLink link(annotation);
        // The result is not needed; the call makes the link read its action, so a bad one can
        // refuse here.
        link.GetActionType();
        std::int32_t page = 0;
        v5r::Rect rect;
        if (link.GetDestPageIndex(page, rect)) ++counts.linksToPages;
        ++counts.links;
    } else if (subtype == "/Text" || subtype == "/Square") {
        PdfNote note(annotation);
        note.GetSection("** NAME **");
        ++counts.notes;
    }
}

void ReadPage(PdfDocument& document, std::int32_t index, PdfPageLabels& labels, Counts& counts) {
    std::unique_ptr<PdfDirectObj> page = document.GetPageObj(index);
    std::string label;
    EXPECT_TRUE(labels.GetLabel(index, label));
    // A page is found by its own label, or by an earlier page carrying the same label.
    std::int32_t found = -1;
    if (!label.empty()) {
        EXPECT_TRUE(labels.FindPage(label, found)) << label;
        EXPECT_LE(found, index);
    }
    for (const char* key : {"/Annots", "/B"}) {
        PdfDirectObj* list = PdfFetchKey(page.get(), key, kDocumentView);
        // A page without the key, or with something other than an array under it, is passed over
        // and not counted as refused.
        if (!list || list->GetKind() != PdfDirectObj::kArray) continue;
        for (std::size_t i = 0; i < list->GetElementCount(); ++i) {
            try {
                PdfDirectObj* element = PdfFetch(&(*list)[static_cast<int>(i)], kDocumentView);
                if (std::string(key) == "/B") {
                    PdfBead bead(element);
                    bead.IsMarkerThread();
                    ++counts.beads;
                } else {
                    ReadAnnotation(element, counts);
                }
            } catch (const V5R_EXCEPTION& e) {
                ++counts.refused[e.what()];
            }
        }
    }
}

// Refusals have three levels: an element's is caught in ReadPage, a page's here, and one from the
// labels or the article index leaves this function and ends the sweep of the file, second road
// included.
void SweepDocument(PdfDocument& document, Counts& counts) {
    ++counts.opened;
    PdfPageLabels labels(document.GetCatalog());
    PdfArticleIndex articles(document);
    articles.BuildArticleIndex();
    // Bounds the work on a huge file: of 5000 pages, indices 0 to 1999 are read.
    const std::int32_t pages = std::min(document.GetPageCount(), 2000);
    for (std::int32_t i = 0; i < pages; ++i) {
        try {
            ReadPage(document, i, labels, counts);
        } catch (const V5R_EXCEPTION& e) {
            ++counts.refused[e.what()];
        }
    }
}

TEST(PageModelCorpusSweep, EveryPageHasItsLinksNotesBeadsAndLabelRead) {
    const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
    // An empty corpus path has to be tested on its own: folder would then be the relative path
    // pdf, which might exist in the working directory.
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    varolis::testing::CorpusManifest manifest("pdf_page_model.tsv");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // Declared outside the road loop, so a linearised file read on both roads reports read 2
        // and its links, notes and beads twice.
        Counts counts;
        // Linearised files are read on the linear road and again on the plain one.
        for (bool forceNonLinear : {false, true}) {
            PdfDocument document;
            try {
                // A file that is not opened still gets a line, read 0 with zero counts, so a file
                // that stops opening shows up in the manifest.
                if (!document.Init(entry.path().string(), forceNonLinear, 4)) break;
                SweepDocument(document, counts);
                if (!document.IsLinearized()) break;
            } catch (const V5R_EXCEPTION& e) {
                ++counts.refused[e.what()];
                break;
            }
        }
        std::string outcome = "read " + std::to_string(counts.opened) + ", links " +
                              std::to_string(counts.links) + " (to pages " +
                              std::to_string(counts.linksToPages) + "), notes " +
                              std::to_string(counts.notes) + ", beads " + std::to_string(counts.beads);
        for (const auto& [text, n] : counts.refused)
            outcome += "; refused " + std::to_string(n) + ": " + text;
        manifest.Check(entry.path().filename().string(), outcome);
    }
    manifest.CheckAllSeen();
}

// Every page through the page ring with its links, notes and beads, and the page each go-to
// link leads to; the outcome names what was read and what was refused.
std::string FetchPages(PdfDocument& document) {
    int fetched = 0, links = 0, notes = 0, beads = 0;
    std::map<std::string, int> refused;
    const std::int32_t pages = std::min(document.GetPageCount(), 2000);
    for (std::int32_t i = 0; i < pages; ++i) {
        try {
            PdfPage* page = document.GetPage(i);
            EXPECT_EQ(page->GetPageIndex(), i);
            // Counted as soon as GetPage succeeds, so a page whose notes or links refuse later
            // counts as fetched and also adds to refused.
            ++fetched;
            notes += page->CountNotes("");
            beads += page->GetBeadCount();
            page->GetPageKey({0, 0});
            // Holds the page while the destinations of its links are fetched, as those are pages
            // of the same document and the loop still needs this one.
            document.AddRefPage(page);
            for (std::int32_t k = 0; k < page->GetLinkCount(); ++k) {
                // Counted before the destination is looked up, unlike in ReadAnnotation; a link
                // that throws is therefore in the total, and the rest of the page's links are
                // skipped.
                ++links;
                PdfPage* target = nullptr;
                v5r::Rect rect;
                if (document.GetLinkDestination(*page->GetLink(k), target, rect))
                    EXPECT_GE(target->GetPageIndex(), 0);
            }
            document.ReleasePage(page);
        } catch (const V5R_EXCEPTION& e) {
            ++refused[e.what()];
        }
    }
    std::string outcome = "pages " + std::to_string(fetched) + " of " + std::to_string(pages) +
                          ", links " + std::to_string(links) + ", notes " + std::to_string(notes) +
                          ", beads " + std::to_string(beads);
    for (const auto& [text, n] : refused) outcome += "; refused " + std::to_string(n) + ": " + text;
    return outcome;
}

// Linearised files go the linear road twice (background reader, caller's thread) and the
// plain road, each with the same outcome.
TEST(PageModelCorpusSweep, EveryPageComesThroughThePageRingOnEveryRoad) {
    const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    varolis::testing::CorpusManifest manifest("pdf_pages.tsv");
    // The order matters: the first road's outcome goes to the manifest and is the one the others
    // are compared with, and a file that is not linearised stops after it.
    const struct {
        bool forceNonLinear;
        char readCharacter;
    } roads[] = {{false, '2'}, {false, '4'}, {true, '2'}};
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        std::string first;
        for (const auto& road : roads) {
            // A setting of the class, not of one document, so it is made before the document
            // exists and put back to 2 after the loop.
            PdfDocument::SetReadCharacter(road.readCharacter);
            PdfDocument document;
            std::string outcome;
            bool linearized = false;
            try {
                outcome = document.Init(entry.path().string(), road.forceNonLinear, 3)
                              ? FetchPages(document)
                              : "not opened";
                linearized = document.IsLinearized() || document.IsLinearRoad();
            } catch (const V5R_EXCEPTION& e) {
                outcome = std::string("refused: ") + e.what();
            }
            // Outside the try, so readers are waited for after a refusal as well; a count of 0
            // could not be expected before that.
            document.WaitForReaders();
            EXPECT_EQ(document.GetReaderCount(), 0) << name;
            // An empty first marks the first road. This works because an outcome is never empty:
            // it starts with pages, not opened or refused.
            if (first.empty()) {
                first = outcome;
                manifest.Check(name, outcome);
            } else {
                EXPECT_EQ(outcome, first) << name << (road.forceNonLinear ? " plain" : " linear");
            }
            if (!linearized) break;
        }
    }
    PdfDocument::SetReadCharacter('2');
    manifest.CheckAllSeen();
}

}  // namespace
