#pragma once
// Base of every search index of a book. A section (or the catalogue, for catalogue-wide
// indexes) owns its indexes; everything outside the index family reaches one through the
// virtual operations here: search, browse, hit texts and targets, record fields, page-edit
// notifications, validation and export to text. The base keeps the fields all kinds share and
// the shared steps: the record-field split, the column sort of SearchRecords, key
// normalisation and the cancel check of long work.

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "book/PageLocation.h"
#include "book/sections/IndexHit.h"
#include "support/core/FontEncoding.h"
#include "support/core/MachineInfo.h"
#include "support/core/Rect.h"

class PdfDevice_Interactive;

namespace v5r {
class TaskProgress;
}

namespace Kv {

class Section;

class Index {
public:
    // Kind numbers.
    static constexpr std::int32_t kArticle = 1;
    static constexpr std::int32_t kOutline = 2;
    static constexpr std::int32_t kMapFile = 3;
    static constexpr std::int32_t kPageRange = 4;
    static constexpr std::int32_t kGovernment = 5;
    static constexpr std::int32_t kPowerSearch = 6;
    static constexpr std::int32_t kFreeText = 7;
    // The most hits one search returns unless a caller raises it.
    static constexpr std::int32_t kDefaultResultLimit = 250;

    Index(std::string name, std::int32_t roleId, std::int32_t sectionType,
          std::string languageCode);
    // A catalogue-wide index: section type 0, language "enu".
    Index(std::string name, std::int32_t roleId);
    virtual ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    virtual std::int32_t GetKind() const = 0;
    // Name, role id and kind joined by '|'.
    virtual void WriteDescriptor(std::ostream& out) const;
    // FindMatches on a copy of the query.
    virtual std::vector<IndexHit> Search(std::string query, bool* exact, bool* truncated);
    // FindMatches, then the hits ordered by the given record columns (the first column
    // first, ties by the next); the hits come back as bare entry numbers. A column a record
    // lacks reads as an empty field.
    virtual std::vector<IndexHit> SearchRecords(std::string& query, bool* exact, bool* truncated,
                                                const std::vector<std::int32_t>& columns);
    // The kind's search; it may upper-case the query in place. The truncated flag tells that
    // the result limit cut the list.
    virtual std::vector<IndexHit> FindMatches(std::string& query, bool* exact,
                                              bool* truncated) = 0;
    // Browsing entry by entry; both set the at-end flag once no entry is left.
    virtual IndexHit FirstEntry() = 0;
    virtual IndexHit NextEntry() = 0;
    // Reading ahead the records of hits [first, last] of a list before they are listed.
    virtual void PrefetchHits(const std::vector<IndexHit>&, std::int32_t, std::int32_t) {}
    virtual void ReadAheadHits(const std::vector<IndexHit>&, std::int32_t, std::int32_t) {}
    // A series of reads between these two may keep the kind's files open.
    virtual void BeginAccess() {}
    virtual void EndAccess() {}
    virtual std::string GetHitText(const IndexHit& hit) = 0;
    virtual PageLocation GetHitTarget(const IndexHit& hit) = 0;
    virtual std::string GetRecordText(const IndexHit&) { return {}; }
    // Releases what the index has loaded; it loads again on next use.
    virtual void Unload() = 0;
    // Page edits of the section, by page position; only the outline kind changes its list.
    virtual void DeleteEntry(std::int32_t) {}
    virtual void InsertEntryBefore(std::int32_t, const std::string&) {}
    virtual void InsertEntryAfter(std::int32_t, const std::string&) {}
    virtual void RenameEntry(std::int32_t, const std::string&) {}
    // Appends what is wrong with the index's files; true when nothing is.
    virtual bool Validate(std::vector<std::string>&) { return true; }
    // Writes the index's text export into a folder; the captions go into every line and the
    // third is also the file prefix.
    virtual void ExportToText(const std::string&, const std::string&, const std::string&,
                              const std::string&, std::int32_t, Section&, bool,
                              const std::shared_ptr<v5r::TaskProgress>&) {}
    // The record text split at every '|' and '\r', empty fields kept.
    virtual std::vector<std::string> GetRecordFields(const IndexHit& hit);

    // Each byte through the encoding's plain character and standard code, then upper case.
    static void NormaliseKey(std::string& text, const v5r::FontEncoding& encoding);
    // When the user asked to stop: ends the task's run and throws v5r::AbortException.
    static void CheckAbort(const std::shared_ptr<v5r::TaskProgress>& progress);

    // The steps the kinds' ExportToText share. The output file is folder, prefix, "index",
    // the role id and ".out" joined as they are; the stem is the same without folder and
    // ".out".
    std::string GetExportStem(const std::string& prefix) const;
    std::string GetExportFileName(const std::string& folder, const std::string& prefix) const;
    // Progress reports of an export; each does nothing without a progress object.
    void ReportExportStart(const std::shared_ptr<v5r::TaskProgress>& progress,
                           const Section& section) const;
    static void ReportExportStep(const std::shared_ptr<v5r::TaskProgress>& progress,
                                 std::int32_t step, std::int32_t total);
    static void ReportProgress(const std::shared_ptr<v5r::TaskProgress>& progress,
                               double fraction);
    static void ReportExportDone(const std::shared_ptr<v5r::TaskProgress>& progress);
    // One export line: the six texts and the rectangle's x, y, width and height joined by '|'
    // and "\n"; the fourth text is written without its leading blanks unless it is all blanks.
    static void WriteExportRecord(std::ostream& out, const std::array<std::string, 6>& texts,
                                  const v5r::Rect& rectangle);
    // Where a hit stands on its page, for an export line: the page's label, its position key
    // at the hit's point and a rectangle in device space scaled to the resolution width. The
    // rectangle is the caret word at the hit's point (useCaretWord) or the hit's first
    // highlight rectangle. The page is attached to the device unless lastAttachedPage already
    // names it; lastAttachedPage then names it. Throws std::out_of_range ("invalid vector<T>
    // subscript") for a hit without highlight rectangles when the caret word is not used, and
    // V5R_EXCEPTION for a page the section's document lacks or that is not a PDF page.
    struct HitPlace {
        std::string label;
        std::string positionKey;
        v5r::Rect rectangle;
    };
    static HitPlace LocateHitOnPage(PdfDevice_Interactive& device, Section& section,
                                    const PageLocation& location, std::int32_t resolutionWidth,
                                    std::int32_t& lastAttachedPage, bool useCaretWord);
    // A value for a '|'-separated export line: every '|', carriage return and line feed
    // becomes a blank, so that no value can shift the columns or split the line.
    static std::string ExportField(std::string text);
    // The file-name prefix made safe to stand in front of the export file names: path
    // separators and characters file systems refuse become '_'; empty stays empty.
    static std::string ExportFilePrefix(const std::string& prefix);
    // Every coordinate of the rectangle times width / the reference rectangle's width.
    static v5r::Rect ScaleRectToResolution(const v5r::Rect& rectangle, const v5r::Rect& reference,
                                           std::int32_t width);

    const std::string& GetName() const { return name_; }
    std::int32_t GetRoleId() const { return roleId_; }
    std::int32_t GetSectionType() const { return sectionType_; }
    // The language code ("enu" for catalogue-wide indexes).
    std::string GetTitle() const { return languageCode_; }
    std::int32_t GetResultLimit() const { return resultLimit_; }
    void SetResultLimit(std::int32_t limit) { resultLimit_ = limit; }
    bool IsAtEnd() const { return atEnd_; }
    bool GetSearchVariant() const { return searchVariant_; }
    void SetSearchVariant(bool variant) { searchVariant_ = variant; }

protected:
    void SetAtEnd(bool atEnd) { atEnd_ = atEnd; }
    // For kinds whose data file names the section's type.
    void SetSectionType(std::int32_t sectionType) { sectionType_ = sectionType; }
    v5r::MachineInfo& GetMachineInfo() { return *machineInfo_; }
    // Keys read from index data are normalised with the first, queries with the second.
    const v5r::FontEncoding& GetDataEncoding() const { return dataEncoding_; }
    const v5r::FontEncoding& GetQueryEncoding() const { return queryEncoding_; }

private:
    std::string name_;
    std::int32_t roleId_;
    std::int32_t sectionType_;
    std::string languageCode_;
    bool atEnd_ = false;
    std::int32_t resultLimit_ = kDefaultResultLimit;
    bool searchVariant_ = false;
    std::unique_ptr<v5r::MachineInfo> machineInfo_;
    v5r::FontEncoding dataEncoding_;
    v5r::FontEncoding queryEncoding_;
};

}  // namespace Kv
