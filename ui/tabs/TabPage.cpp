/*
 * Builds a tab page's window from its template and runs the accordion on it. BeginShades empties
 * the page and measures the anchor, AddShade and AddShadeButton append to shades_, ChooseOpen
 * records an index into that list, and StackShades places the headers and checks the chosen one.
 * StackShades also sets headersBottom_, from which LayoutShadesCommon works out the pane height on
 * later size events.
 */
#include "ui/tabs/TabPage.h"

#include <algorithm>

#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/view/ViewServices.h"

namespace MFC_Controls {

namespace {

constexpr int kPaneColourString = 181;
constexpr int kTextColourString = 176;
constexpr int kShadeLeft = 9;
constexpr int kShadeGap = 5;
constexpr int kBottomGap = 9;

}  // namespace

TabPage::TabPage(int templateId, ViewServices& view) : services_(view), templateId_(templateId) {}

// Runs before the wxPanel base deletes its remaining children; headers deleted here have already
// left that list, so none is freed twice.
TabPage::~TabPage() { DestroyShades(); }

// A second call does nothing and reports true; a failed load leaves created_ false, so the call
// can be repeated. A colour set before the window existed is applied here.
bool TabPage::CreatePage(wxWindow* parent) {
    if (created_) return true;
    created_ = UiResources::LoadPanel(this, parent, templateId_);
    if (!created_) return false;
    Hide();
    SetBackgroundColour(background_);
    ColourStatics();
    OnInitPage();
    return true;
}

void TabPage::SetBkColor(const wxColour& colour) {
    background_ = colour;
    if (!created_) return;
    SetBackgroundColour(colour);
    ColourStatics();
    Refresh();
}

void TabPage::ColourStatics() { UiResources::ColourStaticTexts(*this, background_); }

void TabPage::LayoutShades(int, int) {}

void TabPage::OnTabSelected() {
    for (SkinShadePage* pane : panes_) pane->OnTabSelected();
}

void TabPage::OnTabStripPainted() {
    for (SkinShadePage* pane : panes_) pane->OnTabStripPainted();
}

void TabPage::DestroyShades() {
    for (SkinShadePage* pane : panes_) delete pane;
    panes_.clear();
    for (SkinShadeCtrl* shade : shades_) delete shade;
    shades_.clear();
}

void TabPage::BeginShades() {
    DestroyShades();
    const wxWindow* anchor = FindWindow(kAnchorId);
    anchor_ = anchor ? anchor->GetRect() : wxRect();
    nextId_ = kFirstShadeId;
    openIndex_ = -1;
}

int TabPage::AddShade(SkinShadePage* pane, const std::array<int, 4>& bitmaps, int captionId,
                      bool tabStop) {
    pane->SetBkColor(UiResources::LoadColor(kPaneColourString));
    auto* header = new SkinShadeCtrl(this, NextShadeId(), wxString(), anchor_.GetPosition(),
                                     anchor_.GetSize(), SkinShadeCtrl::kCheckBox);
    if (!tabStop) header->DisableFocusFromKeyboard();
    header->AttachPage(pane);
    header->SetTextColor(UiResources::LoadColor(kTextColourString));
    header->SetBitmaps(bitmaps[0], bitmaps[1], bitmaps[2], bitmaps[3], 0, 0, 0, 0, false, 0, false);
    header->SetLabel(UiResources::LoadText(captionId));
    shades_.push_back(header);
    panes_.push_back(pane);
    return static_cast<int>(shades_.size()) - 1;
}

// The index counts headers and buttons together, but panes_ gets no entry, so after a button the
// two lists no longer run in step.
int TabPage::AddShadeButton(SkinShadeCtrl* button) {
    button->SetTextColor(UiResources::LoadColor(kTextColourString));
    shades_.push_back(button);
    return static_cast<int>(shades_.size()) - 1;
}

void TabPage::ChooseOpen(int index, bool insist) {
    if (openIndex_ == -1 || insist) openIndex_ = index;
}

void TabPage::StackShades() {
    // Starting one gap above the anchor puts the first header level with it. With the anchor at y
    // 20 and headers 22 high, the tops are 20 and 47 and the stack ends at 69.
    int previousBottom = anchor_.y - kShadeGap;
    for (std::size_t i = 0; i < shades_.size(); ++i) {
        SkinShadeCtrl* shade = shades_[i];
        shade->SetGroupStart(i == 0);
        shade->Move(kShadeLeft, previousBottom + kShadeGap);
        shade->Refresh();
        previousBottom = shade->GetRect().GetBottom() + 1;
    }
    headersBottom_ = shades_.empty() ? anchor_.GetBottom() + 1 : previousBottom;
    const wxSize size = GetClientSize();
    // Comes after headersBottom_ is set, which the shared layout reads, and before any header is
    // checked.
    LayoutShades(size.GetWidth(), size.GetHeight());
    for (SkinShadeCtrl* shade : shades_) shade->SetCheck(false);
    // With no choice made, -1 becomes 0 and the first header opens; the range check covers an
    // empty stack.
    const int open = std::max(openIndex_, 0);
    if (open < static_cast<int>(shades_.size()))
        shades_[static_cast<std::size_t>(open)]->SetCheck(true);
}

void TabPage::LayoutShadesCommon(int, int cy) {
    const int available = cy - headersBottom_ - kBottomGap;
    for (SkinShadeCtrl* shade : shades_) {
        shade->Move(kShadeLeft, shade->GetPosition().y);
        shade->Refresh();
        shade->SetAvailableHeight(available);
    }
}

void TabPage::OnSizeLayout(wxSizeEvent& event) {
    event.Skip();
    const wxSize size = GetClientSize();
    LayoutShades(size.GetWidth(), size.GetHeight());
}

void TabPage::BindHtmlMessages() {
    Bind(HTMLCTRL_MESSAGE_URL_JX, &TabPage::OnHtmlUrl, this);
    Bind(HTMLCTRL_MESSAGE_APP_JX, &TabPage::OnHtmlApp, this);
}

// Does not skip the event, so the message counts as handled and ends here.
void TabPage::OnHtmlUrl(RegisteredMessageEvent&) {}

// The link may rebuild or delete this page and its web control: it is followed once the web
// control's navigation handler has returned.
void TabPage::OnHtmlApp(RegisteredMessageEvent& event) {
    // The event does not last until the deferred call, so the lambda holds its own copy of the
    // text.
    CallAfter([&view = services_, text = event.text] { view.GoToAppLink(text); });
}

}  // namespace MFC_Controls
