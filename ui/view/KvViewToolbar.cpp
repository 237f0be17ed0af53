// KvView: the toolbar's commands (the logo, cart, page export, help, title-view, tabs-pane and
// close buttons) and what the view hands its toolbar (ViewToolbar): the row for the selected
// tab, the section's page labels, the book whose cover the logo shows.
#include <wx/utils.h>

#include <filesystem>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Document.h"
#include "book/sections/Image.h"
#include "book/sections/Section.h"
#include "support/core/Ascii.h"
#include "ui/controls/page/KvViewCtrl.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/dialogs/KvFileExport.h"
#include "ui/view/KvView.h"

namespace {

constexpr int kTearPagesSwitch = 271;

std::function<void(KvView&)>& InstalledPageExport() {
    static std::function<void(KvView&)> run;
    return run;
}

}  // namespace

void KvView::CreateToolbar() {
    toolbar_ =
        std::make_unique<ViewToolbar>(*this, app_, settings_.magnifierOn,
                                      [this](const std::string& typed) { GoToTypedLabel(typed); });
}

MFC_Controls::SkinButtonCtrl* KvView::GetButton(int id) const { return toolbar_->GetButton(id); }

wxTextCtrl* KvView::GetPageBox() const { return toolbar_->GetPageBox(); }

// What the page export button runs on the view (the tab pages install the brochure export
// sheet); the "File Export" dialog while none is installed.
void KvView::InstallPageExport(std::function<void(KvView&)> run) {
    InstalledPageExport() = std::move(run);
}

// Pages are exported through the tear pages' brochure sheet; without the tear pages (switched
// off) the sheet has nowhere to put them, and the page export dialog serves. A section's file
// that the dialog cannot read is told instead of the dialog.
void KvView::OnPageExport() {
    if (InstalledPageExport() && !ViewToolbar::SwitchIs(kTearPagesSwitch, "OFF")) {
        InstalledPageExport()(*this);
    } else {
        MFC_Controls::KvFileExport dialog(*this);
        if (dialog.ReadFault()) {
            Tell(dialog.ReadFault()->what());
        } else {
            dialog.ShowModal();
        }
    }
    if (pdf_) pdf_->SetFocus();
}

// The production logging choice of buttons 1030, 1031 and 1041 (0 rasterize areas, 1 links, 2
// comments): the chosen kind's button shows pressed and cannot be chosen again; the others show
// normal.
void KvView::SetCommentKind(int kind) {
    production_.GetHost().SetLoggingChoice(kind);
    toolbar_->ShowCommentKind(kind);
}

void KvView::OnLogo() {
    if (!toolbar_->GetLogoLink().empty()) OpenLink(toolbar_->GetLogoLink(), true);
}

void KvView::OnCart() {
    if (!toolbar_->GetCartLink().empty()) OpenLink(links_.Resolve(toolbar_->GetCartLink()), true);
}

// The program's own help page lies outside every book's folder, where local files may not be
// handed to the desktop; it opens in the view's web control, as a hosted program's help does.
void KvView::OnHelp() {
    wxBusyCursor wait;
    const std::string address =
        (std::filesystem::path(app_.GetProgramFolder()) / "help" / "index.htm").string();
    history_.BeginChange();
    ShowHtmlPage(address);
    history_.EndChange();
    UpdateButtons();
}

void KvView::OnToggleTitleView() {
    wxBusyCursor wait;
    settings_.magnifierOn = !settings_.magnifierOn;
    toolbar_->ShowTitleViewLook(settings_.magnifierOn);
    title_->Show(settings_.magnifierOn && !title_->GetText().empty());
    const wxSize size = GetClientSize();
    Layout(size.GetWidth(), size.GetHeight());
    current_->Refresh();
    RefreshTitle();
    current_->SetFocus();
}

void KvView::OnToggleTabsPane() {
    tabsPaneHidden_ = !tabsPaneHidden_;
    toolbar_->ShowTabsPaneLook(tabsPaneHidden_);
    const wxSize size = GetClientSize();
    // The page takes the pane's place: it is painted there whole, not only where it was.
    CallAfter([this, size] {
        Layout(size.GetWidth(), size.GetHeight());
        Refresh();
    });
}

void KvView::OnClose() { app_.SetClosePending(); }

void KvView::UpdateControlStates() {
    const ViewTabs::Kind kind = tabs_ ? tabs_->KindAt(tabs_->GetCurSel()) : ViewTabs::kView;
    ViewToolbar::Inputs in;
    in.kind = kind;
    in.bookTab =
        kind == ViewTabs::kView || kind == ViewTabs::kCatalog || kind == ViewTabs::kTextBook;
    in.pdfSection = !(sectionDocument_ && sectionDocument_->IsPageDescription());
    in.facing = in.bookTab && section_ ? section_->IsFacingPagesAllowed() : true;
    in.titleView = in.bookTab && section_ && sectionHasTitleText_;
    const std::shared_ptr<Kv::BookImages> images = book_ ? book_->GetImages() : nullptr;
    in.pdfCover = images && images->cover && images->cover->GetKind() == Kv::Image::kPdfCover;
    in.history = !tabs_ || tabs_->IndexOf(ViewTabs::kReverseSearch) < 0 ||
                 tabs_->IndexOf(ViewTabs::kDirectories) >= 0 ||
                 tabs_->IndexOf(ViewTabs::kView) >= 0;
    in.bookTypeTab = tabs_ && (tabs_->IndexOf(ViewTabs::kCatalog) >= 0 ||
                               tabs_->IndexOf(ViewTabs::kTextBook) >= 0);
    std::string type = app_.GetBookTypeText();
    v5r::ToAsciiLower(type);
    in.catalogType = type == "catalog" || type == "textbook";
    in.left = tabs_ ? tabs_->GetStrip().GetRect().GetRight() + 1 : 0;
    in.firstTab = tabs_ && tabs_->GetCurSel() == 0;
    toolbar_->Arrange(in, GetClientSize().GetWidth());
}

void KvView::MeasureSectionLabels() {
    std::vector<std::string> labels;
    const std::int32_t count = sectionDocument_ ? sectionDocument_->GetPageCount() : 0;
    for (std::int32_t page = 0; page < count; ++page)
        labels.push_back(TrimmedLabel(*sectionDocument_, page));
    toolbar_->MeasureLabels(labels);
}

// The logo follows the tab: the book's cover on the book's tabs and Reverse Search, the
// skin's picture on Directories and Tear Pages.
void KvView::ShowLogoForTab() {
    const ViewTabs::Kind kind = tabs_ ? tabs_->KindAt(tabs_->GetCurSel()) : ViewTabs::kView;
    const bool skinOnly = kind == ViewTabs::kDirectories || kind == ViewTabs::kTearPages;
    toolbar_->ShowLogoFor(skinOnly ? nullptr : book_);
}
