// Exports of a PDF section to PDF files: the whole section, and chosen pages with the book's
// cover and brochure insert in front.
#include <filesystem>
#include <memory>
#include <system_error>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/SectionPDF.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/FileRead.h"
#include "support/core/Paths.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace fs = std::filesystem;

namespace {

constexpr std::int16_t kExportRingSize = 3;

std::string LocalPath(const std::string& path) {
    return v5r::IsUrl(path) ? path : v5r::ResolvePathNoCase(path);
}

}  // namespace

std::string SectionPDF::WithExtension(const std::string& path, const std::string& extension) {
    if (path.size() >= extension.size() &&
        v5r::AsciiUpperCopy(path.substr(path.size() - extension.size())) ==
            v5r::AsciiUpperCopy(extension)) {
        return path;
    }
    std::string lower = extension;
    v5r::ToAsciiLower(lower);
    return path + lower;
}

void SectionPDF::AppendPages(PdfDocument& output, PdfDocument& source, std::int32_t first,
                             std::int32_t last) {
    for (std::int32_t index = first; index <= last; ++index) {
        // On the plain road the walk's copy of a page holds what it inherits; a linear file's
        // page is taken through a one-page document of it.
        if (!source.IsLinearRoad()) {
            output.InsertPageAfter(*source.GetPageObj(index), -1);
            continue;
        }
        std::unique_ptr<PdfDocument> single = source.ExtractPage(index);
        output.InsertPageAfter(*single->GetPageObj(0), -1);
    }
}

// The book's cover or brochure insert: a file that fails to open or read throws its fault.
void SectionPDF::AppendBookPages(PdfDocument& output, const std::string& file, bool allPages) {
    PdfDocument source;
    const std::string path = LocalPath(file);
    v5r::ReadFile(
        [&] {
            if (!source.Init(path, false, kExportRingSize)) throw v5r::FileFault::NotOpened(file);
            const std::int32_t count = source.GetPageCount();
            if (count < 1) return;
            AppendPages(output, source, 0, allPages ? count - 1 : 0);
        },
        [&] { return v5r::FileFault(file, v5r::FileFault::NotRead(path).GetKind()); });
}

// The section's file as it is now; one that fails to open throws its fault.
void SectionPDF::ExportPdf(const std::string& path) {
    if (!Open(false)) throw v5r::FileFault::NotOpened(pdfPath_);
    const std::string target = WithExtension(path, ".PDF");
    PdfDocument copy;
    v5r::ReadFile(
        [&] {
            if (!copy.Init(LocalPath(pdfPath_), true, kExportRingSize)) throw FaultOfFile(false);
        },
        [this] { return FaultOfFile(true); });
    copy.SaveAs(target, false);
}

void SectionPDF::ExportPagesPdf(const std::vector<std::int32_t>& pages, const std::string& path,
                                bool withCover, bool withInsert) {
    ExportPagesPdf(pages, path, withCover, withInsert, nullptr);
}

void SectionPDF::ExportPagesPdf(const std::vector<std::int32_t>& pages, const std::string& path,
                                bool withCover, bool withInsert,
                                const std::shared_ptr<v5r::TaskProgress>& progress) {
    const std::int32_t count = OpenedPageCount();
    if (count == 0) return;
    for (std::int32_t index : pages) {
        if (index < 0 || index >= count) {
            throw V5R_EXCEPTION("Kv::SectionPDF::ExportPagesPdf(). No page index " +
                                std::to_string(index));
        }
    }
    const std::string target = WithExtension(path, ".PDF");
    PdfDocument output;
    std::error_code error;
    // The pages go after those of a PDF file the target already is, which is read as any other.
    if (fs::exists(target, error)) {
        v5r::ReadFile(
            [&] {
                if (!output.Init(target, true, kExportRingSize))
                    throw v5r::FileFault::NotOpened(target);
            },
            [&] { return v5r::FileFault::NotRead(target); });
    }
    const Book* book = GetBook();
    const std::shared_ptr<BookImages> images = book ? book->PeekImages() : nullptr;
    if (withCover && images && images->cover && images->cover->GetKind() == Image::kPdfCover) {
        AppendBookPages(output, images->cover->GetFileName(), false);
    }
    if (withInsert && images && images->brochureInsert) {
        AppendBookPages(output, images->brochureInsert->GetFileName(), true);
    }
    const auto total = static_cast<std::int32_t>(pages.size());
    for (std::int32_t done = 0; done < total; ++done) {
        ReportProgress(progress, done, total);
        v5r::ReadFile([&] { AppendPages(output, *pdf_, pages[done], pages[done]); },
                      [this] { return FaultOfFile(true); });
        CheckCancel(progress);
    }
    ReportProgress(progress, total, total);
    // Nothing to write leaves the target as it was rather than an empty file.
    if (!output.IsInitialized()) return;
    output.SaveAs(target, false);
}

void SectionPDF::ExportPagePdf(std::int32_t pageIndex, const std::string& path, bool withCover,
                               bool withInsert) {
    ExportPagesPdf({pageIndex}, path, withCover, withInsert);
}

void SectionPDF::ExportPageRangePdf(std::int32_t first, std::int32_t last, const std::string& path,
                                    bool withCover) {
    std::vector<std::int32_t> pages;
    for (std::int32_t index = first; index <= last; ++index) pages.push_back(index);
    ExportPagesPdf(pages, path, withCover, false);
}

void SectionPDF::ExportArticlePdf(const PdfArticleRef& article, const std::string& path,
                                  bool withCover) {
    if (OpenedPageCount() == 0) return;
    const auto [first, last] = article.GetPageRange();
    ExportPageRangePdf(first, last, path, withCover);
}

}  // namespace Kv
