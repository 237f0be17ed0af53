/*
 * Writes a section's data as text files of records separated by bars: the section itself, its page
 * labels, its list of indexes and the indexes' own text. Export reopens the section and sets the
 * two keys and the group prefix, which Record puts in front of every line, so it must run before
 * any writer. WriteFiles then fills a work folder, testing for each of the first three files
 * whether it is out of date, and Export commits the set at the end.
 */
#include "export/SectionTextExport.h"

#include <cstdio>

#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "export/ExportLock.h"
#include "export/FileSetReplacement.h"
#include "export/WholeFile.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/FileFault.h"
#include "support/core/TaskProgress.h"
#include "support/core/TimeStamp.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

constexpr std::int32_t kResolution = 100;

std::string Flag(bool on) { return on ? "1" : "0"; }

std::string LeadingBlanksRemoved(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Text made only of blanks, or empty text, becomes empty. Other white space is kept.
    text.erase(0, first == std::string::npos ? text.size() : first);
    return text;
}

PdfDocument& DocumentOf(SectionPDF& section) {
    std::shared_ptr<PdfDocument> document = section.GetPdfDocument(true);
    if (!document) throw v5r::FileFault::NotRead(section.GetPdfPath());
    return *document;
}

bool BookOutOfDate(SectionPDF& section, const std::string& file, bool force) {
    const Book* book = section.GetBook();
    // Without a book there is nothing to compare with, so the file counts as out of date.
    return force || !book || book->IsExportOutOfDate(file);
}

}  // namespace

std::string SectionTextExport::Field(std::string_view value) {
    std::string out;
    // Keeps one value inside one field of one line: "A|B" becomes "A%7CB". The percent sign itself
    // is not escaped.
    for (char c : value) {
        switch (c) {
            case '|': out += "%7C"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            default: out += c;
        }
    }
    return out;
}

std::int32_t SectionTextExport::LayoutCode(std::int32_t kind, std::int32_t groupType,
                                           std::int32_t flashLayout) {
    // The group type matters only for kind 1: group type 9 gives 2 and group type 4 gives 0. Kinds
    // 3 to 5 pass the book's flash layout through, and an unknown kind gives 0.
    switch (kind) {
        case 1: return groupType == 2 || groupType == 3 || groupType == 9 || groupType == 10 ? 2 : 0;
        case 2: return 1;
        case 3:
        case 4:
        case 5: return flashLayout;
        case 6: return 3;
        default: return 0;
    }
}

std::string SectionTextExport::Record(std::initializer_list<std::string> fields) const {
    // The group goes in unescaped because Export formats it from a number. With keys "A" and "B",
    // group type 7 and one field "x" the line is "A|B|007|x".
    std::string line = Field(first_) + "|" + Field(second_) + "|" + group_;
    for (const std::string& field : fields) line += "|" + Field(field);
    return line + "\n";
}

bool SectionTextExport::OpenAction(std::int32_t& page) {
    PdfDocument& document = DocumentOf(section_);
    // Set first, so the page is 0 both without an open action and with one whose target is not
    // understood. The return value tells only whether the catalog has the entry.
    page = 0;
    PdfDirectObj* action = PdfFetchKey(document.GetCatalog(), "/OpenAction", 0);
    if (!action) return false;
    PdfDirectObj* destination = action;
    // The entry is either a destination array or an action dictionary that holds the destination
    // under "/D". A destination given by name is not an array and leaves the page at 0.
    if (action->GetKind() == PdfDirectObj::kDict) destination = PdfFetchKey(action, "/D", 0);
    if (destination && destination->GetKind() == PdfDirectObj::kArray && destination->GetElementCount() > 0) {
        PdfDirectObj* target = destination->GetElements().front().get();
        // A page reference is turned into its page number, with a negative result raised to 0. A
        // plain integer is taken as it stands.
        if (target->GetKind() == PdfDirectObj::kRef) page = std::max(0, document.GetPageNumber(target->GetRefNum()));
        else if (target->GetKind() == PdfDirectObj::kInteger) page = target->GetInteger();
    }
    return true;
}

void SectionTextExport::WriteSection(const std::string& file, std::int32_t kind) {
    std::int32_t openPage = 0;
    const bool opens = OpenAction(openPage);
    const Book* book = section_.GetBook();
    // A section without a book uses the default layout.
    const std::int32_t layout = book ? book->GetFlashPageLayout() : Book::kDefaultFlashPageLayout;
    WholeFile::Write(
        file, Record({section_.GetName(), std::to_string(section_.GetSectionType()),
                      std::to_string(DocumentOf(section_).GetPageCount()),
                      std::to_string(kResolution), Flag(section_.IsAggregate()),
                      std::to_string(section_.GetGroupType()), Flag(section_.IsInteractive()),
                      Flag(opens), std::to_string(openPage), Flag(section_.IsFacingPagesAllowed()),
                      std::to_string(LayoutCode(kind, section_.GetGroupType(), layout))}));
}

void SectionTextExport::WritePageLabels(const std::string& file,
                                        const std::shared_ptr<v5r::TaskProgress>& progress) {
    SectionPDF::PushTimeStampLine(progress, v5r::TimeStamp(),
                                  " Exporting Page Labels for section: " + section_.GetName());
    PdfDocument& document = DocumentOf(section_);
    std::string text;
    const std::int32_t count = document.GetPageCount();
    for (std::int32_t index = 0; index < count; ++index) {
        SectionPDF::ReportProgress(progress, index, count);
        const std::string label = LeadingBlanksRemoved(document.GetPageLabelText(index, false));
        bool marked = false;
        {
            // The page is in use only for the two note lookups; the braces end that use before the
            // labels are built.
            PdfPageUse page(document, index);
            marked = page.get()->HasNoteByAuthor("LEFT") || page.get()->HasNoteByAuthor("RIGHT");
        }
        // For a double truck the last field is the label asked for with true, with its leading
        // blanks kept; for any other page it repeats the trimmed label.
        const std::string shown =
            document.IsDoubleTruck(index) ? document.GetPageLabelText(index, true) : label;
        text += Record({std::to_string(index), label,
                        document.IsRightPage(index) ? "RIGHT" : "LEFT", Flag(marked), shown});
        SectionPDF::CheckCancel(progress);
    }
    // The records are gathered in memory and written in one go, so an exception inside the loop
    // leaves no partly written label file.
    WholeFile::Write(file, text);
    SectionPDF::PushTimeStampLine(progress, v5r::TimeStamp(), " Done");
}

void SectionTextExport::WriteIndexList(const std::string& file) {
    std::string text;
    // One record per index, in the section's own order; a section without indexes gives an empty
    // file.
    for (std::size_t i = 0; i < section_.GetIndexCount(); ++i)
        text += Record({std::to_string(section_.GetIndex(i)->GetRoleId())});
    WholeFile::Write(file, text);
}

void SectionTextExport::Export(const std::string& root, const std::string& firstKey,
                               const std::string& secondKey, bool force, std::int32_t kind,
                               const std::shared_ptr<v5r::TaskProgress>& progress) {
    section_.Unload();
    // The failure is thrown before the lock is taken or any file is touched.
    if (!section_.Open(true)) throw v5r::FileFault::NotOpened(section_.GetPdfPath());
    first_ = firstKey;
    second_ = secondKey;
    char group[16];
    // Pads to three digits: group type 7 becomes "007" and 12 becomes "012". The buffer holds any
    // 32-bit number.
    std::snprintf(group, sizeof group, "%03d", static_cast<int>(section_.GetGroupType()));
    group_ = group;
    // The files of a run are written into a work folder in the root and take their places only
    // when all of them are written: a run that fails part-way never leaves one PDF's section
    // record beside another's page labels. The rest of the root (the web site's folders, other
    // exports) is neither copied nor moved. Runs that write into the root, replace it or a
    // folder above it take turns.
    const char* const failure = "cannot write ";
    // Declared before the file set, so the turn is given up only after the set has been destroyed.
    const ExportLock::Turns turns = ExportLock::InOrder({root}, failure);
    const std::string prefix = group_;
    // The test picks the files of this group: with prefix "007" it accepts "007section.out" and
    // refuses "012section.out". It refers to prefix, which is declared first and so outlives the
    // set.
    FileSetReplacement files(
        root, group_ + "section.out",
        [&prefix](const std::string& name) { return name.starts_with(prefix) && name.ends_with(".out"); },
        failure);
    // The slash is added here because WriteFiles joins the folder and file names as plain strings.
    WriteFiles(files.Work().string() + "/", force, kind, progress);
    files.Commit();
}

void SectionTextExport::WriteFiles(const std::string& root, bool force, std::int32_t kind,
                                   const std::shared_ptr<v5r::TaskProgress>& progress) {
    const std::string sectionFile = root + group_ + "section.out";
    if (BookOutOfDate(section_, sectionFile, force)) WriteSection(sectionFile, kind);
    const std::string labelFile = root + group_ + "page_label.out";
    // The page labels ask the section whether they are out of date, while the section record and
    // the index list ask the book.
    if (section_.IsExportOutOfDate(labelFile, force)) WritePageLabels(labelFile, progress);
    const std::string indexFile = root + group_ + "section_index.out";
    if (BookOutOfDate(section_, indexFile, force)) WriteIndexList(indexFile);
    SectionPDF::CheckCancel(progress);
    for (std::size_t i = 0; i < section_.GetIndexCount(); ++i) {
        try {
            section_.GetIndex(i)->ExportToText(root, first_, second_, group_, kResolution, section_, force,
                                               progress);
        } catch (const V5R_EXCEPTION& failure) {
            // An index that fails with this exception type is reported, if there is a progress,
            // and the next one is tried; the run can still be committed. Exceptions of other types
            // leave the loop and skip Commit.
            if (progress) progress->PushMessage(failure.what());
        }
    }
}

}  // namespace Kv
