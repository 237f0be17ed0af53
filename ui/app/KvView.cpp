/*
 * Fills the frame with a plain panel carrying two centred white labels, one for the catalogue and
 * one for the requested book. The constructor reads both texts from the document once, copies the
 * magnifier and window settings from the preferences, then registers the view with the
 * application. Size events place the labels, and the first paint sets off the application's
 * follow-up work. The options command updates the copied settings, not the preferences.
 */
#include "ui/app/KvView.h"

#include <wx/dcclient.h>

#include "book/Archive.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvSkinDlg.h"
#include "ui/controls/KvLabel.h"
#include "ui/controls/UiResources.h"

namespace {

constexpr int kSkinColor = 177;
constexpr int kCatalogueLabel = 1001;
constexpr int kBookLabel = 1002;

}  // namespace

KvView::KvView(wxWindow* parent, KvApp& app, KvDoc& document)
    : wxPanel(parent, wxID_ANY), app_(app), document_(document) {
    SetBackgroundColour(UiResources::LoadColor(kSkinColor));
    catalogueLabel_ = new MFC_Controls::KvLabel(this, kCatalogueLabel);
    catalogueLabel_->SetFontSize(28);
    catalogueLabel_->SetFontBold(true);
    catalogueLabel_->SetAlignment("center");
    catalogueLabel_->SetTextColor(*wxWHITE);
    catalogueLabel_->SetText(GetCatalogueText().utf8_string());
    bookLabel_ = new MFC_Controls::KvLabel(this, kBookLabel);
    bookLabel_->SetFontSize(18);
    bookLabel_->SetAlignment("center");
    bookLabel_->SetTextColor(*wxWHITE);
    bookLabel_->SetText(GetBookText().utf8_string());
    // Skip lets the default size handling run after the labels are placed.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        LayOut();
        event.Skip();
    });
    Bind(wxEVT_PAINT, &KvView::OnPaint, this);
    const kvwin::Preferences_for_windows& preferences = app_.GetPreferences();
    settings_.magnifierSize = preferences.GetMagnifierFontSize();
    settings_.magnifierAlwaysOn = preferences.GetMagnifierState();
    settings_.magnifierOn = settings_.magnifierAlwaysOn;
    settings_.saveWindow = preferences.GetSaveWindowOnExit();
    app_.SetView(this);
}

// Without a catalogue no dialog opens and the caller gets the same answer as for a cancel.
int KvView::OnOptions() {
    Kv::Archive* catalogue = document_.GetCatalogue();
    if (!catalogue) return KvSkinDlg::IDCANCEL;
    KvOptions dialog(nullptr, *catalogue, settings_);
    const int result = dialog.ShowModal();
    if (result == KvSkinDlg::IDOK) settings_.magnifierSize = dialog.GetChosenSize();
    return result;
}

KvView::~KvView() {
    // The frame may already have cleared the pointer, or another view may have registered, so only
    // this view's own registration is removed.
    if (app_.GetView() == this) app_.SetView(nullptr);
}

wxString KvView::GetCatalogueText() const {
    Kv::Archive* catalogue = document_.GetCatalogue();
    return catalogue ? wxString::FromUTF8(catalogue->GetDisplayName()) : wxString();
}

// Tries the requested code, then the catalogue's default book, then its first book; returning
// early on an empty catalogue is what makes index 0 usable as the last resort. A book without a
// title shows its name. Title "Wiring" with requested section "Motors" gives "Wiring - Motors".
wxString KvView::GetBookText() const {
    Kv::Archive* catalogue = document_.GetCatalogue();
    if (!catalogue || catalogue->GetBookCount() == 0) return wxString();
    bool found = false;
    const std::size_t index = catalogue->FindBookByCode(document_.GetRequestedBook(), -1, found);
    Kv::Book* book = found ? catalogue->GetBook(index) : catalogue->GetDefaultBook();
    if (!book) book = catalogue->GetBook(0);
    std::string text = book->GetTitle().empty() ? book->GetName() : book->GetTitle();
    if (!document_.GetRequestedSection().empty()) text += " - " + document_.GetRequestedSection();
    return wxString::FromUTF8(text);
}

void KvView::LayOut() {
    const wxSize size = GetClientSize();
    // In a client area 600 high the catalogue label spans 240 to 284 and the book label 300 to
    // 330.
    const int middle = size.GetHeight() / 2;
    catalogueLabel_->SetSize(0, middle - 60, size.GetWidth(), 44);
    bookLabel_->SetSize(0, middle, size.GetWidth(), 30);
}

void KvView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // The flag makes the follow-up run once per view, and CallAfter holds it back until this paint
    // handler has returned.
    if (painted_) return;
    painted_ = true;
    app_.CallAfter([this] { app_.OnFirstPaint(); });
}
