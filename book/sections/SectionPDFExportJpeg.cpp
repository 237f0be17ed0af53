// Exports of a PDF section to JPEG pictures, one file a page, named by a counter or by the
// headings of the section's naming index, and of the book's cover.
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Index.h"
#include "book/sections/PageJpeg.h"
#include "book/sections/PageJpegWorkers.h"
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
    // Reading the first entry sets the index's own cursor, which Next then moves on, so nothing
    // else may walk the same index while this object is in use. A null index is allowed.
    explicit HeadingWalk(Index* index) : index_(index) {
        if (index_) hit_ = index_->FirstEntry();
    }
    std::string Next() {
        // An empty result after the last entry tells the caller to name the picture by its counter
        // instead.
        if (!index_ || index_->IsAtEnd()) return {};
        std::string heading = index_->GetHitText(hit_);
        hit_ = index_->NextEntry();
        return heading;
    }

private:
    Index* index_;
    // The entry that the coming call of Next will read.
    IndexHit hit_{0};
};

// The first of "stem.jpg", "stem-1.jpg", "stem-2.jpg" ... that no file has.
std::string FreeName(const std::string& stem) {
    std::error_code error;
    std::string name = stem + ".jpg";
    // With "a.jpg" and "a-1.jpg" on disk the loop runs for k = 1 and 2 and answers "a-2.jpg". The
    // error code overload reports a failed check as "no file", so the error is tested as well and
    // such a name is passed over.
    for (int k = 1; fs::exists(name, error) || error; ++k)
        name = stem + "-" + std::to_string(k) + ".jpg";
    return name;
}

}  // namespace

bool SectionPDF::WritePageJpeg(std::int32_t pageIndex, const std::string& path,
                               const std::shared_ptr<v5r::TaskProgress>& progress) {
    if (!Open(false) || pageIndex < 0 || pageIndex >= pdf_->GetPageCount()) return false;
    // The page is rendered before SavePageJpeg is entered, outside its try block, so a rendering
    // exception reaches the caller and only a failed save becomes false.
    return SavePageJpeg(PageJpeg::Render(*pdf_, pageIndex), pageIndex, path, progress);
}

bool SectionPDF::SavePageJpeg(const PdfPagePicture& picture, std::int32_t pageIndex,
                              const std::string& path,
                              const std::shared_ptr<v5r::TaskProgress>& progress) {
    // Only a V5R_EXCEPTION is turned into false, so an export can go on with its next picture;
    // other exceptions pass through and end it.
    try {
        PageJpeg::Save(picture, WithExtension(path, ".JPG"));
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
    // The path is used as given apart from its extension; the search for a free name belongs to
    // the list export.
    return WritePageJpeg(pageIndex, path, nullptr);
}

bool SectionPDF::ExportPagesJpeg(const std::vector<std::int32_t>& pages, const std::string& path,
                                 const std::string& coverPath) {
    return ExportPagesJpeg(pages, path, coverPath, nullptr);
}

// Needs the document open. For pages 4, 5, 6 with a spread starting at 4, the plan holds position
// 0 (page 4) and position 2 (page 6).
std::vector<SectionPDF::JpegPicture> SectionPDF::PlanJpegPictures(
    const std::vector<std::int32_t>& pages, std::exception_ptr& stop) {
    std::vector<JpegPicture> plan;
    const auto total = static_cast<std::int32_t>(pages.size());
    for (std::int32_t position = 0; position < total; ++position) {
        const std::int32_t pageIndex = pages[position];
        const bool drawn = pageIndex >= 0 && pageIndex < pdf_->GetPageCount();
        // A page outside the document stays in the plan: it still uses up a heading and a counter
        // value, and makes the export answer false.
        plan.push_back({position, pageIndex, drawn});
        // The page is loaded only if the list continues with the page right after it; otherwise
        // there is no partner to leave out.
        if (position + 1 >= total || pages[position + 1] != pageIndex + 1 ||
            pageIndex >= pdf_->GetPageCount()) {
            continue;
        }
        try {
            PdfPageUse page(*pdf_, pageIndex);
            // A spread that starts at this page covers the next one too.
            if (page.get()->IsDoubleTruck() && page.get()->GetPageIndex() == pageIndex) ++position;
        } catch (...) {
            // The page that failed is already in the plan, so it and the pictures before it are
            // still attempted.
            stop = std::current_exception();
            break;
        }
    }
    return plan;
}

std::unique_ptr<PageJpegWorkers> SectionPDF::StartJpegWorkers(
    const std::vector<JpegPicture>& plan) {
    // Holds the drawn pages in plan order, the order in which ExportPagesJpeg takes the finished
    // pictures back.
    std::vector<std::int32_t> drawn;
    for (const JpegPicture& picture : plan) {
        if (picture.drawn) drawn.push_back(picture.pageIndex);
    }
    const std::size_t threads = PageJpegWorkers::ThreadCount(drawn.size());
    // The copies read the file, so it must hold what the section's document holds.
    if (threads < 2 || pdf_->IsUrl() || pdf_->DiffersFromFile()) return nullptr;
    // Each copy gets the reading and spread settings of the section's document, so that it pairs
    // pages the way the plan did.
    PageJpegWorkers::DocumentCopy copy;
    copy.path = pdf_->GetPath();
    copy.forceNonLinear = !pdf_->IsLinearRoad();
    copy.ringSize = pdf_->GetRingSize();
    copy.readMode = pdf_->GetReadMode();
    copy.spreadMode = pdf_->GetDoubleTruckMode();
    copy.parity = pdf_->GetPageParity();
    auto workers = std::make_unique<PageJpegWorkers>(std::move(copy), std::move(drawn), threads);
    if (!workers->Ready()) return nullptr;
    return workers;
}

bool SectionPDF::ExportPagesJpeg(const std::vector<std::int32_t>& pages, const std::string& path,
                                 const std::string& coverPath,
                                 const std::shared_ptr<v5r::TaskProgress>& progress) {
    // Without pages the export succeeds only for an empty list, and no cover is written.
    if (OpenedPageCount() == 0) return pages.empty();
    ExportCoverImage(coverPath);
    std::string base = path;
    // The ending comes off so that counters and headings go before it: "Out.JPG" becomes "Out",
    // then "Out 1.jpg".
    if (base.size() >= 4 && v5r::AsciiUpperCopy(base.substr(base.size() - 4)) == ".JPG") {
        base.resize(base.size() - 4);
    }
    std::exception_ptr stop;
    const std::vector<JpegPicture> plan = PlanJpegPictures(pages, stop);
    // The pages share their glyph images: each glyph is rasterized once for the export (once
    // for each copy of the document when threads draw the pages).
    const PdfGlyphCache::Scope glyphs(std::make_shared<PdfGlyphCache>());
    const std::unique_ptr<PageJpegWorkers> workers = StartJpegWorkers(plan);
    HeadingWalk headings(FindIndexByRole(kNamingRole));
    bool allWritten = true;
    std::int32_t counter = 1;
    // Counts only drawn pictures, since the workers were given no others.
    std::size_t taken = 0;
    const auto total = static_cast<std::int32_t>(pages.size());
    // Names, files, progress and cancel stay on this thread, in the order of the list.
    for (const JpegPicture& picture : plan) {
        // The position is that of the page list, so progress moves by two after a spread.
        ReportProgress(progress, picture.position, total);
        const std::string heading = headings.Next();
        // A heading becomes one file-name component, so the picture stays beside the others.
        const std::string stem = heading.empty()
                                     ? base + " " + std::to_string(counter)
                                     : base + "-" + PdfPageExport::CleanFileName(heading);
        // Advances for named pictures too: after two with headings, a third without one is "Out
        // 3".
        ++counter;
        // Looked up just before the picture is written, so a second picture with the same heading
        // sees the first one's file and gets "-1".
        const std::string name = FreeName(stem);
        if (!picture.drawn) {
            allWritten = false;
        } else {
            const PdfPagePicture made =
                workers ? workers->Take(taken++) : PageJpeg::Render(*pdf_, picture.pageIndex);
            // The save stands before the &&, so it runs even when an earlier picture failed.
            allWritten = SavePageJpeg(made, picture.pageIndex, name, progress) && allWritten;
        }
        // Checked after the save, so the picture at hand is kept on a cancel.
        CheckCancel(progress);
    }
    // Thrown before the final report, so an export cut short does not show as complete.
    if (stop) std::rethrow_exception(stop);
    ReportProgress(progress, total, total);
    return allWritten;
}

bool SectionPDF::ExportPageRangeJpeg(std::int32_t first, std::int32_t last, const std::string& path,
                                     const std::string& coverPath) {
    std::vector<std::int32_t> pages;
    // Both ends are included; a first page beyond the last gives an empty list, which counts as
    // success.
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
    // The empty cover path means that no cover is written.
    return ExportPageRangeJpeg(0, count - 1, path, std::string());
}

void SectionPDF::ExportCoverImage(const std::string& path) {
    if (path.empty() || !GetBook()) return;
    const std::shared_ptr<BookImages> images = GetBook()->PeekImages();
    // A book without a cover picture is passed over silently, and the page export goes on.
    if (images && images->cover) images->cover->ExportAsJpeg(path);
}

}  // namespace Kv
