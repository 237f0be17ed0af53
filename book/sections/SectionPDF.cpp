/*
 * Backs a section with one PDF file, which Open reads on first need and keeps until Unload. The
 * size and time of the file are noted at each open, so a later call can notice that the file was
 * replaced and read it again, and a failed read can be reported as a changed file. Page edits go
 * to the document and to the indexes together, so that their numbering stays in step. SaveDocument
 * writes the edits back, and ResetDocument returns the section to an empty document. Links between
 * books are compared and resolved as text against the path of the PDF.
 */
#include "book/sections/SectionPDF.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "book/Book.h"
#include "book/IsOutOfDate.h"
#include "book/NewFolders.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/FileRead.h"
#include "support/core/Paths.h"

namespace Kv {

namespace fs = std::filesystem;

namespace {

constexpr std::int16_t kPageRingSize = 3;

// Upper case, with '\' and ':' turned into '/'.
std::string NormalizeSeparators(const std::string& text) {
    std::string out = v5r::AsciiUpperCopy(text);
    for (char& c : out) {
        if (c == '\\' || c == ':') c = '/';
    }
    return out;
}

// Text without the character comes back whole, here and in FromLast. BeforeLast drops the
// character and FromLast keeps it: "/A/B" gives "/A" and "/B".
std::string BeforeLast(const std::string& text, char c) {
    const std::size_t p = text.rfind(c);
    return p == std::string::npos ? text : text.substr(0, p);
}

std::string FromLast(const std::string& text, char c) {
    const std::size_t p = text.rfind(c);
    return p == std::string::npos ? text : text.substr(p);
}

// Drops everything up to and including each "../"; answers how many there were.
int DropParentSteps(std::string& link) {
    int steps = 0;
    // The search restarts at the front because the erase shortens the text: "../../X/Y.PDF"
    // becomes "X/Y.PDF" with 2 steps.
    for (std::size_t p = link.find("../"); p != std::string::npos; p = link.find("../")) {
        link.erase(0, p + 3);
        ++steps;
    }
    return steps;
}

// Position of the last '\', else the last '/', else the last ':'.
std::size_t LastSeparator(const std::string& path) {
    // The kind of separator decides before its position: in "C:\A/B" the answer is 2, the '\',
    // although a '/' follows at 4.
    for (char c : {'\\', '/', ':'}) {
        const std::size_t p = path.rfind(c);
        if (p != std::string::npos) return p;
    }
    return std::string::npos;
}

// Both paths are made canonical first, so that ".." and symbolic links do not mislead the
// comparison. The folder must exist, and an error counts as not inside.
bool IsInside(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(file.parent_path(), error);
    if (error) return false;
    const fs::path base = fs::canonical(folder, error);
    if (error) return false;
    // Compares whole path components: for the folder /b/one, a parent /b/one/x uses up the
    // folder's components and is inside, while /b/one2 differs at the last one and is not.
    const auto mismatch = std::mismatch(base.begin(), base.end(), parent.begin(), parent.end());
    return mismatch.first == base.end();
}

// The bead's article, its title read now, while a failure to read it is still the file's fault:
// the article keeps the title, so later reads of it do not go to the file again.
std::shared_ptr<PdfArticle> ArticleOf(PdfBead& bead) {
    auto article = std::make_shared<PdfArticle>(bead.GetArticle());
    std::string title;
    article->GetTitle(title, false);
    return article;
}

// The dictionary of a PDF page; null for a page of another kind.
PdfDirectObj* PdfPageDictionary(Page* page) {
    // A null page also gives null, since the cast passes it through.
    auto* pdfPage = dynamic_cast<PdfPage*>(page);
    return pdfPage ? pdfPage->GetPageDict() : nullptr;
}

}  // namespace

SectionPDF::SectionPDF(std::string name, std::int32_t sectionType, Book* book,
                       std::int32_t recordNumber)
    : Section(std::move(name), sectionType, book) {
    SetRecordNumber(recordNumber);
    MakeEmptyDocument();
}

// The file is not touched here; the first call that needs the document opens it.
SectionPDF::SectionPDF(std::string name, std::int32_t sectionType, Book* book, std::string pdfPath,
                       std::string pdfFileName, std::int32_t recordNumber, bool aggregate)
    : Section(std::move(name), sectionType, book),
      pdfPath_(std::move(pdfPath)),
      pdfFileName_(std::move(pdfFileName)),
      aggregate_(aggregate) {
    SetRecordNumber(recordNumber);
}

SectionPDF::~SectionPDF() = default;

// Marks the section open without a stamp, so Open answers true at once without needing a path, and
// FileChanged finds nothing to compare.
void SectionPDF::MakeEmptyDocument() {
    pdf_ = std::make_shared<PdfDocument>();
    auto proxy = std::make_shared<PdfDocumentProxy>(pdf_);
    proxy->SetSpreadMode(2);
    document_ = std::move(proxy);
    opened_ = true;
}

// readFrom_ is left alone, so a fault reported after the release can still tell that the file has
// changed since it was read.
void SectionPDF::ReleaseDocument() {
    document_.reset();
    pdf_.reset();
    stamp_.reset();
    opened_ = false;
}

std::optional<SectionPDF::FileStamp> SectionPDF::StampOfFile() const {
    if (pdfPath_.empty() || v5r::IsUrl(pdfPath_)) return std::nullopt;
    return StampOf(v5r::ResolvePathNoCase(pdfPath_));
}

// Answers a stamp only when both size and time could be read, so a missing file compares as
// different from any stamp taken earlier.
std::optional<SectionPDF::FileStamp> SectionPDF::StampOf(const std::string& path) {
    std::error_code error;
    FileStamp stamp;
    stamp.size = fs::file_size(path, error);
    if (error) return std::nullopt;
    stamp.time = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    return stamp;
}

v5r::FileFault SectionPDF::FaultOf(const std::string& named, const std::string& path,
                                   const std::optional<FileStamp>& read, bool opened) {
    // A file that was stamped and is now gone also counts as changed. Without an earlier stamp, as
    // for a URL, the kind of fault comes from trying the file below.
    if (read && StampOf(path) != read) return {named, v5r::FileFault::Kind::kChanged};
    // The file is looked for where it was opened, which may differ from the book's name for it
    // in letter case.
    const v5r::FileFault found =
        opened ? v5r::FileFault::NotRead(path) : v5r::FileFault::NotOpened(path);
    return {named, found.GetKind()};
}

v5r::FileFault SectionPDF::FaultOfFile(bool opened) const {
    const std::string path = v5r::IsUrl(pdfPath_) ? pdfPath_ : v5r::ResolvePathNoCase(pdfPath_);
    // While Open is still reading, readFrom_ holds the stamp of the previous successful open,
    // because the new one is stored only at the end.
    return FaultOf(pdfPath_, path, readFrom_, opened);
}

// A stamp exists only while a document is held, so testing it first also guards the use of pdf_.
bool SectionPDF::FileChanged() const {
    // Edits not yet saved keep their document.
    return stamp_ && !pdf_->DiffersFromFile() && StampOfFile() != stamp_;
}

bool SectionPDF::HoldsAsRead(const Document& document) const {
    return opened_ && document_.get() == &document && !FileChanged();
}

v5r::FileFault SectionPDF::FaultOfRead(const PdfDocument& document) const {
    const bool asRead = opened_ && pdf_.get() == &document && !FileChanged();
    // A document that is no longer the one held, or whose file has since been replaced, is
    // reported as changed without trying the file.
    if (!asRead) return {pdfPath_, v5r::FileFault::Kind::kChanged};
    return FaultOfFile(true);
}

bool SectionPDF::Open(bool classicRead) {
    // A count in holds_ keeps the document even when its file was replaced. Otherwise the indexes
    // are unloaded with it and the file is read again below.
    if (opened_ && holds_ == 0 && FileChanged()) Unload();
    // A later call does not change the mode: classicRead counts only for the call that really
    // opens the file.
    if (opened_) return true;
    if (pdfPath_.empty()) return false;
    auto pdf = std::make_shared<PdfDocument>();
    if (!incrementalAccess_) pdf->SetReadMode('4');
    const std::string path = v5r::IsUrl(pdfPath_) ? pdfPath_ : v5r::ResolvePathNoCase(pdfPath_);
    // Taken before the read, so a file replaced during the read differs from its stamp afterwards.
    const std::optional<FileStamp> stamp = StampOfFile();
    const bool initialized =
        v5r::ReadFile([&] { return pdf->Init(path, classicRead, kPageRingSize); },
                      [this] { return FaultOfFile(true); });
    // No member has been set yet, so after a failure the section stays closed and the next call
    // tries again.
    if (!initialized) throw FaultOfFile(false);
    pdf->SetPageParity(IsFacingModeFlipped() ? ',' : '+');
    // The document's reads fail with the fault of the file as this open found it, whoever holds
    // the document by then.
    auto proxy = std::make_shared<PdfDocumentProxy>(
        pdf, [named = pdfPath_, path, stamp] { return FaultOf(named, path, stamp, true); });
    pdf_ = std::move(pdf);
    const std::int32_t answer = proxy->SetSpreadMode(classicRead ? 0 : 2);
    document_ = std::move(proxy);
    stamp_ = stamp;
    readFrom_ = stamp;
    opened_ = true;
    // The section counts as open even when this is false. OpenedPageCount therefore looks at
    // opened_, while the article searches go by this answer.
    return answer != 0;
}

// Null when the section has no path and no empty document; a file that cannot be opened makes Open
// throw.
std::shared_ptr<PdfDocument> SectionPDF::GetPdfDocument(bool classicRead) {
    Open(classicRead);
    return pdf_;
}

std::shared_ptr<Document> SectionPDF::GetDocument(bool classicRead) {
    Open(classicRead);
    return document_;
}

// Edits not yet saved are dropped with the section's hold on the document. A section without a
// path then has no document until ResetDocument makes one.
void SectionPDF::Unload() {
    Section::Unload();
    ReleaseDocument();
}

bool SectionPDF::MayDeleteFile() const {
    // Only a local file that SaveDocument wrote under the current path qualifies; one that was
    // merely opened does not.
    if (pdfPath_.empty() || createdFile_ != pdfPath_ || v5r::IsUrl(pdfPath_)) return false;
    Book* book = GetBook();
    if (!book || book->GetFolder().empty() || v5r::IsUrl(book->GetFolder())) return false;
    return IsInside(fs::path(pdfPath_), fs::path(book->GetFolder()));
}

void SectionPDF::ResetDocument() {
    // Must come before createdFile_ is cleared, since the permission rests on it. A failed removal
    // is ignored.
    if (MayDeleteFile()) {
        std::error_code error;
        fs::remove(pdfPath_, error);
    }
    createdFile_.clear();
    Section::Unload();
    ReleaseDocument();
    // The empty document was read from no file, so the old stamp must not colour later faults.
    readFrom_.reset();
    defaultSection_ = false;
    aggregate_ = false;
    incrementalAccess_ = true;
    MakeEmptyDocument();
}

std::int32_t SectionPDF::OpenedPageCount() {
    Open(false);
    return opened_ ? pdf_->GetPageCount() : 0;
}

void SectionPDF::AppendPage(Page* page, const std::string& title) {
    PdfDirectObj* dictionary = PdfPageDictionary(page);
    if (!dictionary) return;
    // Counted before the insertion, so it is the old last page: 4 for five pages, and 0 for an
    // empty document. The call also opens the document, which is why opened_ is tested only
    // afterwards.
    const std::int32_t last = std::max(OpenedPageCount() - 1, 0);
    if (!opened_) return;
    pdf_->InsertPageAfter(*dictionary, -1);
    NotifyIndexes([&](Index& index) { index.InsertEntryAfter(last, title); });
}

void SectionPDF::InsertPageBefore(Page* page, std::int32_t position, const std::string& title) {
    PdfDirectObj* dictionary = PdfPageDictionary(page);
    if (!dictionary) return;
    const std::int32_t count = OpenedPageCount();
    if (!opened_) return;
    // A position outside the document means the front: with three pages, 3 becomes 0. The indexes
    // receive the corrected number too.
    if (position < 0 || position >= count) position = 0;
    pdf_->InsertPageBefore(*dictionary, position);
    NotifyIndexes([&](Index& index) { index.InsertEntryBefore(position, title); });
}

void SectionPDF::InsertPageAfter(Page* page, std::int32_t position, const std::string& title) {
    PdfDirectObj* dictionary = PdfPageDictionary(page);
    if (!dictionary) return;
    const std::int32_t count = OpenedPageCount();
    if (!opened_) return;
    // Here a position outside the document becomes -1, the value AppendPage uses for the end.
    if (position < 0 || position >= count) position = -1;
    pdf_->InsertPageAfter(*dictionary, position);
    NotifyIndexes([&](Index& index) { index.InsertEntryAfter(position, title); });
}

void SectionPDF::DeletePage(std::int32_t pageIndex) {
    // A valid page number implies a count above 0 and so an open document, which makes the use of
    // pdf_ below sound.
    if (pageIndex < 0 || pageIndex >= OpenedPageCount()) return;
    // The indexes are told while the page is still in the document; the insertions tell them
    // afterwards.
    NotifyIndexes([&](Index& index) { index.DeleteEntry(pageIndex); });
    pdf_->DeletePage(pageIndex);
}

void SectionPDF::SetPageTitle(std::int32_t pageIndex, const std::string& title) {
    if (pageIndex < 0 || pageIndex >= OpenedPageCount()) return;
    NotifyIndexes([&](Index& index) { index.RenameEntry(pageIndex, title); });
}

std::shared_ptr<PdfArticle> SectionPDF::GetArticleAt(const PageLocation& location,
                                                     bool searchEarlier) {
    if (!Open(false)) return nullptr;
    return v5r::ReadFile([&] { return ArticleAt(location, searchEarlier); },
                         [this] { return FaultOfFile(true); });
}

std::shared_ptr<PdfArticle> SectionPDF::ArticleAt(const PageLocation& location,
                                                  bool searchEarlier) {
    PdfArticleIndex threads(*pdf_);
    if (!threads.HasThreads()) return nullptr;
    const std::int32_t pageIndex = location.GetPageIndex();
    if (pageIndex < 0 || pageIndex >= pdf_->GetPageCount()) return nullptr;
    PdfPage* page = pdf_->GetPage(pageIndex);
    if (PdfBead* bead = page->GetArticleBeadAt(v5r::Point{location.GetX(), location.GetY()})) {
        return ArticleOf(*bead);
    }
    if (!searchEarlier) return nullptr;
    // From page 4 this tries 3, 2, 1 and 0, each from its last bead to its first, and passes over
    // cut markers. The other beads of the starting page are not considered.
    for (std::int32_t earlier = pageIndex - 1; earlier >= 0; --earlier) {
        PdfPage* before = pdf_->GetPage(earlier);
        for (std::int32_t i = before->GetBeadCount() - 1; i >= 0; --i) {
            PdfBead* bead = before->GetBead(i);
            if (bead && !bead->IsCutMarker()) return ArticleOf(*bead);
        }
    }
    return nullptr;
}

bool SectionPDF::HasArticles() {
    // A section that is not interactive answers without opening its file.
    if (!IsInteractive() || !Open(false)) return false;
    return v5r::ReadFile([this] { return PdfArticleIndex(*pdf_).HasThreads(); },
                         [this] { return FaultOfFile(true); });
}

std::string SectionPDF::MakeLinkKey(const std::string& link) {
    std::string key = NormalizeSeparators(link);
    if (link.empty() || link.front() == '/') return key;
    const std::string folder = BeforeLast(NormalizeSeparators(pdfPath_), '/');
    const std::string parentFolder = BeforeLast(folder, '/');
    const std::size_t slash = key.rfind('/');
    // A bare file name belongs to the PDF's own folder: for /b/one/doc.pdf, "x.pdf" becomes
    // "/ONE/X.PDF".
    if (slash == std::string::npos) return FromLast(folder, '/') + "/" + key;
    // Looks for a dot just before the last slash, and must do so before the parent steps are
    // dropped. For the same PDF "../x.pdf" gives "/B/X.PDF", while "../two/x.pdf" already names
    // its folder and gives "TWO/X.PDF".
    const bool upward = slash > 0 && key[slash - 1] == '.';
    DropParentSteps(key);
    return upward ? FromLast(parentFolder, '/') + "/" + key : key;
}

bool SectionPDF::MatchesLinkKey(const std::string& key) {
    // The key may stand anywhere in the path, so an empty key matches every PDF section.
    return NormalizeSeparators(pdfPath_).find(NormalizeSeparators(key)) != std::string::npos;
}

std::string SectionPDF::ResolveRelativeLink(const std::string& link) {
    std::string relative = link;
    for (char& c : relative) {
        if (c == '\\' || c == ':') c = '/';
    }
    const int steps = DropParentSteps(relative);
    std::string base = pdfPath_;
    // Runs once more than there are steps, because the first cut removes the file name. For
    // /b/one/doc.pdf and "../two/x.pdf" the base becomes /b/one, then /b, and the result is
    // /b/two/x.pdf.
    for (int cut = 0; cut <= steps; ++cut) {
        const std::size_t p = LastSeparator(base);
        if (p != std::string::npos) base.erase(p);
    }
    const std::size_t own = LastSeparator(pdfPath_);
    // The link takes on the separator of the PDF's own path, so a path with '\' gives a result
    // with '\' throughout the linked part.
    const char separator = own == std::string::npos ? '/' : pdfPath_[own];
    for (char& c : relative) {
        if (c == '/' || c == '\\' || c == ':') c = separator;
    }
    std::string resolved = base + separator + relative;
    v5r::NormalizeUrl(resolved);
    return resolved;
}

bool SectionPDF::Validate(std::vector<std::string>& errors) {
    bool valid = true;
    std::error_code error;
    // A folder at this path, or an error while looking, counts as missing. The check below still
    // runs, so both messages can be added.
    if (!fs::is_regular_file(v5r::ResolvePathNoCase(pdfPath_), error)) {
        errors.push_back("[64] PDF file missing: " + pdfPath_ + ".");
        valid = false;
    }
    const std::string& heading = GetPopularHeadingFile();
    if (!heading.empty() && !fs::exists(v5r::ResolvePathNoCase(heading), error)) {
        errors.push_back("[65] Popular heading file missing: " + heading + ".");
        valid = false;
    }
    return valid;
}

bool SectionPDF::IsExportOutOfDate(const std::string& target, bool force) {
    return IsOutOfDate(pdfPath_, target, force);
}

void SectionPDF::SetPaths(const std::string& pdfPath, const std::string& pdfFileName) {
    // The stamp belongs to the old path; kept for a new one, it would make FaultOf report the new
    // file as changed.
    if (pdfPath != pdfPath_) readFrom_.reset();
    pdfPath_ = pdfPath;
    pdfFileName_ = pdfFileName;
}

bool SectionPDF::SaveDocument(const std::string& pdfPath, const std::string& pdfFileName) {
    // Without an open document there are no edits to write, so this succeeds before the paths are
    // looked at.
    if (!opened_) return true;
    if (!pdfPath.empty()) {
        SetPaths(pdfPath, pdfFileName);
    } else if (pdfPath_.empty()) {
        return false;
    }
    const std::size_t folderEnd = LastSeparator(pdfPath_);
    std::optional<NewFolders> folders;
    if (folderEnd != std::string::npos && !v5r::IsUrl(pdfPath_))
        folders.emplace(pdfPath_.substr(0, folderEnd));
    if (pdf_->IsFileAvailable()) {
        pdf_->Save();
        // Renews the stamp after the section's own write, so the next Open does not take it for a
        // change from outside and read the file again.
        if (stamp_) stamp_ = readFrom_ = StampOfFile();
        return true;
    }
    pdf_->SaveAs(pdfPath_, true);
    // Reached only when SaveAs did not throw.
    if (folders) folders->Keep();
    // Records the file as written by this section, which MayDeleteFile later requires.
    createdFile_ = pdfPath_;
    // The next use opens the file just written and takes its stamp.
    Unload();
    return true;
}

}  // namespace Kv
