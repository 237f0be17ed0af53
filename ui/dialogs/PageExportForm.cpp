/*
 * Drives the shared export controls from the view's state to the written file. Init takes the
 * book, section, page and document and builds the type list, whose remembered item indexes decide
 * what IsPage, IsRange and the other tests answer. For a file export ValidateFileExport comes
 * first and ExportToFile second; both read the controls afresh, so the inputs must not change in
 * between. ExportToFile keeps the settings, checks the source and hands over to ExportChosen;
 * FailureText turns an exception from it into a message.
 */
#include "ui/dialogs/PageExportForm.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <filesystem>

#include "book/Book.h"
#include "book/PageLocation.h"
#include "book/Preferences_for_windows.h"
#include "book/sections/BookImages.h"
#include "book/sections/PageViewLog.h"
#include "book/sections/Section.h"
#include "book/sections/SectionPDF.h"
#include "platform/shell/UserFolders.h"
#include "support/core/Paths.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/ExportTarget.h"
#include "ui/dialogs/PageExportSource.h"
#include "ui/listings/CleanFileName.h"

namespace MFC_Controls {

namespace fs = std::filesystem;

namespace {

constexpr int kHeadingText = 166;
constexpr int kPageText = 167;
constexpr int kRangeText = 272;
constexpr int kCoverText = 165;
constexpr int kInvalidRange = 273;
constexpr int kBelowOne = 274;
constexpr int kNotBefore = 275;
constexpr int kPastEnd = 276;
constexpr int kLongRange = 277;
constexpr int kTotalPages = 278;
constexpr int kNoName = 187;
constexpr int kBadFolder = 188;
constexpr int kReplace = 199;
constexpr int kBadName = 200;
constexpr int kSectionWithHeadings = 4;
constexpr const char* kNotWritten = " could not be written.";

// The log types of the page exports.
constexpr std::int32_t kLogPage = 12;
constexpr std::int32_t kLogHeading = 13;
constexpr std::int32_t kLogCover = 14;
constexpr std::int32_t kLogRange = 17;

// The string with its first %s replaced by the text, whole; a publisher's string is never a
// format, so any other '%' in it shows as it is.
std::string Formatted(int id, const std::string& text) {
    // A string without %s comes back unchanged, and the text is then not shown.
    std::string formatted = UiResources::LoadString(id);
    const std::size_t at = formatted.find("%s");
    if (at != std::string::npos) formatted.replace(at, 2, text);
    return formatted;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // For " iv " the first kept character is at 1 and the last at 2, so the length is 2 - 1 + 1 =
    // 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void Log(std::int32_t page, std::int32_t type, const std::string& heading, std::int32_t count) {
    Kv::PageViewLog().Send(page, type, heading, std::string(), count);
}

wxString Caption(const wxWindow& window) {
    // The form's window may be a page inside a dialog, so the caption is taken from the top-level
    // window. The cast is needed because wxGetTopLevelParent takes a non-const pointer; nothing is
    // changed through it.
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(&window));
    return top ? top->GetLabel() : wxString();
}

}  // namespace

// Only stores its arguments; Init must run before the type list, document or heading can be used.
PageExportForm::PageExportForm(PageExportSource& view, wxWindow& window, HeadingPoint headingPoint)
    : view_(view), window_(window), headingPoint_(headingPoint) {}

wxWindow* PageExportForm::Control(int id) const { return window_.FindWindow(id); }

void PageExportForm::Init() {
    types_ = dynamic_cast<wxChoice*>(Control(kType));
    book_ = view_.GetCurrentBook();
    section_ = view_.GetSection();
    page_ = view_.GetPageIndex();
    // Reading the document or looking for the heading can throw after some types were already
    // appended. The handler therefore empties the list and resets every item index together, so
    // that no index is left pointing at an entry that is gone.
    try {
        if (section_) document_ = section_->GetDocument(false);
        BuildTypeList();
    } catch (const v5r::FileFault& fault) {
        readFault_ = fault;
        document_.reset();
        heading_ = PdfArticleRef();
        if (types_) types_->Clear();
        headingItem_ = pageItem_ = rangeItem_ = coverItem_ = -1;
    }
    if (auto* cover = dynamic_cast<wxCheckBox*>(Control(kAddCover))) {
        // SetValue sends no checkbox event, so loading the setting does not write it back.
        cover->SetValue(DialogHost::Get().GetPreferences().GetTearPageAddCover() != 0);
        cover->Bind(wxEVT_CHECKBOX, [cover](wxCommandEvent&) {
            DialogHost::Get().GetPreferences().SetTearPageAddCover(cover->GetValue() ? 1 : 0);
        });
    }
}

void PageExportForm::InitFileFields() {
    kvwin::Preferences_for_windows& preferences = DialogHost::Get().GetPreferences();
    // Format 1 means JPEG; any other stored value selects PDF.
    const bool jpeg = preferences.GetTearPageFileFormat() == 1;
    if (auto* radio = dynamic_cast<wxRadioButton*>(Control(jpeg ? kJpeg : kPdf)))
        radio->SetValue(true);
    std::string folder = preferences.GetTearPageExportPath();
    // The error_code overload keeps a path that cannot be examined from throwing; such a path
    // falls back to the default export folder, as a missing one does.
    std::error_code error;
    if (folder.empty() || !fs::exists(folder, error))
        folder = platform::shell::ExportFolder().string();
    SetText(kFolder, folder);
}

void PageExportForm::SelectCurrentType() {
    if (!types_ || types_->IsEmpty()) return;
    // The setting holds the type's displayed text, compared with case. A stored type that does not
    // apply now is not found, and item 0 is taken. Selecting it sends no choice event, so
    // OnTypeChanged does not run from here.
    const int found = types_->FindString(
        wxString::FromUTF8(DialogHost::Get().GetPreferences().GetCurrentTearPageExportType()),
        true);
    types_->SetSelection(found == wxNOT_FOUND ? 0 : found);
}

bool PageExportForm::FindHeading() {
    PdfCtrl* control = view_.GetPageControl();
    // Without a page control the heading is looked for at the page's origin.
    v5r::Point point{0, 0};
    if (control && headingPoint_ == HeadingPoint::kCaretWord) {
        point = control->WindowToPage(control->GetSelectionPoint());
    } else if (control) {
        const wxSize size = control->GetClientSize();
        // The middle of the visible area is used: a client area of 800 by 600 asks at 400, 300,
        // which is then converted to page coordinates.
        point = control->WindowToPage({size.GetWidth() / 2.0, size.GetHeight() / 2.0});
    }
    heading_ =
        PdfArticleRef(section_->GetArticleAt(Kv::PageLocation(page_, point.x, point.y), true));
    // An article without a title is not offered as a heading, though heading_ keeps it; IsHeading
    // goes by the list item and not by heading_.
    return !heading_.IsEmpty() && !heading_.GetTitle().empty();
}

// Each index is the one Append returns, so it depends on which types came before. With a page
// shown, no heading and a PDF cover, Page is 0, Page Range 1 and Cover 2.
void PageExportForm::BuildTypeList() {
    if (!types_) return;
    const bool pageShown = page_ >= 0;
    // Page and range need a document that is not a page description; the range alone does not need
    // a page to be shown.
    const bool pageExports = document_ && !document_->IsPageDescription();
    // The order of the tests matters: FindHeading uses section_ without testing it and relies on
    // the null test before it.
    if (pageShown && section_ && section_->GetSectionType() == kSectionWithHeadings &&
        FindHeading()) {
        headingItem_ = types_->Append(UiResources::LoadText(kHeadingText));
    }
    if (pageShown && pageExports) pageItem_ = types_->Append(UiResources::LoadText(kPageText));
    if (pageExports) rangeItem_ = types_->Append(UiResources::LoadText(kRangeText));
    if (PdfCover()) coverItem_ = types_->Append(UiResources::LoadText(kCoverText));
}

// Each level may be absent: the book, its image set, the cover. The returned pointer is not owned
// by the caller.
Kv::Image* PageExportForm::PdfCover() const {
    if (!book_) return nullptr;
    const std::shared_ptr<Kv::BookImages> images = book_->GetImages();
    if (!images || !images->cover || images->cover->GetKind() != Kv::Image::kPdfCover)
        return nullptr;
    return images->cover.get();
}

std::string PageExportForm::CoverName() const {
    std::string name =
        (book_ ? book_->GetName() : std::string()) + " " + UiResources::LoadString(kCoverText);
    CleanFileName(name);
    return name;
}

// A missing type list counts as no choice, so the Is tests are all false then.
int PageExportForm::Chosen() const { return types_ ? types_->GetSelection() : wxNOT_FOUND; }

bool PageExportForm::AddsCover() const {
    const auto* box = dynamic_cast<wxCheckBox*>(Control(kAddCover));
    return box && box->GetValue();
}

bool PageExportForm::IsJpeg() const {
    const auto* radio = dynamic_cast<wxRadioButton*>(Control(kJpeg));
    return radio && radio->GetValue();
}

std::string PageExportForm::Text(int id) const {
    wxWindow* control = Control(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) return edit->GetValue().utf8_string();
    return control ? control->GetLabel().utf8_string() : std::string();
}

void PageExportForm::SetText(int id, const std::string& text) {
    wxWindow* control = Control(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) {
        // ChangeValue, unlike SetValue, sends no text event, so filling a field does not look like
        // typing by the user.
        edit->ChangeValue(wxString::FromUTF8(text));
    } else if (control) {
        control->SetLabel(wxString::FromUTF8(text));
    }
}

void PageExportForm::Tell(const std::string& text) const {
    wxMessageDialog(&window_, wxString::FromUTF8(text), Caption(window_), wxOK).ShowModal();
}

std::string PageExportForm::HeadingText(bool withCount) const {
    if (heading_.IsEmpty()) return {};
    if (!withCount) return heading_.GetTitle();
    const auto [first, last] = heading_.GetPageRange();
    char buffer[256];
    // Both ends of the page range count: a heading on pages 4 to 6 gives 6 - 4 + 1 = 3, shown as
    // "Title (3)".
    std::snprintf(buffer, sizeof buffer, "%s (%d)", heading_.GetTitle().c_str(), last - first + 1);
    return buffer;
}

void PageExportForm::OnTypeChanged() {
    // The range fields are hidden and the description shown first, so each type starts from the
    // same layout whatever was chosen before; only the range branch turns this round.
    for (int id : {kFrom, kTo, kFromLabel, kToLabel, kTotal}) {
        if (wxWindow* control = Control(id)) control->Hide();
    }
    if (wxWindow* description = Control(kDescription)) description->Show();
    const int chosen = Chosen();
    if (chosen != wxNOT_FOUND) {
        DialogHost::Get().GetPreferences().SetCurrentTearPageExportType(
            types_->GetString(static_cast<unsigned>(chosen)).utf8_string());
    }
    // Adding the cover makes no sense for an export of the cover itself, so the box is disabled
    // for that type but keeps its tick.
    if (wxWindow* cover = Control(kAddCover)) cover->Enable(!IsCover());
    std::string description;
    if (IsCover()) {
        description = book_ ? book_->GetName() : std::string();
    } else if (IsHeading()) {
        description = HeadingText(true);
    } else if (IsPage() && document_) {
        document_->GetPageLabel(page_, description);
        description = Trimmed(description);
    } else if (IsRange() && document_) {
        if (wxWindow* control = Control(kDescription)) control->Hide();
        for (int id : {kFrom, kTo, kFromLabel, kToLabel, kTotal}) {
            if (wxWindow* control = Control(id)) control->Show();
        }
        std::string last;
        // The total shown is the label of the last page, not the number of pages, to match the
        // labels typed into the range fields. Spaces are dropped: "A 12" shows as "A12".
        document_->GetPageLabel(document_->GetPageCount() - 1, last);
        std::erase(last, ' ');
        SetText(kTotal, Formatted(kTotalPages, last));
    }
    SetText(kDescription, description);
}

void PageExportForm::RangeIndexes(std::int32_t& first, std::int32_t& last) const {
    first = -1;
    last = -1;
    if (!document_) return;
    document_->FindPageByLabel(Text(kFrom), first);
    document_->FindPageByLabel(Text(kTo), last);
}

// The checks run in a fixed order and only the first fault is told. In a document of 10 pages an
// index of 10 is past the end, -1 is below one, and 3 to 3 is refused as well, so a valid range
// covers at least two pages.
bool PageExportForm::ValidateRange() {
    if (!document_) return false;
    std::int32_t first = -1;
    std::int32_t last = -1;
    RangeIndexes(first, last);
    const std::int32_t count = document_->GetPageCount();
    const std::string invalid = UiResources::LoadString(kInvalidRange);
    int message = 0;
    if (first >= count || last >= count) {
        message = kPastEnd;
    } else if (first < 0 || last < 0) {
        message = kBelowOne;
    } else if (first >= last) {
        message = kNotBefore;
    }
    if (message == 0) return true;
    Tell(Formatted(message, invalid));
    return false;
}

bool PageExportForm::ConfirmSpan(std::int32_t first, std::int32_t last) {
    // Indexes 0 to 19 are 20 pages and pass without a question; 0 to 20 are 21 and ask.
    if (last - first + 1 <= kMaxQuietRange) return true;
    wxMessageDialog ask(&window_, UiResources::LoadText(kLongRange), Caption(window_),
                        wxYES_NO | wxICON_WARNING);
    return ask.ShowModal() == wxID_YES;
}

// A PDF holds all its pages in one file; JPEG gives one file for a page or a cover, but a picture
// per page for a heading or a range.
bool PageExportForm::WritesOneFile(bool jpeg) const { return !jpeg || IsPage() || IsCover(); }

bool PageExportForm::ValidateFile() {
    const std::string name = Text(kFileName);
    if (name.empty()) {
        Tell(UiResources::LoadString(kNoName));
        return false;
    }
    // "." and ".." name folders, not files: they are refused as the characters are.
    if (name.find_first_of("?\\/:*\"<>|") != std::string::npos || !IsFileName(name)) {
        Tell(UiResources::LoadString(kBadName));
        return false;
    }
    const std::string folder = Text(kFolder);
    std::error_code error;
    // The folder must exist already; it is not created here. A path that cannot be examined is
    // refused like a missing one.
    if (folder.empty() || !fs::is_directory(folder, error)) {
        Tell(UiResources::LoadString(kBadFolder));
        return false;
    }
    const bool jpeg = IsJpeg();
    // The question names the file the export writes; pictures of several pages never replace
    // a file, each takes a free name.
    if (!WritesOneFile(jpeg)) return true;
    // ExportChosen builds its target with the same FileFor call, so the file asked about is the
    // file written.
    const fs::path target = ExportTarget::FileFor(folder, name, jpeg);
    if (!fs::exists(target, error)) return true;
    wxMessageDialog ask(&window_, wxString::FromUTF8(Formatted(kReplace, target.string())),
                        Caption(window_), wxYES_NO | wxICON_WARNING);
    return ask.ShowModal() == wxID_YES;
}

bool PageExportForm::ValidateFileExport() {
    if (Chosen() == wxNOT_FOUND) return false;
    // ValidateFile comes last because it may ask about replacing a file, which is pointless while
    // the range is wrong. The long-range question is not part of these checks; ExportChosen asks
    // it.
    if (IsRange() && !ValidateRange()) return false;
    return ValidateFile();
}

bool PageExportForm::ExportChosen(const std::string& folder, const std::string& name, bool jpeg,
                                  bool addCover, const std::string& coverPath) {
    const fs::path single = ExportTarget::FileFor(folder, name, jpeg);
    const std::string base = (fs::path(folder) / single.filename()).string();
    // Set before anything is written, because FailureText names it when the export throws.
    target_ = WritesOneFile(jpeg) ? single.string() : folder;
    if (IsHeading()) {
        const auto [first, last] = heading_.GetPageRange();
        if (jpeg) {
            // Several pictures are written from the base name, so this path does not go through
            // Replace, which handles one target file.
            section_->ExportArticleJpeg(heading_, base, coverPath);
        } else {
            // The writer must use the path it is handed, not single, since Replace decides where
            // the data is written.
            ExportTarget::Replace(single, [&](const std::string& path) {
                section_->ExportArticlePdf(heading_, path, addCover);
            });
        }
        // Logged after the export returns; an exception skips the entry.
        Log(page_, kLogHeading, heading_.GetTitle(), last - first + 1);
    } else if (IsRange()) {
        std::int32_t first = -1;
        std::int32_t last = -1;
        // The fields are read again without a check, so ValidateRange must have accepted them
        // before.
        RangeIndexes(first, last);
        // Declining ends the export before any of the range's pages are written.
        if (!ConfirmSpan(first, last)) return false;
        if (jpeg) {
            section_->ExportPageRangeJpeg(first, last, base, coverPath);
        } else {
            ExportTarget::Replace(single, [&](const std::string& path) {
                section_->ExportPageRangePdf(first, last, path, addCover);
            });
        }
        Log(first, kLogRange, std::string(), last - first + 1);
    } else if (IsPage()) {
        ExportTarget::Replace(single, [&](const std::string& path) {
            if (jpeg) {
                section_->ExportPageJpeg(page_, path, coverPath);
            } else {
                section_->ExportPagePdf(page_, path, addCover, false);
            }
        });
        Log(page_, kLogPage, std::string(), 1);
    } else if (IsCover()) {
        Kv::Image* cover = PdfCover();
        // The cover is fetched again at export time and may be null then, which ends the export
        // without a file.
        if (!cover) return false;
        ExportTarget::Replace(single, [&](const std::string& path) {
            if (jpeg) {
                cover->ExportAsJpeg(path);
            } else {
                cover->ExportAsPdf(path);
            }
        });
        Log(-1, kLogCover, std::string(), 1);
    }
    return true;
}

bool PageExportForm::ExportToFile() {
    if (!section_ || Chosen() == wxNOT_FOUND) return false;
    kvwin::Preferences_for_windows& preferences = DialogHost::Get().GetPreferences();
    const bool jpeg = IsJpeg();
    const bool addCover = AddsCover();
    const std::string folder = Text(kFolder);
    // The choices are kept before the source is checked and the files written, so they survive an
    // export that fails or is declined.
    preferences.SetTearPageFileFormat(jpeg ? 1 : 0);
    preferences.SetTearPageExportPath(folder);
    preferences.SetTearPageAddCover(addCover ? 1 : 0);
    CheckSource();
    std::string coverPath;
    // coverPath stays empty unless the cover is to be added. The JPEG exports take this path for a
    // separate picture, while the PDF exports take the addCover flag. A cover chosen as the type
    // is left out here, since ExportChosen logs it itself.
    if (!IsCover() && addCover && book_) {
        coverPath = FileNameInFolder(folder, CoverName()).string();
        Log(-1, kLogCover, std::string(), 1);
    }
    return ExportChosen(folder, Text(kFileName), jpeg, addCover, coverPath);
}

void PageExportForm::CheckSource() const {
    const auto* pdf = dynamic_cast<const Kv::SectionPDF*>(section_);
    // Only PDF sections can be compared with what was read; for other sections, or without a
    // document, the check passes.
    if (pdf && document_ && !pdf->HoldsAsRead(*document_)) throw SourceFault();
}

v5r::FileFault PageExportForm::SourceFault() const {
    const auto* pdf = dynamic_cast<const Kv::SectionPDF*>(section_);
    if (!pdf) return v5r::FileFault::NotRead(book_ ? book_->GetFolder() : std::string());
    const std::string& named = pdf->GetPdfPath();
    // A change since the form read the file takes precedence over asking what state the file is in
    // now.
    if (document_ && !pdf->HoldsAsRead(*document_))
        return v5r::FileFault(named, v5r::FileFault::Kind::kChanged);
    // The kind comes from the path as resolved on disk without regard to case, but the message
    // names the path as the section gives it.
    return v5r::FileFault(named, v5r::FileFault::NotRead(v5r::ResolvePathNoCase(named)).GetKind());
}

std::string PageExportForm::FailureText(const std::exception_ptr& failure) const {
    try {
        // Rethrowing is the way to sort a stored exception by type: a FileFault speaks for itself,
        // anything else becomes a text such as "page.pdf could not be written."
        std::rethrow_exception(failure);
    } catch (const v5r::FileFault& fault) {
        return fault.what();
    } catch (...) {
        return target_ + kNotWritten;
    }
}

}  // namespace MFC_Controls
