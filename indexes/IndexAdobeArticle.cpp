/*
 * Turns the article threads of a PDF into a sorted list that can be searched, walked, followed to
 * a page and exported. Load fills entries_ and the parallel keys_ and keeps the document;
 * searches, walks and exports call it first. A hit is resolved by its entry number, and its thread
 * is read again from the document when the target is asked for. FirstEntry and NextEntry share one
 * cursor, which the export also moves, so two walks cannot be interleaved.
 */
#include "indexes/IndexAdobeArticle.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "book/sections/SectionPDF.h"
#include "indexes/ExportFile.h"
#include "indexes/SortedPrefixSearch.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

// Marker threads ("** DISPLAY AD **", "*NOTE") are not headings; guide threads are.
bool IsListed(const std::string& title) {
    // "*NOTE" fails both tests and is dropped, while "** GUIDE TO ADS" passes the second. An empty
    // title does not begin with '*', so it is listed.
    return !title.starts_with('*') || title.find("** GUIDE") != std::string::npos;
}

// The thread dictionary at a position of /Threads; null when it is none.
PdfDirectObj* ThreadAt(PdfDirectObj& threads, std::size_t position) {
    PdfDirectObj* thread =
        PdfFetch(&threads[static_cast<int>(position)], PdfDirectObj::kDocumentView);
    return thread && thread->GetKind() == PdfDirectObj::kDict ? thread : nullptr;
}

}  // namespace

IndexAdobeArticle::IndexAdobeArticle(std::string name, std::int32_t roleId,
                                     std::int32_t sectionType, std::string languageCode,
                                     SectionPDF* section)
    : RecordedIndex(Record{std::move(name),
                           roleId,
                           sectionType,
                           std::move(languageCode),
                           kArticle,
                           {},
                           false,
                           section}),
      section_(section) {}

// The cast gives null for an owner that is not a PDF section; Load then returns at once and
// loaded_ stays false.
IndexAdobeArticle::IndexAdobeArticle(Record record)
    : RecordedIndex(record), section_(dynamic_cast<SectionPDF*>(record.owner)) {}

IndexAdobeArticle::~IndexAdobeArticle() = default;

void IndexAdobeArticle::Install() {
    InstallKind(kArticle, [](Record record) -> std::unique_ptr<RecordedIndex> {
        return std::make_unique<IndexAdobeArticle>(std::move(record));
    });
}

// Builds the list in locals and moves it into the members at the end, so an error while reading
// threads leaves the index unloaded and the next use tries again. A section that yields no
// document counts as loaded, with an empty list.
void IndexAdobeArticle::Load() {
    if (loaded_ || !section_) return;
    std::shared_ptr<PdfDocument> document = section_->GetPdfDocument(false);
    std::vector<Entry> entries;
    PdfDirectObj* threads = document ? PdfArticleIndex(*document).GetThreads() : nullptr;
    const std::size_t count = threads ? threads->GetElementCount() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        PdfDirectObj* thread = ThreadAt(*threads, i);
        if (!thread) continue;
        PdfArticle article(thread);
        Entry entry;
        article.GetTitle(entry.title, false);
        if (!IsListed(entry.title)) continue;
        // The position in /Threads counts the skipped threads too, and it differs from the number
        // given after sorting. With threads "*NOTE", "Zebra", "Apple", Apple gets threadIndex 2
        // and number 0, Zebra threadIndex 1 and number 1.
        entry.threadIndex = static_cast<std::int32_t>(i);
        entry.key = entry.title;
        NormaliseKey(entry.key, GetDataEncoding());
        entries.push_back(std::move(entry));
    }
    // Threads with equal keys keep their document order. The numbers and keys_ are set after the
    // sort, so that position i means the same entry in both lists.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    keys_.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].number = static_cast<std::int32_t>(i);
        keys_.push_back(entries[i].key);
    }
    entries_ = std::move(entries);
    document_ = std::move(document);
    loaded_ = true;
}

void IndexAdobeArticle::Unload() {
    document_.reset();
    entries_.clear();
    keys_.clear();
    cursor_ = 0;
    loaded_ = false;
}

std::vector<IndexHit> IndexAdobeArticle::FindMatches(std::string& query, bool* exact,
                                                     bool* truncated) {
    Load();
    NormaliseKey(query, GetQueryEncoding());
    // The search needs real variables to fill, while the caller may pass null for either flag.
    bool isExact = false;
    bool isTruncated = false;
    std::vector<IndexHit> hits =
        SortedPrefixSearch(keys_, GetResultLimit(), 1).Find(query, isExact, isTruncated);
    if (exact) *exact = isExact;
    if (truncated) *truncated = isTruncated;
    return hits;
}

IndexHit IndexAdobeArticle::FirstEntry() {
    Load();
    return FirstOf(entries_, cursor_);
}

IndexHit IndexAdobeArticle::NextEntry() { return NextOf(entries_, cursor_); }

const IndexAdobeArticle::Entry& IndexAdobeArticle::EntryOf(const IndexHit& hit) const {
    return EntryByNumber(entries_, hit);
}

std::string IndexAdobeArticle::GetHitText(const IndexHit& hit) {
    const std::string& title = EntryOf(hit).title;
    if (!GetMachineInfo().UseEncoding2()) return title;
    return GetDataEncoding().ToMacText(title);
}

PageLocation IndexAdobeArticle::GetHitTarget(const IndexHit& hit) {
    // Looked up outside the try, so that a bad entry number stays std::out_of_range and is not
    // reported as a file fault.
    const Entry& entry = EntryOf(hit);
    try {
        // Must stand before the general handler, which would otherwise turn an interruption into a
        // file fault.
        return BeadTarget(entry);
    } catch (const v5r::V5R_INTERRUPT_EXCEPTION&) {
        throw;
    } catch (const std::exception&) {
        // The bead's page object is read here: a damaged one is told by the file it is in, as
        // changed while open when the file changed since the index read it.
        throw section_->FaultOfRead(*document_);
    }
}

PageLocation IndexAdobeArticle::BeadTarget(const Entry& entry) const {
    PdfDirectObj* threads = document_ ? PdfArticleIndex(*document_).GetThreads() : nullptr;
    PdfDirectObj* thread =
        threads && static_cast<std::size_t>(entry.threadIndex) < threads->GetElementCount()
            ? ThreadAt(*threads, static_cast<std::size_t>(entry.threadIndex))
            : nullptr;
    if (!thread) return {};
    const PdfArticle article(thread);
    const std::unique_ptr<PdfBead> bead = article.GetFirstBead();
    if (!bead) return {};
    // A bead at x 100, y 600, 50 wide and 20 high gives the point (125, 616): y grows upwards
    // here, so y + height is the top edge.
    const v5r::Rect& rect = bead->GetRect();
    return PageLocation(article.GetFirstBeadPageNumber(), rect.x + rect.width / 2,
                        rect.y + rect.height - 4.0);
}

void IndexAdobeArticle::ExportToText(const std::string& folder, const std::string& caption1,
                                     const std::string& caption2, const std::string& prefix,
                                     std::int32_t resolutionWidth, Section& section, bool force,
                                     const std::shared_ptr<v5r::TaskProgress>& progress) {
    Load();
    // Checked before the ExportFile is made, so an export that is up to date is not touched. An
    // exception from ExportEntries skips Commit, and the earlier export stays.
    if (!section.IsExportOutOfDate(GetExportFileName(folder, prefix), force)) return;
    ReportExportStart(progress, section);
    ExportFile out(GetExportFileName(folder, prefix));
    ExportEntries(out.Out(), {caption1, caption2, prefix}, resolutionWidth, section, progress);
    out.Commit();
    ReportExportDone(progress);
}

void IndexAdobeArticle::ExportEntries(std::ostream& out, const std::array<std::string, 3>& captions,
                                      std::int32_t resolutionWidth, Section& section,
                                      const std::shared_ptr<v5r::TaskProgress>& progress) {
    const std::shared_ptr<Document> document = section.GetDocument(false);
    ExportPlace place(section, document ? document->GetPageCount() : 0, section.HasArticles(),
                      resolutionWidth);
    const auto total = static_cast<std::int32_t>(entries_.size());
    std::int32_t step = 0;
    for (IndexHit hit = FirstEntry(); !IsAtEnd(); hit = NextEntry()) {
        ReportExportStep(progress, step, total);
        ReportProgress(progress, total ? static_cast<double>(step) / total : 0.0);
        ++step;
        const std::string text = GetHitText(hit);
        // This also leaves out the "** GUIDE" titles that the list shows. They still count as
        // steps, so progress runs over the whole list: the third of 4 entries reports 2/4 = 0.5.
        if (text.find("**") == std::string::npos) {
            const HitPlace at = place.Locate(GetHitTarget(hit));
            WriteExportRecord(
                out, {captions[0], captions[1], captions[2], at.label, at.positionKey, text},
                at.rectangle);
        }
        CheckAbort(progress);
    }
}

Index::HitPlace IndexAdobeArticle::ExportPlace::Locate(const PageLocation& location) {
    // Page indexes run from 0 to pageCount - 1. A section without a document has pageCount 0, so
    // its first located hit ends the export.
    if (location.GetPageIndex() < 0 || location.GetPageIndex() >= pageCount) {
        throw v5r::SubtaskFailedException(
            "    ERROR:  Heading Index Invalid - Please validate headings");
    }
    HitPlace place =
        LocateHitOnPage(device, section, location, resolutionWidth, attachedPage, true);
    // Outside article threads the export marks the bottom middle of the word.
    if (!articles) {
        v5r::Rect& r = place.rectangle;
        // The right side is worked out in full before r changes. A word at {100, 600, 50, 20}
        // becomes the empty rectangle {125, 620, 0, 0}.
        r = {r.x + r.width / 2, r.y + r.height, 0, 0};
    }
    return place;
}

}  // namespace Kv
