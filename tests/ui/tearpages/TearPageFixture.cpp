/*
 * Builds the scratch data for the tear-page tests and turns saved catalogues into text. The
 * fixture writes a PDF with a page for each word and wraps it in a source section, whose pages the
 * tests append to brochures. Rereading opens a fresh archive on the catalogue file and outlines it
 * in the same form as a catalogue in memory. A separate loop alters and saves a catalogue until
 * its process is killed or a save fails.
 */
#include "tests/ui/tearpages/TearPageFixture.h"

#include <filesystem>
#include <fstream>

#include "platform/shell/UserFolders.h"
#include "support/core/Paths.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/StartedApplication.h"

namespace varolis::testing {

namespace fs = std::filesystem;

int ChangeTearPagesUntilKilled(const fs::path& folder) {
    StartedApplication started;
    started.SetUp();
    const fs::path catalogueFile = v5r::ResolvePathNoCase((folder / "_bksinst.kva").string());
    for (bool first = true;; first = false) {
        // Each round opens the file anew, so what was last saved decides whether B is added or
        // removed.
        Kv::Archive catalogue(catalogueFile.string(), false);
        Tabs::TearPages::TearPageModel model(catalogue, v5r::Version(), folder.string());
        const int b = model.FindPresentation("B");
        if (b >= 0) {
            model.Remove({0, b, -1, -1});
        } else {
            // The catalogue must already hold a presentation whose first brochure has a page,
            // since the copy is taken from there.
            Kv::SectionPDF* source = model.Brochure(0, 0);
            Kv::Book& added = model.AddPresentation("B");
            Tabs::TearPages::TearPageModel::AddBrochure(added, "b").AppendPage(
                Tabs::TearPages::TearPageModel::PageOf(*source, 0), "zero");
        }
        if (!model.Save()) return 1;
        // The temporary stream is closed at the end of the statement, so the marker appears only
        // after one complete save.
        if (first) std::ofstream(folder.parent_path() / "child-ran") << "ran";
    }
}

std::string Outline(Kv::Archive& catalogue) {
    std::string text;
    Tabs::TearPages::TearPageModel model(catalogue, v5r::Version(), "");
    for (std::size_t p = 0; p < catalogue.GetBookCount(); ++p) {
        Kv::Book& book = *catalogue.GetBook(p);
        text += book.GetTitle() + "{";
        for (int b = 0; b < Tabs::TearPages::TearPageModel::BrochureCount(book); ++b) {
            Kv::SectionPDF* brochure = Tabs::TearPages::TearPageModel::BrochureOf(book, b);
            if (!brochure) continue;
            text += brochure->GetName() + "[";
            const std::vector<std::string> names =
                Tabs::TearPages::TearPageModel::PageNames(*brochure);
            for (std::size_t i = 0; i < names.size(); ++i) text += (i ? "," : "") + names[i];
            text += "]";
        }
        text += "}";
    }
    return text;
}

// dir_ is declared ahead of the private members, so it exists before folder_ and book_ are built
// from it. source_ is declared last, so it is destroyed before the book_ it was given.
TearPageFixture::TearPageFixture(Kept kept)
    : kept_(kept),
      folder_(kept == Kept::kPrivately ? dir_ / "My TearPages"
                                       : platform::shell::DocumentsFolder() / "My TearPages"),
      book_("Source Book", (dir_ / "B1").string(), true) {
    if (kept_ == Kept::kWhereTheProgramLooks) fs::remove_all(folder_);
    fs::create_directories(dir_ / "B1");
    dir_.Write("B1/s01.pdf", PagesDrawing(words));
    source_ = std::make_unique<Kv::SectionPDF>(
        "White", 4, &book_, (dir_ / "B1" / "s01.pdf").string(), "s01.pdf", 0, false);
}

TearPageFixture::~TearPageFixture() {
    std::error_code ignored;
    if (kept_ == Kept::kWhereTheProgramLooks) fs::remove_all(folder_, ignored);
}

Kv::Page* TearPageFixture::Source(int index) { return source_->GetDocument(false)->GetPage(index); }

fs::path TearPageFixture::CatalogueFile() const {
    return v5r::ResolvePathNoCase((Folder() / "_bksinst.kva").string());
}

std::string TearPageFixture::Reread() const {
    Kv::Archive again(CatalogueFile().string(), false);
    return Outline(again);
}

}  // namespace varolis::testing
