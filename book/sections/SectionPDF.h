#pragma once
// A section whose pages are the pages of one PDF file or URL. The document is opened on first
// use and shared in two forms: the PdfDocument itself for code that works on PDF objects, and a
// PdfDocumentProxy for code that needs only pages and labels. A brochure or tear-page section
// starts with a new, empty document and gets its file when it is saved.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/sections/PdfDocumentProxy.h"
#include "book/sections/Section.h"

class PdfDocument;
struct PdfPagePicture;

namespace v5r {
class FileFault;
class TimeStamp;
}

namespace Kv {

class PageJpegWorkers;

class SectionPDF : public Section {
public:
    // A brochure or tear-page section: open from the start, with an empty document.
    SectionPDF(std::string name, std::int32_t sectionType, Book* book, std::int32_t recordNumber);
    // A section of the book file, opened on first use.
    SectionPDF(std::string name, std::int32_t sectionType, Book* book, std::string pdfPath,
               std::string pdfFileName, std::int32_t recordNumber, bool aggregate);
    ~SectionPDF() override;

    // True when the document is open; false when there is no path. A document read from a local
    // file whose size or modification time changed since is read again. A file that cannot be
    // opened or read throws its v5r::FileFault naming the file as the book names it: changed
    // while it was open when a document of this section read it and it changed since, else
    // missing, unreadable or damaged; the section stays closed and tries again at the next use.
    bool Open(bool classicRead);
    // The open document (null when there is no path); throws as Open does. The reads of the
    // section's document throw the file's fault the same way (see PdfDocumentProxy).
    std::shared_ptr<PdfDocument> GetPdfDocument(bool classicRead);
    std::shared_ptr<Document> GetDocument(bool classicRead) override;
    // Unloads the indexes and lets the document go; the next access opens it again.
    void Unload() override;
    bool TestAll() override { return false; }

    // Gives a new, empty document. The file at the PDF path is deleted only when this section
    // wrote it as a new file and it lies inside the book's folder.
    void ResetDocument() override;

    // Page edits: each takes a copy of a PDF page (a page of any other kind is ignored) and
    // tells every index after the document changed; a deletion tells them before. Positions
    // outside the document move to its nearest end; a deletion or title outside it does nothing.
    void AppendPage(Page* page, const std::string& title) override;
    void InsertPageBefore(Page* page, std::int32_t position, const std::string& title) override;
    void InsertPageAfter(Page* page, std::int32_t position, const std::string& title) override;
    void DeletePage(std::int32_t pageIndex) override;
    void SetPageTitle(std::int32_t pageIndex, const std::string& title) override;

    // Both open the document and read its pages and their beads: a file that fails them throws
    // its fault as Open does.
    std::shared_ptr<PdfArticle> GetArticleAt(const PageLocation& location,
                                             bool searchEarlier) override;
    bool HasArticles() override;
    bool MatchesLinkKey(const std::string& key) override;
    std::string MakeLinkKey(const std::string& link) override;
    std::string ResolveRelativeLink(const std::string& link) override;

    bool IsDefaultSection() override { return defaultSection_; }
    void SetDefaultSection(bool on) { defaultSection_ = on; }
    bool IsAggregate() override { return aggregate_; }
    void SetAggregate(bool on) { aggregate_ = on; }
    bool IsIncrementalAccess() override { return incrementalAccess_; }
    void SetIncrementalAccess(bool on) { incrementalAccess_ = on; }

    // "[64]" when the PDF file is missing, "[65]" when the popular-heading file is.
    bool Validate(std::vector<std::string>& errors) override;
    bool IsExportOutOfDate(const std::string& target, bool force) override;

    // Exports to PDF and JPEG. File names get ".pdf" or ".jpg" unless they end in it (any
    // case). The page exports to an existing PDF file append their pages to it. A file is
    // replaced only by a complete new one; the pictures of the JPEG worker replace none, each
    // takes the first free name with "-1", "-2" ... added.
    void ExportPdf(const std::string& path) override;
    bool ExportAllPagesJpeg(const std::string& path) override;
    void ExportArticlePdf(const PdfArticleRef& article, const std::string& path,
                          bool withCover) override;
    bool ExportArticleJpeg(const PdfArticleRef& article, const std::string& path,
                           const std::string& coverPath) override;
    void ExportPagePdf(std::int32_t pageIndex, const std::string& path, bool withCover,
                       bool withInsert) override;
    bool ExportPageJpeg(std::int32_t pageIndex, const std::string& path,
                        const std::string& coverPath) override;
    void ExportPagesPdf(const std::vector<std::int32_t>& pages, const std::string& path,
                        bool withCover, bool withInsert) override;
    void ExportPageRangePdf(std::int32_t first, std::int32_t last, const std::string& path,
                            bool withCover) override;
    bool ExportPagesJpeg(const std::vector<std::int32_t>& pages, const std::string& path,
                         const std::string& coverPath) override;
    bool ExportPageRangeJpeg(std::int32_t first, std::int32_t last, const std::string& path,
                             const std::string& coverPath) override;
    void ExportCoverImage(const std::string& path) override;

    // The production exports. Their work lives in the export layer above the sections, which
    // installs it (once, before a section exports); without it they throw V5R_EXCEPTION.
    struct ProductionExports {
        std::function<bool(SectionPDF&, const std::string& outputFolder, std::int32_t kind,
                           const ZoomSizeList& zoomSizes, std::int32_t first, std::int32_t last,
                           const std::shared_ptr<v5r::TaskProgress>& progress)>
            webEdition;
        std::function<void(SectionPDF&, const std::string& exportRoot, const std::string& firstKey,
                           const std::string& secondKey, bool force, std::int32_t kind,
                           const std::shared_ptr<v5r::TaskProgress>& progress)>
            sectionText;
        std::function<void(SectionPDF&, const std::string& exportRoot, bool force,
                           const std::shared_ptr<v5r::TaskProgress>& progress)>
            popularHeadings;
    };
    // Safe from any thread.
    static void InstallProductionExports(ProductionExports exports);
    void ExportPopularHeadings(const std::string& exportRoot, bool force,
                               std::shared_ptr<v5r::TaskProgress> progress) override;
    void ExportSectionText(const std::string& exportRoot, const std::string& firstKey,
                           const std::string& secondKey, bool force, std::int32_t webEditionKind,
                           std::shared_ptr<v5r::TaskProgress> progress) override;
    bool ExportWebEdition(const std::string& outputFolder, std::int32_t webEditionKind,
                          const ZoomSizeList& zoomSizes, std::int32_t first, std::int32_t last,
                          std::shared_ptr<v5r::TaskProgress> progress) override;

    // The two workers, reporting each page to the progress (which may be empty) and stopping
    // between pages on its cancel request with v5r::AbortException. A cancelled PDF export
    // writes nothing; a cancelled JPEG export keeps the pictures it finished.
    void ExportPagesPdf(const std::vector<std::int32_t>& pages, const std::string& path,
                        bool withCover, bool withInsert,
                        const std::shared_ptr<v5r::TaskProgress>& progress);
    bool ExportPagesJpeg(const std::vector<std::int32_t>& pages, const std::string& path,
                         const std::string& coverPath,
                         const std::shared_ptr<v5r::TaskProgress>& progress);

    // The frame the long exports share. Every report does nothing without a progress object.
    using WarningCounts = std::map<std::string, std::int32_t>;
    // Converts the page at the index, advances the index past the pages it converted and
    // answers the warnings logged for them. Throws when the page cannot be rendered.
    using PageConverter = std::function<WarningCounts(std::int32_t& pageIndex)>;
    // "3 of 120 Pages" and the fraction done.
    static void ReportProgress(const std::shared_ptr<v5r::TaskProgress>& progress,
                               std::int32_t done, std::int32_t total);
    // Reports the failed page (and its spread partner when it is a left-hand page with a page
    // after it) and moves the index past both.
    void ReportRenderFailure(std::int32_t& pageIndex,
                             const std::shared_ptr<v5r::TaskProgress>& progress);
    // "(" time ")" followed by the text.
    static void PushTimeStampLine(const std::shared_ptr<v5r::TaskProgress>& progress,
                                  const v5r::TimeStamp& stamp, const std::string& text);
    // One line per warning text; reachedIndex is the index of the next page to convert.
    static void PushDeviceWarnings(const std::shared_ptr<v5r::TaskProgress>& progress,
                                   const WarningCounts& warnings, std::int32_t reachedIndex);
    // Ends the task's run and throws v5r::AbortException when a cancel was requested.
    static void CheckCancel(const std::shared_ptr<v5r::TaskProgress>& progress);
    // Converts the pages first to last one step at a time; true when no page failed. A file
    // that changes on disk while the pages are converted ends the run after the page at hand,
    // with a line naming the file, and the run counts as failed.
    bool ConvertPages(std::int32_t first, std::int32_t last,
                      const std::shared_ptr<v5r::TaskProgress>& progress,
                      const PageConverter& convert);

    // The open document, kept for the length of a long export: while a hold lives, Open keeps
    // the document it has even when its file changes on disk (ConvertPages then ends the run),
    // so the document the export's devices point to stays the one they were given. Holds are
    // made and dropped on the thread that runs the export.
    class DocumentHold {
    public:
        // Throws the file's v5r::FileFault when the document cannot be opened.
        explicit DocumentHold(SectionPDF& section);
        ~DocumentHold();
        DocumentHold(const DocumentHold&) = delete;
        DocumentHold& operator=(const DocumentHold&) = delete;
        PdfDocument& Document() const { return *document_; }

    private:
        SectionPDF& section_;
        std::shared_ptr<PdfDocument> document_;
    };

    // Writes the open document: an update of its own file, or the whole document to the PDF
    // path (given paths replace the section's own first). False when there is no path.
    bool SaveDocument(const std::string& pdfPath, const std::string& pdfFileName);
    const std::string& GetPdfPath() const { return pdfPath_; }
    const std::string& GetPdfFileName() const { return pdfFileName_; }
    void SetPaths(const std::string& pdfPath, const std::string& pdfFileName);
    bool IsOpened() const { return opened_; }
    // True when the document is the one the section holds open, read from its file as the file
    // is now (edits not yet saved keep it so); false once the file was changed, cut or replaced
    // since, or the section let it go.
    bool HoldsAsRead(const Document& document) const;
    // The fault of a failed read of a document the section handed out (to an index, say):
    // changed while it was open unless the section holds it as read, else missing, unreadable or
    // damaged as the file is now.
    v5r::FileFault FaultOfRead(const PdfDocument& document) const;

private:
    // A local file as it was when the document read it: size and modification time.
    struct FileStamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        bool operator==(const FileStamp&) const = default;
    };
    // The file's stamp; none for a URL or a file that cannot be read.
    std::optional<FileStamp> StampOfFile() const;
    static std::optional<FileStamp> StampOf(const std::string& path);
    // The fault of the file named so in the book, at the path, after an open (opened false) or a
    // read failed: changed while it was open when it was read with the stamp and differs now,
    // else missing, unreadable or damaged as the file is now.
    static v5r::FileFault FaultOf(const std::string& named, const std::string& path,
                                  const std::optional<FileStamp>& read, bool opened);
    // The same for this section's file.
    v5r::FileFault FaultOfFile(bool opened) const;
    std::shared_ptr<PdfArticle> ArticleAt(const PageLocation& location, bool searchEarlier);
    // True when the open document, without edits of its own, was read from a file that has
    // changed since.
    bool FileChanged() const;
    void MakeEmptyDocument();
    // Opens the document; its page count, 0 when it cannot be opened.
    std::int32_t OpenedPageCount();
    void ReleaseDocument();
    bool MayDeleteFile() const;
    // The path itself when it ends in the extension (any case), else with it in lower case.
    static std::string WithExtension(const std::string& path, const std::string& extension);
    // Appends copies of pages of the document to the output.
    static void AppendPages(PdfDocument& output, PdfDocument& source, std::int32_t first,
                            std::int32_t last);
    static void AppendBookPages(PdfDocument& output, const std::string& file, bool allPages);
    // One page as a picture; false (with a line in the progress) when it was not written.
    bool WritePageJpeg(std::int32_t pageIndex, const std::string& path,
                       const std::shared_ptr<v5r::TaskProgress>& progress);
    bool SavePageJpeg(const PdfPagePicture& picture, std::int32_t pageIndex,
                      const std::string& path, const std::shared_ptr<v5r::TaskProgress>& progress);
    // One picture of a JPEG export: the list's position, its page, and whether the page is in
    // the document (a page that is not gets a name and no file).
    struct JpegPicture {
        std::int32_t position = 0;
        std::int32_t pageIndex = 0;
        bool drawn = false;
    };
    // The pictures of the list: one for each position, less the position after a spread that
    // starts at a position's page. A failure while looking for spreads ends the list there and
    // is kept in stop, to be thrown once the pictures before it are written.
    std::vector<JpegPicture> PlanJpegPictures(const std::vector<std::int32_t>& pages,
                                              std::exception_ptr& stop);
    // Threads that draw the pictures from copies of the file; null when the pictures are drawn
    // on this thread: one processor, fewer than two pictures, a URL, a document changed
    // since it was read, or a copy that could not be opened.
    std::unique_ptr<PageJpegWorkers> StartJpegWorkers(const std::vector<JpegPicture>& plan);

    std::string pdfPath_;
    std::string pdfFileName_;
    bool opened_ = false;
    std::shared_ptr<PdfDocument> pdf_;
    // The file as the open document read or last wrote it; none for a new or online document.
    std::optional<FileStamp> stamp_;
    // The file as the last document of this section read or wrote it, kept after the document
    // goes: a file that fails a later open was changed since, not damaged from the start.
    std::optional<FileStamp> readFrom_;
    bool defaultSection_ = false;
    bool aggregate_ = false;
    bool incrementalAccess_ = true;
    // The DocumentHold objects alive on this section.
    std::int32_t holds_ = 0;
    // The file this section wrote as a new file, the only one ResetDocument may delete.
    std::string createdFile_;
};

}  // namespace Kv
