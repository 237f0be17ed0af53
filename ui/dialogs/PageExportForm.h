#pragma once
// The controls the page exports share, wherever they sit (the "File Export" dialog, the pages
// of the brochure export): the type list of what the main view shows (Heading, Page, Page
// Range, Cover, each only when it applies), the description of the chosen type, the range
// fields, the cover check box, and for a file the name, format and folder. The form reads the
// view when it is made, checks the inputs, and writes the chosen pages to a file, asking before
// it replaces the file the export will actually write; its choices go to the tear-page
// settings of the preferences. Used on the user-interface thread only.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "book/sections/PdfArticleRef.h"
#include "support/core/FileFault.h"

namespace Kv {
class Book;
class Document;
class Image;
class Section;
}  // namespace Kv

class PageExportSource;
class wxChoice;
class wxWindow;

namespace MFC_Controls {

class PageExportForm {
public:
    static constexpr int kType = 1108;
    static constexpr int kDescription = 1128;
    static constexpr int kFrom = 1166;
    static constexpr int kTo = 1167;
    static constexpr int kFromLabel = 1169;
    static constexpr int kToLabel = 1168;
    static constexpr int kTotal = 1170;
    static constexpr int kAddCover = 1087;
    static constexpr int kFileName = 1106;
    static constexpr int kPdf = 1006;
    static constexpr int kJpeg = 1007;
    static constexpr int kFolder = 1016;
    static constexpr int kBrowse = 1107;
    static constexpr int kMaxQuietRange = 20;

    // Where the heading is looked for on the view's page.
    enum class HeadingPoint { kCaretWord, kPageCentre };

    // The controls are the window's children; messages are shown over it. The view outlives the
    // form (the form's window is a modal dialog over it).
    PageExportForm(PageExportSource& view, wxWindow& window, HeadingPoint headingPoint);

    // Takes the view's book, section, page and heading and builds the type list; the cover box
    // keeps the "TP_ADD_COVER" setting at every click. A section's file that cannot be read
    // leaves the list without the section's types and its fault in ReadFault.
    void Init();
    // The fault of the section's file met by Init; the form's window is not to be shown then.
    const std::optional<v5r::FileFault>& ReadFault() const { return readFault_; }
    // The format, folder and cover box from the settings.
    void InitFileFields();
    // Selects the type item of the current export type, else item 0.
    void SelectCurrentType();
    // Shows the description or the range fields of the chosen type; the chosen type becomes the
    // current export type.
    void OnTypeChanged();

    // The chosen item; -1 when nothing is (an absent type's item is -1 too, so test first).
    int Chosen() const;
    bool IsCover() const { return Chosen() >= 0 && Chosen() == coverItem_; }
    bool IsHeading() const { return Chosen() >= 0 && Chosen() == headingItem_; }
    bool IsPage() const { return Chosen() >= 0 && Chosen() == pageItem_; }
    bool IsRange() const { return Chosen() >= 0 && Chosen() == rangeItem_; }
    bool AddsCover() const;

    // The heading's title, with the count form "%s (%d)" when asked.
    std::string HeadingText(bool withCount) const;
    const PdfArticleRef& Heading() const { return heading_; }
    Kv::Book* Book() const { return book_; }
    Kv::Section* Section() const { return section_; }
    std::int32_t Page() const { return page_; }
    const std::shared_ptr<Kv::Document>& Document() const { return document_; }
    // The book's cover when it is a one-page PDF; null otherwise.
    Kv::Image* PdfCover() const;
    // The cover's page name: the book's name and "Cover", made a file name.
    std::string CoverName() const;

    // Page indexes of the range's labels (-1 for a label that names no page).
    void RangeIndexes(std::int32_t& first, std::int32_t& last) const;
    // Tells what is wrong with the range; false then.
    bool ValidateRange();
    // Asks the long-range warning for a span of more than kMaxQuietRange pages; false unless the
    // user answered Yes.
    bool ConfirmSpan(std::int32_t first, std::int32_t last);
    // Tells the first fault of the name and folder; when they are sound, asks before replacing
    // the file that will be written. False when something is wrong or the user declined.
    bool ValidateFile();
    // Every check of a file export in turn: a chosen type, the range, the name and folder;
    // the first that fails is told and ends the checks.
    bool ValidateFileExport();
    // Writes the chosen pages to the file (or files); the format, folder and cover box are kept
    // in the settings first. False when the user declined the range warning. A section's file
    // changed since the form read it throws its fault before anything is written.
    bool ExportToFile();
    // Throws the section's fault when its file changed since the form read it (SourceFault).
    void CheckSource() const;
    // The fault of the section's file after a read of it failed: changed while it was open when
    // it changed since the form read it, else missing or damaged as the file is now.
    v5r::FileFault SourceFault() const;
    // What to tell of a failed export, in the program's words: a file's own fault, else the file
    // the export was writing could not be written.
    std::string FailureText(const std::exception_ptr& failure) const;

    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    void Tell(const std::string& text) const;
    wxWindow* Control(int id) const;
    wxChoice* Types() const { return types_; }

private:
    void BuildTypeList();
    bool FindHeading();
    bool IsJpeg() const;
    // A single file is written, which may replace one there.
    bool WritesOneFile(bool jpeg) const;
    bool ExportChosen(const std::string& folder, const std::string& name, bool jpeg, bool addCover,
                      const std::string& coverPath);

    PageExportSource& view_;
    wxWindow& window_;
    HeadingPoint headingPoint_;
    wxChoice* types_ = nullptr;
    Kv::Book* book_ = nullptr;
    Kv::Section* section_ = nullptr;
    std::int32_t page_ = -1;
    std::shared_ptr<Kv::Document> document_;
    PdfArticleRef heading_;
    std::optional<v5r::FileFault> readFault_;
    // The file (or, for pictures of several pages, the folder) the export writes.
    std::string target_;
    int coverItem_ = -1;
    int headingItem_ = -1;
    int pageItem_ = -1;
    int rangeItem_ = -1;
};

}  // namespace MFC_Controls
