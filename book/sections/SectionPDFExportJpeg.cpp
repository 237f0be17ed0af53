// Exports of a PDF section to JPEG pictures, one file a page, named by a counter or by the
// headings of the section's naming index, and of the book's cover.
#include <filesystem>
#include <memory>
#include <system_error>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Index.h"
#include "book/sections/PageJpeg.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/SectionPDF.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageExport.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfGlyphCache.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/Ascii.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace fs = std::filesystem;

namespace {

// The index whose entries name the pictures, one entry a page.
constexpr std::int32_t kNamingRole = 5;

// Walks the naming index's entries in step with the pages; empty headings without one.
class HeadingWalk {
public:
    explicit HeadingWalk(Index* index) : index_(index) {
        if (index_) hit_ = index_->FirstEntry();
    }
    std::string Next() {
        if (!index_ || index_->IsAtEnd()) return {};
        std::string heading = index_->GetHitText(hit_);
        hit_ = index_->NextEntry();
        return heading;
    }

private:
    Index* index_;
    IndexHit hit_{0};
};

// The first of "stem.jpg", "stem-1.jpg", "stem-2.jpg" ... that no file has.
std::string FreeName(const std::string& stem) {
    std::error_code error;
    std::string name = stem + ".jpg";
    for (int k = 1; fs::exists(name, error) || error; ++k)
        name = stem + "-" + std::to_string(k) + ".jpg";
    return name;
}

}  // namespace

bool SectionPDF::WritePageJpeg(std::int32_t pageIndex, const std::string& path,
                               const std::shared_ptr<v5r::TaskProgress>& progress) {
    if (!Open(false) || pageIndex < 0 || pageIndex >= pdf_->GetPageCount()) return false;
    try {
        PageJpeg::Write(*pdf_, pageIndex, WithExtension(path, ".JPG"));
        return true;
    } catch (const V5R_EXCEPTION& failure) {
        if (progress) {
            progress->PushMessage("BAD RENDER: Render failed for page index " +
                                  std::to_string(pageIndex));
            progress->PushMessage(failure.what());
        }
        return false;
    }
}

bool SectionPDF::ExportPageJpeg(std::int32_t pageIndex, const std::string& path,
                                const std::string& coverPath) {
    ExportCoverImage(coverPath);
    return WritePageJpeg(pageIndex, path, nullptr);
}

bool SectionPDF::ExportPagesJpeg(const std::vector<std::int32_t>& pages, const std::string& path,
                                 const std::string& coverPath) {
    return ExportPagesJpeg(pages, path, coverPath, nullptr);
}

bool SectionPDF::ExportPagesJpeg(const std::vector<std::int32_t>& pages, const std::string& path,
                                 const std::string& coverPath,
                                 const std::shared_ptr<v5r::TaskProgress>& progress) {
    if (OpenedPageCount() == 0) return pages.empty();
    ExportCoverImage(coverPath);
    std::string base = path;
    if (base.size() >= 4 && v5r::AsciiUpperCopy(base.substr(base.size() - 4)) == ".JPG") {
        base.resize(base.size() - 4);
    }
    HeadingWalk headings(FindIndexByRole(kNamingRole));
    // The pages share their glyph images: each glyph is rasterized once for the export.
    const PdfGlyphCache::Scope glyphs(std::make_shared<PdfGlyphCache>());
    bool allWritten = true;
    std::int32_t counter = 1;
    const auto total = static_cast<std::int32_t>(pages.size());
    for (std::int32_t position = 0; position < total; ++position, ++counter) {
        ReportProgress(progress, position, total);
        const std::int32_t pageIndex = pages[position];
        const std::string heading = headings.Next();
        // A heading becomes one file-name component, so the picture stays beside the others.
        const std::string stem = heading.empty()
                                     ? base + " " + std::to_string(counter)
                                     : base + "-" + PdfPageExport::CleanFileName(heading);
        allWritten = WritePageJpeg(pageIndex, FreeName(stem), progress) && allWritten;
        CheckCancel(progress);
        if (position + 1 >= total || pages[position + 1] != pageIndex + 1 ||
            pageIndex >= pdf_->GetPageCount()) {
            continue;
        }
        PdfPageUse page(*pdf_, pageIndex);
        // A spread that starts at this page covered the next one too.
        if (page.get()->IsDoubleTruck() && page.get()->GetPageIndex() == pageIndex) ++position;
    }
    ReportProgress(progress, total, total);
    return allWritten;
}

bool SectionPDF::ExportPageRangeJpeg(std::int32_t first, std::int32_t last, const std::string& path,
                                     const std::string& coverPath) {
    std::vector<std::int32_t> pages;
    for (std::int32_t index = first; index <= last; ++index) pages.push_back(index);
    return ExportPagesJpeg(pages, path, coverPath);
}

bool SectionPDF::ExportArticleJpeg(const PdfArticleRef& article, const std::string& path,
                                   const std::string& coverPath) {
    if (OpenedPageCount() == 0) return false;
    const auto [first, last] = article.GetPageRange();
    return ExportPageRangeJpeg(first, last, path, coverPath);
}

bool SectionPDF::ExportAllPagesJpeg(const std::string& path) {
    const std::int32_t count = OpenedPageCount();
    if (count == 0) return false;
    return ExportPageRangeJpeg(0, count - 1, path, std::string());
}

void SectionPDF::ExportCoverImage(const std::string& path) {
    if (path.empty() || !GetBook()) return;
    const std::shared_ptr<BookImages> images = GetBook()->PeekImages();
    if (images && images->cover) images->cover->ExportAsJpeg(path);
}

}  // namespace Kv
