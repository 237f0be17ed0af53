/*
 * Supplies what a kind of section falls back on when it does not override a method, and the
 * bookkeeping shared by the kinds. Page edits and most exports do nothing or answer false, while
 * the exports of popular headings, section text and web edition throw an error that names the
 * section. The indexes are walked through one cursor stored in the section, which NotifyIndexes
 * uses too, so one walk must not run inside another. Banners are put in order as they arrive, and
 * the section image is built from the extension of its path.
 */
#include "book/sections/Section.h"

#include <algorithm>

#include "book/IsOutOfDate.h"
#include "book/sections/ImageBMP.h"
#include "book/sections/ImageGIF.h"
#include "book/sections/ImagePDF.h"
#include "support/core/Ascii.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

Section::Section(std::string name, std::int32_t sectionType, Book* book)
    : SectionGroup(std::move(name)), sectionType_(sectionType), book_(book) {}

Section::~Section() = default;

// Goes over the list directly, not through the cursor, so a walk in progress keeps its place. The
// indexes stay in the list.
void Section::Unload() {
    for (const std::unique_ptr<Index>& index : indexes_) index->Unload();
}

void Section::AppendPage(Page*, const std::string&) {}
void Section::InsertPageBefore(Page*, std::int32_t, const std::string&) {}
void Section::InsertPageAfter(Page*, std::int32_t, const std::string&) {}
void Section::DeletePage(std::int32_t) {}
void Section::SetPageTitle(std::int32_t, const std::string&) {}

bool Section::Validate(std::vector<std::string>&) { return true; }

void Section::ExportPdf(const std::string&) {}
bool Section::ExportAllPagesJpeg(const std::string&) { return false; }
void Section::ExportArticlePdf(const PdfArticleRef&, const std::string&, bool) {}
bool Section::ExportArticleJpeg(const PdfArticleRef&, const std::string&, const std::string&) {
    return false;
}
void Section::ExportPagePdf(std::int32_t, const std::string&, bool, bool) {}
bool Section::ExportPageJpeg(std::int32_t, const std::string&, const std::string&) { return false; }
void Section::ExportPagesPdf(const std::vector<std::int32_t>&, const std::string&, bool, bool) {}
void Section::ExportPageRangePdf(std::int32_t, std::int32_t, const std::string&, bool) {}
bool Section::ExportPagesJpeg(const std::vector<std::int32_t>&, const std::string&,
                              const std::string&) {
    return false;
}
bool Section::ExportPageRangeJpeg(std::int32_t, std::int32_t, const std::string&,
                                  const std::string&) {
    return false;
}
void Section::ExportCoverImage(const std::string&) {}
// Throws where the exports above return quietly, so a caller cannot take a missing export for a
// finished one.
void Section::ExportPopularHeadings(const std::string&, bool, std::shared_ptr<v5r::TaskProgress>) {
    throw V5R_EXCEPTION("Kv::Section::ExportPopularHeadings - section " + GetName() +
                        " has no popular headings to export");
}
void Section::ExportSectionText(const std::string&, const std::string&, const std::string&, bool,
                                std::int32_t, std::shared_ptr<v5r::TaskProgress>) {
    throw V5R_EXCEPTION("Kv::Section::ExportSectionText - section " + GetName() +
                        " has no section text to export");
}
bool Section::ExportWebEdition(const std::string&, std::int32_t, const ZoomSizeList&, std::int32_t,
                               std::int32_t, std::shared_ptr<v5r::TaskProgress>) {
    throw V5R_EXCEPTION("Kv::Section::ExportWebEdition - section " + GetName() +
                        " has no PDF pages to publish");
}

bool Section::IsExportOutOfDate(const std::string&, bool) { return true; }

void Section::SetOverlayRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    overlay_ = {red, green, blue};
    // The flag is what tells a chosen white from the default white, which has the same three
    // bytes.
    hasOverlay_ = true;
}

void Section::AddIndex(std::unique_ptr<Index> index) { indexes_.push_back(std::move(index)); }

Index* Section::FirstIndex() {
    indexCursor_ = 0;
    indexAtEnd_ = indexes_.empty();
    return indexAtEnd_ ? nullptr : indexes_.front().get();
}

Index* Section::NextIndex() {
    if (indexAtEnd_) return nullptr;
    // The cursor moves before the test: with two indexes it goes from 0 to 1 and answers the
    // second, then to 2 and ends. The size is read anew at each step, so an index added during the
    // walk is still reached.
    if (++indexCursor_ >= indexes_.size()) {
        indexAtEnd_ = true;
        return nullptr;
    }
    return indexes_[indexCursor_].get();
}

// Restarts the shared cursor and leaves it at the end, so a caller's own walk is over afterwards.
// The callback must not call FirstIndex or NextIndex.
void Section::NotifyIndexes(const std::function<void(Index&)>& notify) {
    for (Index* index = FirstIndex(); index; index = NextIndex()) notify(*index);
}

Index* Section::FindIndexByRole(std::int32_t roleId) const {
    for (const std::unique_ptr<Index>& index : indexes_) {
        if (index->GetRoleId() == roleId) return index.get();
    }
    return nullptr;
}

Index* Section::FindIndex(std::int32_t roleId, const std::string& languageCode) const {
    // The wanted code is compared with the title of each index, both in ASCII upper case, so "enu"
    // finds "ENU".
    const std::string wanted = v5r::AsciiUpperCopy(languageCode);
    for (const std::unique_ptr<Index>& index : indexes_) {
        if (index->GetRoleId() == roleId && v5r::AsciiUpperCopy(index->GetTitle()) == wanted) {
            return index.get();
        }
    }
    return nullptr;
}

void Section::AddBanner(Banner banner) {
    // Copied first, because the banner is moved from on the next line.
    const std::string group = banner.GetGroup();
    banners_.push_back(std::move(banner));
    std::stable_sort(banners_.begin(), banners_.end(),
                     [](const Banner& a, const Banner& b) { return a.GetGroup() < b.GetGroup(); });
    // Group names keep the order of their first banner, not sorted order: adding B, A, B gives the
    // groups B, A while the banners stand as A, B, B. A banner without a group is kept but adds no
    // name.
    if (!group.empty() &&
        std::find(bannerGroups_.begin(), bannerGroups_.end(), group) == bannerGroups_.end()) {
        bannerGroups_.push_back(group);
    }
}

void Section::ReadSectionImage(const std::string& path, const std::string& name) {
    // A path without a dot gives an empty extension and so ends in the bitmap branch.
    const std::size_t dot = path.rfind('.');
    const std::string extension =
        dot == std::string::npos ? std::string() : v5r::AsciiUpperCopy(path.substr(dot + 1));
    if (extension == "PDF" || extension == "KVP") {
        sectionImage_ = std::make_shared<ImagePDF>(path, name);
    } else if (extension == "GIF" || extension == "KVG") {
        sectionImage_ = std::make_shared<ImageGIF>(path, name);
    } else {
        sectionImage_ = std::make_shared<ImageBMP>(path, name);
    }
    sectionImageName_ = name;
}

void Section::SetPopularHeading(const std::string& path, const std::string& name) {
    popularHeadingFile_ = path;
    popularHeadingName_ = name;
}

}  // namespace Kv
