// The export of a free-text index to text for production staff: every entry of the index in
// page order, with the reading position its page has at the entry's place and the entry's box
// in output pixels. A first pass writes one record per entry, keyed by its page, into the
// keyed work file "tempSort.kvn", whose builder sorts them on disk; a second pass reads them
// back in page order and writes the lines.
//
// The lines go to a temporary file that replaces the export file only when the whole export
// succeeded; a failure or a cancel removes it and the work file. Values are cleaned so that a
// '|' or a line break inside one cannot shift the columns (Index::ExportField).
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "book/IsOutOfDate.h"
#include "book/sections/Section.h"
#include "indexes/ExportFile.h"
#include "indexes/IndexKVFreeText.h"
#include "pdf/devices/PdfDevice_Interactive.h"
#include "support/core/FieldList.h"
#include "support/core/NumberText.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_MapFile.h"

namespace Kv {

namespace {

// Removes the work file however the export ends.
class WorkFile {
public:
    explicit WorkFile(std::string path) : path_(std::move(path)) {}
    ~WorkFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    const std::string& GetPath() const { return path_; }

private:
    std::string path_;
};

// Keeps the reader's files open for one pass.
class Access {
public:
    explicit Access(V5R_FreeTextIndex& reader) : reader_(reader) { reader_.BeginAccess(); }
    ~Access() { reader_.EndAccess(); }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

private:
    V5R_FreeTextIndex& reader_;
};

void ReportStep(const std::shared_ptr<v5r::TaskProgress>& progress, std::int32_t step,
                std::int32_t total) {
    Index::ReportExportStep(progress, step, total);
    Index::ReportProgress(progress, total > 0 ? static_cast<double>(step) / total : 1.0);
}

std::string PageKey(std::int32_t pageIndex) {
    char key[16];
    std::snprintf(key, sizeof key, "%09ld", static_cast<long>(pageIndex));
    return key;
}

// The reader's dump of a record, "|K|A|B|N", with a '|' or a line break inside the term K
// made a blank: A, B and N are numbers, so the term ends at the third '|' from the end.
std::string CleanDump(const std::string& dump) {
    std::size_t end = dump.size();
    for (int bars = 0; bars < 3 && end != std::string::npos && end > 0; ++bars)
        end = dump.rfind('|', end - 1);
    if (end == std::string::npos || end == 0) return dump;
    return '|' + Index::ExportField(dump.substr(1, end - 1)) + dump.substr(end);
}

// The page text from its first blank on, when the blank is not its first character.
std::string TextTail(const std::string& text) {
    const std::size_t blank = text.find(' ');
    return blank == std::string::npos || blank == 0 ? text : text.substr(blank);
}

}  // namespace

void IndexKVFreeText::ExportToText(const std::string& folder, const std::string& caption1,
                                   const std::string& caption2, const std::string& prefix,
                                   std::int32_t resolution, Section& section, bool force,
                                   const std::shared_ptr<v5r::TaskProgress>& progress) {
    Open();
    const std::string filePrefix = ExportFilePrefix(prefix);
    const std::string target = GetExportFileName(folder, filePrefix);
    const Files& files = GetFiles();
    if (!IsOutOfDate(files.main, target, force) && !IsOutOfDate(files.flat, target, force))
        return;
    const std::shared_ptr<Document> document = section.GetDocument(false);
    ReportExportStart(progress, section);
    const std::int32_t count = reader_->GetRecordCount();
    Progress steps{progress, 0, 2 * count};
    const WorkFile work(folder + "tempSort.kvn");
    SortEntriesByPage(work.GetPath(), document ? document->GetPageCount() : 0, steps);
    ExportFile out(target);
    WriteSortedEntries(work.GetPath(), out.Out(), {caption1, caption2, prefix}, resolution,
                       section, steps);
    out.Commit();
    ReportExportDone(progress);
}

void IndexKVFreeText::SortEntriesByPage(const std::string& workPath, std::int32_t pageCount,
                                        Progress& steps) {
    const Access access(*reader_);
    V5R_MapFile builder;
    builder.Create(workPath);
    const std::int32_t count = reader_->GetRecordCount();
    for (std::int32_t record = 1; record <= count; ++record) {
        ReportStep(steps.progress, steps.step++, steps.total);
        V5R_FreeTextHit entry;
        reader_->ReadHitOf(record, entry);
        const std::int32_t page = reader_->HitNumber(entry);
        if (page < 0 || page >= pageCount)
            throw v5r::SubtaskFailedException("    ERROR:  Free Text Index Invalid - Please re-run");
        const std::string text = reader_->HitKeyText(entry);
        if (!text.empty()) {
            v5r::Rect box;
            for (const v5r::Rect& rect : reader_->HitRects(entry)) {
                if (rect.IsEmpty()) continue;
                box = rect;
                break;
            }
            std::ostringstream data;
            data << box.x << '|' << box.y << '|' << box.width << '|' << box.height << '|'
                 << ExportField(text);
            std::ostringstream dump;
            reader_->Dump(record, dump);
            data << CleanDump(dump.str());
            const std::string key = PageKey(page);
            const std::string bytes = data.str();
            if (!builder.AddRecord(static_cast<int>(key.size()), key.data(),
                                   static_cast<int>(bytes.size()), bytes.data()))
                throw V5R_EXCEPTION("cannot write " + workPath + " (entry " +
                                    std::to_string(record) + " is too large)");
        }
        CheckAbort(steps.progress);
    }
    if (!builder.Finish(-1)) throw V5R_EXCEPTION("cannot write " + workPath);
}

void IndexKVFreeText::WriteSortedEntries(const std::string& workPath, std::ostream& out,
                                         const std::array<std::string, 3>& captions,
                                         std::int32_t resolution, Section& section,
                                         Progress& steps) {
    V5R_MapFile sorted;
    sorted.Attach(workPath, 0);
    const std::string lead =
        ExportField(captions[0]) + '|' + ExportField(captions[1]) + '|' + ExportField(captions[2]);
    PdfDevice_Interactive device;
    std::int32_t lastPage = -1;
    const auto count = static_cast<std::int32_t>(sorted.GetRecordCountOfFile());
    for (std::int32_t record = 1; record <= count; ++record) {
        ReportStep(steps.progress, steps.step++, steps.total);
        const std::string key(sorted.GetKey(record), static_cast<std::size_t>(sorted.GetKeyLen(record)));
        const v5r::FieldList fields(
            std::string(sorted.GetData(record), static_cast<std::size_t>(sorted.GetDataLen(record))),
            "|\r");
        if (fields.size() < 9)
            throw V5R_EXCEPTION("damaged record " + std::to_string(record) + " in " + workPath);
        const v5r::Rect box{static_cast<double>(fields.GetInt(0)), static_cast<double>(fields.GetInt(1)),
                            static_cast<double>(fields.GetInt(2)), static_cast<double>(fields.GetInt(3))};
        const PageLocation location(v5r::ParseLeadingInt(key), box.x, box.y, {box});
        const HitPlace place =
            LocateHitOnPage(device, section, location, resolution, lastPage, false);
        if (!fields[4].empty()) {
            out << lead << '|' << ExportField(TextTail(place.positionKey));
            for (std::size_t i = 4; i < 9; ++i) out << '|' << fields[i];
            const v5r::Rect& r = place.rectangle;
            out << '|' << r.x << '|' << r.y << '|' << r.width << '|' << r.height << '\n';
        }
        CheckAbort(steps.progress);
    }
}

}  // namespace Kv
