/*
 * Runs the export dialog from the choice of page to the written result. RunForView builds the
 * sheet and shows it unless the source could not be read; OnOK validates the active page and calls
 * AddToBrochure or ExportToFile, and a false result leaves the dialog open. AddToBrochure works in
 * stages: it stores the input as preferences, makes the checks that can refuse, finds or creates
 * the presentation and brochure, places the pages, and saves last. The insert position is shared
 * by the pages placed in one run, so cover and pages go through one helper.
 */
#include "ui/tabs/tearpages/TPBrochureExportPropSheet.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <exception>
#include <memory>
#include <optional>
#include <tuple>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/PageViewLog.h"
#include "book/sections/PdfDocumentProxy.h"
#include "book/sections/SectionPDF.h"
#include "pdf/content/page/Page.h"
#include "pdf/document/PdfDocument.h"
#include "platform/shell/UserFolders.h"
#include "support/core/FileFault.h"
#include "support/core/FileRead.h"
#include "support/core/V5R_Exception.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/tearpages/TPBrochureExportTab.h"
#include "ui/tabs/tearpages/TearPageModel.h"
#include "ui/view/KvView.h"

namespace Tabs::TearPages {

namespace {

constexpr int kTitle = 144;
constexpr int kSave = 145;
constexpr int kCancel = 149;
constexpr std::int16_t kCoverRingSize = 3;

// The log types of the brochure inserts.
constexpr std::int32_t kLogPage = 6;
constexpr std::int32_t kLogHeading = 7;
constexpr std::int32_t kLogCover = 8;
constexpr std::int32_t kLogRange = 16;

// Before, the first page goes first; else right after the position; -2 appends.
constexpr int kAppend = -2;
constexpr int kFront = -1;

void Log(std::int32_t page, std::int32_t type, const std::string& heading, std::int32_t count) {
    Kv::PageViewLog().Send(page, type, heading, std::string(), count);
}

// The book's one-page PDF cover as a document of its own; a cover that cannot be opened or
// read throws its fault.
std::shared_ptr<Kv::Document> OpenCover(Kv::Image& cover) {
    const std::string file = cover.GetFileName();
    // The path is captured by value because the lambda is also handed to the proxy, which outlives
    // this function.
    const auto fault = [file] { return v5r::FileFault::NotRead(file); };
    auto pdf = std::make_shared<PdfDocument>();
    const bool opened =
        v5r::ReadFile([&] { return pdf->Init(file, false, kCoverRingSize); }, fault);
    if (!opened) throw v5r::FileFault::NotOpened(file);
    return std::make_shared<Kv::PdfDocumentProxy>(pdf, fault);
}

}  // namespace

TPBrochureExportPropSheet::TPBrochureExportPropSheet(KvView& view, Kv::Archive* tearPages,
                                                     std::string tearFolder, v5r::Version version)
    : wxDialog(&view, wxID_ANY, UiResources::LoadText(kTitle)),
      view_(view),
      tearPages_(tearPages),
      tearFolder_(std::move(tearFolder)),
      version_(version) {
    pages_ = new wxNotebook(this, wxID_ANY);
    brochure_ = new TPBrochureExportTab1(pages_, view_, tearPages_);
    file_ = new TPBrochureExportTab2(pages_, view_);
    // The order of the two AddPage calls has to match kBrochurePage (0) and kFilePage (1), which
    // are compared with the notebook's selection.
    pages_->AddPage(brochure_, wxS("Brochure"));
    pages_->AddPage(file_, wxS("File"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDOK, UiResources::LoadText(kSave)), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IDCANCEL, UiResources::LoadText(kCancel)));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(pages_, 1, wxEXPAND | wxALL, 6);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    SetSizerAndFit(column);
    // This sheet's IDCANCEL is 2 and not wxID_CANCEL, so the toolkit has to be told which button
    // Escape stands for.
    SetEscapeId(IDCANCEL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, IDOK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IDCANCEL); }, IDCANCEL);
    pages_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        // Page-changed events travel up from child windows, so one from another book control
        // inside a page is passed on without activating anything.
        if (event.GetEventObject() == pages_) Active().OnSetActive();
        event.Skip();
    });
    const bool toFile = KvApp::Get().GetPreferences().GetTearPageExportTo() == kFilePage;
    // ChangeSelection sends no page-changed event, which is why OnSetActive is called by hand for
    // the first page.
    pages_->ChangeSelection(toFile ? kFilePage : kBrochurePage);
    Active().OnSetActive();
    CentreOnParent();
}

void TPBrochureExportPropSheet::RunForView(KvView& view) {
    const std::string folder = (platform::shell::DocumentsFolder() / "My TearPages").string();
    TPBrochureExportPropSheet sheet(view, view.GetDocument().GetTearPages(), folder,
                                    KvApp::Get().GetProgramVersion());
    // Both pages read the view's section alike: a file that cannot be read is told once, in
    // place of the sheet.
    if (const std::optional<v5r::FileFault>& fault = sheet.brochure_->Form().ReadFault()) {
        view.Tell(fault->what());
        return;
    }
    sheet.ShowModal();
}

TPBrochureExportTab& TPBrochureExportPropSheet::Active() {
    // Any selection other than the file page, also none, gives the brochure page.
    if (pages_->GetSelection() == kFilePage) return *file_;
    return *brochure_;
}

void TPBrochureExportPropSheet::OnOK() {
    kvwin::Preferences_for_windows& preferences = KvApp::Get().GetPreferences();
    const bool toFile = pages_->GetSelection() == kFilePage;
    // Set before Validate, so the chosen target is remembered in the preferences even when the
    // input is refused. SaveTearPageSettings is reached only after a successful export.
    preferences.SetTearPageExportTo(toFile ? kFilePage : kBrochurePage);
    if (!Active().Validate()) return;
    bool done = false;
    {
        wxBusyCursor wait;
        preferences.SetTearPageExportType(preferences.GetCurrentTearPageExportType());
        try {
            done = toFile ? ExportToFile() : AddToBrochure();
        } catch (const V5R_EXCEPTION&) {
            // The exception ends here as a message on the active page; done is still false, so the
            // sheet stays open for another try.
            Active().Form().Tell(Active().Form().FailureText(std::current_exception()));
        }
    }
    if (!done) return;
    // The settings belong to the installation the program starts on, also while the view shows
    // a tear page.
    if (Kv::Archive* catalogue = view_.GetDocument().GetCatalogue())
        preferences.SaveTearPageSettings(catalogue->GetPath());
    EndModal(IDOK);
}

bool TPBrochureExportPropSheet::ExportToFile() { return file_->Form().ExportToFile(); }

// Returns true only when the tear pages were saved. Missing tear pages, a declined span and a
// failed save give false, while read faults leave as exceptions for OnOK to show.
bool TPBrochureExportPropSheet::AddToBrochure() {
    TPBrochureExportTab1& page = *brochure_;
    MFC_Controls::PageExportForm& form = page.Form();
    kvwin::Preferences_for_windows& preferences = KvApp::Get().GetPreferences();
    // The input is stored before the first step that can fail, so it is kept in the preferences
    // whatever the outcome.
    preferences.SetTearPageBrochure(page.BrochureText());
    preferences.SetTearPagePosition(page.PageName());
    preferences.SetTearPagePresentation(page.PresentationText());
    preferences.SetTearPageLocation(page.Location());
    preferences.SetTearPageAddCover(form.AddsCover() ? 1 : 0);
    if (!tearPages_) return false;
    // A section's file changed since the sheet read it, or one whose pages fail to be read, is
    // told as its fault; a declined warning leaves the tear pages as they were: both come
    // before any page goes in.
    form.CheckSource();
    const auto sourceFault = [&form] { return form.SourceFault(); };
    // Only a heading or a range sets these two; for a single page or a cover they stay -1 and no
    // span is confirmed.
    std::int32_t first = -1;
    std::int32_t last = -1;
    if (form.IsHeading()) {
        std::tie(first, last) =
            v5r::ReadFile([&form] { return form.Heading().GetPageRange(); }, sourceFault);
    } else if (form.IsRange()) {
        form.RangeIndexes(first, last);
    }
    if ((form.IsHeading() || form.IsRange()) && !form.ConfirmSpan(first, last)) return false;
    TearPageModel model(*tearPages_, version_, tearFolder_);
    // The same converted name serves the search and the creation, so a second export with the same
    // text looks for the name the first one gave.
    const std::string presentationName = TearPageModel::RecordName(page.PresentationText());
    const int found = model.FindPresentation(presentationName);
    Kv::Book& presentation =
        found >= 0 ? *model.Presentation(found) : model.AddPresentation(presentationName);
    bool created = false;
    Kv::SectionPDF& brochure = TearPageModel::FindOrAddBrochure(
        presentation, TearPageModel::RecordName(page.BrochureText()), created);
    // The cover's document stays open until the tear pages are written.
    std::shared_ptr<Kv::Document> cover;
    int position = kAppend;
    // In a brochure just created there is no page to go before or after, so the chosen location is
    // overridden and the pages are appended.
    const int location = created ? TPBrochureExportTab1::kLast : page.Location();
    if (location == TPBrochureExportTab1::kFirst) position = kFront;
    // Positions mean "right after this page". Before page 2 is therefore 1, and before page 0 is
    // kFront; below, after page 2 is simply 2. With no page selected, the position stays kAppend.
    if (page.Position() >= 0 && location == TPBrochureExportTab1::kBefore)
        position = page.Position() == 0 ? kFront : page.Position() - 1;
    if (page.Position() >= 0 && location == TPBrochureExportTab1::kAfter)
        position = page.Position();
    const bool append = position == kAppend;
    // In append mode the position is set back to -2 before each page, so nothing the previous
    // PlacePage call left in it counts. In the other modes it is carried over from one page to the
    // next.
    const auto place = [&](Kv::Page* added, const std::string& name) {
        if (append) position = kAppend;
        model.PlacePage(position, brochure, added, name);
    };
    // The cover is placed ahead of the pages. It takes the typed page name when it is the thing
    // exported, and the form's cover name when it only accompanies other pages.
    if (Kv::Image* image = form.PdfCover(); image && (form.IsCover() || form.AddsCover())) {
        cover = OpenCover(*image);
        v5r::ReadFile(
            [&] { place(cover->GetPage(0), form.IsCover() ? page.PageName() : form.CoverName()); },
            [image] { return v5r::FileFault::NotRead(image->GetFileName()); });
        Log(-1, kLogCover, std::string(), 1);
    }
    const std::shared_ptr<Kv::Document>& document = form.Document();
    if (form.IsPage() && document) {
        v5r::ReadFile([&] { place(document->GetPage(form.Page()), page.PageName()); }, sourceFault);
        Log(form.Page(), kLogPage, std::string(), 1);
    }
    if ((form.IsHeading() || form.IsRange()) && document) {
        // The logged count spans the indexes from first to last inclusive: 4 to 9 gives 6,
        // whatever number of pages the loop below places.
        if (form.IsHeading()) {
            Log(first, kLogHeading, form.Heading().GetTitle(), last - first + 1);
        } else {
            Log(first, kLogRange, std::string(), last - first + 1);
        }
        int counter = 1;
        v5r::ReadFile(
            [&] {
                // A double truck takes the following index with it, so that index is skipped. For
                // 4 to 7 with a double truck at 5, pages 4, 5 and 7 are placed with the numbers 1,
                // 2 and 3. A null page uses up no number, and a span of a single index keeps the
                // plain name.
                for (std::int32_t index = first; index <= last; ++index) {
                    Kv::Page* added = document->GetPage(index);
                    if (!added) continue;
                    place(added, first == last ? page.PageName()
                                               : page.PageName() + " " + std::to_string(counter++));
                    if (added->IsDoubleTruck()) ++index;
                }
            },
            sourceFault);
    }
    // An empty text means the save succeeded. Otherwise the text is shown and false keeps the
    // sheet open.
    const std::string failure = model.SaveAndDescribe();
    if (failure.empty()) return true;
    form.Tell(failure);
    return false;
}

}  // namespace Tabs::TearPages
