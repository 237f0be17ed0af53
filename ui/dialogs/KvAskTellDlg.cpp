#include "ui/dialogs/KvAskTellDlg.h"

#include <wx/button.h>
#include <wx/dcclient.h>

#include <algorithm>

#include "platform/inet/Inet.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/KvLabel.h"

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kFrame = 1097;
constexpr int kLabel = 1096;
constexpr int kOkText = 362;
constexpr int kContinueText = 363;
constexpr int kYesText = 364;
constexpr int kNoText = 365;
constexpr int kCancelText = 267;

}  // namespace

KvAskTellDlg::KvAskTellDlg(int templateId, wxWindow* parent) : KvSkinDlg(templateId, parent) {
    if (wxWindow* frame = Control(kFrame)) {
        frame_ = frame->GetRect();
        frame->Hide();
    }
    ReplaceWithLabel(kLabel);
    Bind(wxEVT_PAINT, &KvAskTellDlg::OnPaint, this);
}

int KvAskTellDlg::Tell(const std::string& text) {
    mode_ = kTell;
    text_ = platform::inet::AddressesWithoutCredentials(text);
    return ShowModal();
}

int KvAskTellDlg::AskYesNo(const std::string& text) {
    mode_ = kAskYesNo;
    text_ = platform::inet::AddressesWithoutCredentials(text);
    return ShowModal() == IDOK ? IDYES : IDNO;
}

int KvAskTellDlg::AskContinue(const std::string& text) {
    mode_ = kAskContinue;
    text_ = platform::inet::AddressesWithoutCredentials(text);
    return ShowModal() == IDOK ? IDYES : IDNO;
}

void KvAskTellDlg::OnInitDialog() {
    KvSkinDlg::OnInitDialog();
    ShowMessageHeading();
    if (mode_ == kNoLayout) return;
    LayOut();
}

void KvAskTellDlg::LayOut() {
    auto* label = dynamic_cast<MFC_Controls::KvLabel*>(Control(kLabel));
    auto* ok = Control(kOk);
    if (!label || !ok) return;
    ShowMessageText(*label, text_);

    // The text's rectangle starts where the label does; the label's place in the dialog is
    // taken as it stands, since screen positions are not settled before the dialog shows.
    const wxRect labelRect = label->GetRect();
    const wxRect text(labelRect.GetPosition(), label->GetTextRect().GetSize());
    const wxRect window = GetRect();
    const int extraWidth = std::max(0, text.width - labelRect.width);
    const int extraHeight = std::max(0, text.height - labelRect.height);
    SetSize(window.x, window.y, window.width + extraWidth, window.height + extraHeight);
    CentreOnParent();

    // Centred in the grown dialog: a word wider than the label (a long path) makes the dialog
    // wider, and centring it in the former width would push its start out of sight.
    const int width = window.width + extraWidth;
    const wxRect placed((width - text.width) / 2, text.y, text.width, text.height);
    label->SetSize(placed);

    // The frame keeps the template's place, centred, and grows to hold the text wherever the
    // text reaches past it: a text taller than the label runs below the template's frame.
    frame_.x = (width - frame_.width) / 2;
    frame_.Union(wxRect(placed).Inflate(5));
    PlaceButtons(ok->GetRect(), extraHeight);
}

void KvAskTellDlg::PlaceButtons(const wxRect& okRect, int extraHeight) {
    auto* ok = dynamic_cast<wxButton*>(Control(kOk));
    auto* cancel = dynamic_cast<wxButton*>(Control(kCancel));
    if (!ok || !cancel) return;
    const int clientWidth = GetClientSize().GetWidth();
    const int top = okRect.y + extraHeight;
    const int width = okRect.width;
    const int height = okRect.height;
    if (mode_ == kTell) {
        ok->SetSize((clientWidth - width) / 2, top, width, height);
        ok->SetLabel(UiResources::LoadText(kOkText));
        ok->Show();
        cancel->Hide();
        return;
    }
    if (mode_ == kAskYesNo) {
        const int x = (clientWidth - 2 * width - 10) / 2;
        ok->SetSize(x, top, width, height);
        ok->SetLabel(UiResources::LoadText(kYesText));
        cancel->SetSize(x + width + 10, top, width, height);
        cancel->SetLabel(UiResources::LoadText(kNoText));
    } else {
        const int x = (clientWidth - 2 * width - 60) / 2;
        ok->SetSize(x, top, width + 25, height);
        ok->SetLabel(UiResources::LoadText(kContinueText));
        cancel->SetSize(x + width + 35, top, width, height);
        cancel->SetLabel(UiResources::LoadText(kCancelText));
    }
    ok->Show();
    cancel->Show();
}

void KvAskTellDlg::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(frame_);
}
