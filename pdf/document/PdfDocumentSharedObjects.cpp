// Which objects of a document belong to more than one page.

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"

bool PdfDocument::IsSharedObject(std::int32_t objectNumber) {
    if (!linearRoad_) {
        if (!sharedTableReady_) PrepareSharedObjectTable();
        return xref_.IsShared(objectNumber);
    }
    if (pageHints_.size() < 2) return false;
    const PdfPageHint& first = pageHints_.front();
    const PdfPageHint& last = pageHints_.back();
    if (!sharedTableReady_) {
        // Objects of the first page's section that later pages name as shared groups.
        const std::int64_t firstEnd =
            static_cast<std::int64_t>(first.firstObject) + first.objectCount;
        for (std::size_t page = 1; page < pageHints_.size(); ++page) {
            for (std::int32_t id : pageHints_[page].sharedIds) {
                if (id < 0 || static_cast<std::size_t>(id) >= sharedHints_.size()) continue;
                const PdfSharedObjectHint& group = sharedHints_[static_cast<std::size_t>(id)];
                const std::int64_t from =
                    std::max<std::int64_t>(group.objectNumber, first.firstObject);
                const std::int64_t to = std::min<std::int64_t>(
                    static_cast<std::int64_t>(group.objectNumber) + group.objectCount, firstEnd);
                for (std::int64_t n = from; n < to; ++n) {
                    sharedFirstPageObjects_.insert(static_cast<std::int32_t>(n));
                }
            }
        }
        sharedTableReady_ = true;
    }
    // The shared-objects section lies between the last page's objects and the first page's.
    const std::int64_t lastEnd = static_cast<std::int64_t>(last.firstObject) + last.objectCount;
    if (objectNumber >= lastEnd && objectNumber < first.firstObject) return true;
    return sharedFirstPageObjects_.contains(objectNumber);
}

void PdfDocument::PrepareSharedObjectTable() {
    ReportProgress("Preparing shared object table...", 0, 1);
    const std::int32_t pages = GetPageCount();
    for (std::int32_t index = 0; index < pages; ++index) {
        ReportProgress(nullptr, index, pages);
        std::unique_ptr<PdfDirectObj> page = GetPageObj(index);
        // Only what the page draws counts: its other entries (/Parent above all, which
        // reaches every page of the tree) are blanked in this copy before marking.
        std::vector<std::string> others;
        for (const auto& [key, value] : page->GetEntries()) {
            if (key != "/Resources" && key != "/Contents") others.emplace_back(key);
        }
        for (const std::string& key : others) page->UpdateDictKey(key, PdfDirectObj("null"));
        page->MarkRecursive(false);
        xref_.CountMarkedUse();
    }
    ReportProgress("", 0, 1);
    sharedTableReady_ = true;
}
