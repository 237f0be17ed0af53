// The export of a map-file index to text for production staff. A listing index writes its
// listings, extra phone lines, web and e-mail addresses and display ads as five files; a
// cross-reference index writes its key and data pairs; every other index writes the base's
// index export file, one line per listing in page order with the label and the reading
// position of the listing's place.
//
// Every file is written under a temporary name and renamed over its target only when the
// whole export succeeded, so a failure or a cancel leaves the earlier files as they were and
// no half-written file behind. Values are cleaned so that a '|' or a line break inside one
// cannot shift the columns (Index::ExportField).
#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "book/IsOutOfDate.h"
#include "book/sections/Section.h"
#include "indexes/ExportFile.h"
#include "indexes/IndexKVMapFile.h"
#include "pdf/devices/PdfDevice_Interactive.h"
#include "support/core/StringUtils.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_MapFile.h"

namespace Kv {

namespace {

constexpr std::int32_t kListingRole = 12;
constexpr std::int32_t kCrossReferenceRole = 13;
constexpr const char* kLineEnd = "\r\n";

// The text split at every '|', empty fields kept.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// A text that stands for several '|'-separated fields: only its line breaks become blanks.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

// The five files of a listing index, in the order of their names.
constexpr std::array<const char*, 5> kListingFiles = {"listing", "add_phone", "web_address",
                                                      "email_address", "display_ad_list"};
enum ListingFile { kListing, kPhone, kWeb, kEmail, kAds };

// A kept listing of the page-ordered export.
struct PlacedHit {
    std::string text;
    PageLocation location;
};

// The listing text of a hit text: its first field; in white pages (section type 5) a name
// written LAST, FIRST becomes the two fields LAST and FIRST.
std::string ListingText(const std::string& hitText, std::int32_t sectionType) {
    const std::string text = hitText.substr(0, hitText.find('|'));
    if (sectionType != 5) return Index::ExportField(text);
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return Index::ExportField(text) + '|';
    const std::string first = comma + 2 < text.size() ? text.substr(comma + 2) : std::string();
    return Index::ExportField(text.substr(0, comma)) + '|' + Index::ExportField(first);
}

// The key and the data of a record, as the file holds them.
std::pair<std::string, std::string> KeyAndData(V5R_MapFile& reader, std::int32_t record) {
    return {std::string(reader.GetKey(record), static_cast<std::size_t>(reader.GetKeyLen(record))),
            std::string(reader.GetData(record), static_cast<std::size_t>(reader.GetDataLen(record)))};
}

// Progress of a record-by-record export: the step, " of ", the total, and the fraction done.
void ReportStep(const std::shared_ptr<v5r::TaskProgress>& progress, std::int32_t step,
                std::int32_t total) {
    Index::ReportExportStep(progress, step, total);
    Index::ReportProgress(progress, total > 0 ? static_cast<double>(step) / total : 1.0);
}

// The page label from its first blank on, when the blank is not its first character.
std::string LabelTail(const std::string& label) {
    const std::size_t blank = label.find(' ');
    return blank == std::string::npos || blank == 0 ? label : label.substr(blank);
}

}  // namespace

void IndexKVMapFile::ExportToText(const std::string& folder, const std::string& caption1,
                                  const std::string& caption2, const std::string& prefix,
                                  std::int32_t resolution, Section& section, bool force,
                                  const std::shared_ptr<v5r::TaskProgress>& progress) {
    Open();
    const std::string filePrefix = ExportFilePrefix(prefix);
    if (!IsOutOfDate(GetMapFilePath(), GetExportFileName(folder, filePrefix), force)) return;
    ReportExportStart(progress, section);
    switch (GetRoleId()) {
        case kListingRole:
            ExportListings(folder, filePrefix, progress);
            break;
        case kCrossReferenceRole:
            ExportCrossReferences(folder, filePrefix, progress);
            break;
        default:
            ExportByPage(folder, filePrefix, {caption1, caption2, prefix}, resolution, section,
                         progress);
            break;
    }
    ReportExportDone(progress);
}

void IndexKVMapFile::ExportListings(const std::string& folder, const std::string& prefix,
                                    const std::shared_ptr<v5r::TaskProgress>& progress) {
    std::array<std::unique_ptr<ExportFile>, kListingFiles.size()> files;
    for (std::size_t i = 0; i < files.size(); ++i)
        files[i] = std::make_unique<ExportFile>(folder + prefix + kListingFiles[i] + ".out");
    auto out = [&](ListingFile file) -> std::ostream& { return files[file]->Out(); };
    const auto count = static_cast<std::int32_t>(Reader().GetRecordCountOfFile());
    std::string previous;
    for (std::int32_t record = 1; record <= count; ++record) {
        ReportStep(progress, record - 1, count);
        const auto [key, data] = KeyAndData(Reader(), record);
        const std::vector<std::string> fields = SplitAt(data, '|');
        if (fields.size() < 5)
            throw V5R_EXCEPTION("record " + std::to_string(record) + " of " + GetMapFilePath() +
                                " has fewer than five fields");
        const std::string shownKey = ExportField(key);
        out(kPhone) << shownKey << '|' << ExportField(fields[1]) << '|' << ExportField(fields[2])
                    << kLineEnd;
        if (record == 1 || key != previous) {
            previous = key;
            out(kListing) << shownKey << '|' << ExportField(fields[0]) << '|' << shownKey
                          << kLineEnd;
            for (const std::string& token : SplitAt(fields[3], ',')) {
                const ListingFile file = token.find("mailto") == std::string::npos ? kWeb : kEmail;
                out(file) << shownKey << '|' << ExportField(token) << kLineEnd;
            }
            if (!fields[4].empty())
                out(kAds) << shownKey << '|' << ExportField(fields[4]) << kLineEnd;
        }
        CheckAbort(progress);
    }
    for (auto& file : files) file->Close();
    for (auto& file : files) file->Commit();
}

void IndexKVMapFile::ExportCrossReferences(const std::string& folder, const std::string& prefix,
                                           const std::shared_ptr<v5r::TaskProgress>& progress) {
    ExportFile file(folder + prefix + "xref.out");
    const auto count = static_cast<std::int32_t>(Reader().GetRecordCountOfFile());
    for (std::int32_t record = 1; record <= count; ++record) {
        ReportStep(progress, record - 1, count);
        const auto [key, data] = KeyAndData(Reader(), record);
        file.Out() << ExportField(key) << '|' << OneLine(data) << kLineEnd;
        CheckAbort(progress);
    }
    file.Commit();
}

void IndexKVMapFile::ExportByPage(const std::string& folder, const std::string& prefix,
                                  const std::array<std::string, 3>& captions,
                                  std::int32_t resolution, Section& section,
                                  const std::shared_ptr<v5r::TaskProgress>& progress) {
    const std::int32_t total = 2 * static_cast<std::int32_t>(Reader().GetRecordCountOfFile());
    std::int32_t step = 0;
    std::vector<PlacedHit> kept;
    for (IndexHit hit = FirstEntry(); !IsAtEnd(); hit = NextEntry()) {
        ReportStep(progress, step++, total);
        if (!HasDisplayText(hit)) kept.push_back({GetHitText(hit), GetHitTarget(hit)});
        CheckAbort(progress);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const PlacedHit& a, const PlacedHit& b) {
        return a.location.GetPageIndex() < b.location.GetPageIndex();
    });
    const std::shared_ptr<Document> document = section.GetDocument(false);
    const std::int32_t pageCount = document ? document->GetPageCount() : 0;
    ExportFile file(GetExportFileName(folder, prefix));
    PdfDevice_Interactive device;
    std::int32_t lastPage = -1;
    for (const PlacedHit& hit : kept) {
        ReportStep(progress, step++, total);
        const std::int32_t page = hit.location.GetPageIndex();
        if (page < 0 || page >= pageCount)
            throw v5r::SubtaskFailedException("    ERROR:  KVN File Invalid - Please re-run");
        const HitPlace place =
            LocateHitOnPage(device, section, hit.location, resolution, lastPage, true);
        WriteExportRecord(file.Out(),
                          {ExportField(captions[0]), ExportField(captions[1]),
                           ExportField(captions[2]), ExportField(LabelTail(place.label)),
                           ExportField(place.positionKey), ListingText(hit.text, GetSectionType())},
                          place.rectangle);
        CheckAbort(progress);
    }
    device.AttachPage(nullptr);
    file.Commit();
}

}  // namespace Kv
