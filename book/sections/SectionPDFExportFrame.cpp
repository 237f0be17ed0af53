// The frame of the long exports of a PDF section: progress text, failure and warning lines, and
// the cancel check between pages.
#include <string>

#include "book/sections/SectionPDF.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "support/core/TaskProgress.h"
#include "support/core/TimeStamp.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

void SectionPDF::ReportProgress(const std::shared_ptr<v5r::TaskProgress>& progress,
                                std::int32_t done, std::int32_t total) {
    if (!progress) return;
    progress->SetStatusText(std::to_string(done) + " of " + std::to_string(total) + " Pages");
    // A one-page task has a total of 0; it is at its start until its page is done.
    progress->SetProgress(total > 0 ? static_cast<double>(done) / total : 0.0);
}

void SectionPDF::ReportRenderFailure(std::int32_t& pageIndex,
                                     const std::shared_ptr<v5r::TaskProgress>& progress) {
    // The document at hand, never one read again: the export's devices still point to it. A
    // file that no longer opens leaves the line without the spread partner.
    try {
        if (!opened_) Open(false);
    } catch (const v5r::FileFault&) {
    }
    const bool right = opened_ && pdf_->IsRightPage(pageIndex);
    std::string line = "BAD RENDER: Render failed for page index " + std::to_string(pageIndex);
    if (!right && opened_ && pageIndex + 1 < pdf_->GetPageCount()) {
        line += " and/or " + std::to_string(pageIndex + 1);
    }
    if (progress) progress->PushMessage(line);
    pageIndex += right ? 1 : 2;
}

void SectionPDF::PushTimeStampLine(const std::shared_ptr<v5r::TaskProgress>& progress,
                                   const v5r::TimeStamp& stamp, const std::string& text) {
    if (progress) progress->PushMessage("(" + stamp.ToString() + ")" + text);
}

void SectionPDF::PushDeviceWarnings(const std::shared_ptr<v5r::TaskProgress>& progress,
                                    const WarningCounts& warnings, std::int32_t reachedIndex) {
    if (!progress) return;
    for (const auto& [text, count] : warnings) {
        progress->PushMessage("Warning: Adobe Page Index=" + std::to_string(reachedIndex + 1) +
                              " : (cnt=" + std::to_string(count) + ") : " + text);
    }
}

void SectionPDF::CheckCancel(const std::shared_ptr<v5r::TaskProgress>& progress) {
    if (!progress || !progress->IsCancelRequested()) return;
    progress->SetRunning(false);
    throw v5r::AbortException();
}

SectionPDF::DocumentHold::DocumentHold(SectionPDF& section) : section_(section) {
    if (!section_.Open(false)) throw v5r::FileFault::NotOpened(section_.GetPdfPath());
    document_ = section_.pdf_;
    ++section_.holds_;
}

SectionPDF::DocumentHold::~DocumentHold() { --section_.holds_; }

bool SectionPDF::ConvertPages(std::int32_t first, std::int32_t last,
                              const std::shared_ptr<v5r::TaskProgress>& progress,
                              const PageConverter& convert) {
    bool allDone = true;
    for (std::int32_t pageIndex = first; pageIndex <= last;) {
        ReportProgress(progress, pageIndex - first, last - first);
        const std::int32_t start = pageIndex;
        try {
            const WarningCounts warnings = convert(pageIndex);
            // A converter that reports no page done still moves on, so the loop ends.
            if (pageIndex <= start) pageIndex = start + 1;
            PushDeviceWarnings(progress, warnings, pageIndex);
        } catch (const V5R_EXCEPTION& failure) {
            ReportRenderFailure(pageIndex, progress);
            if (progress) progress->PushMessage(failure.what());
            allDone = false;
        } catch (const v5r::AbortException&) {
            throw;
        } catch (const std::exception&) {
            ReportRenderFailure(pageIndex, progress);
            allDone = false;
        }
        CheckCancel(progress);
        if (FileChanged()) {
            if (progress)
                progress->PushMessage("STOPPED: " + pdfPath_ +
                                      " changed on disk while its pages were exported");
            return false;
        }
    }
    return allDone;
}

}  // namespace Kv
