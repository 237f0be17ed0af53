/*
 * Gives search panes their common set-up, geometry helpers and input bindings. OnInitPane connects
 * the controls, lets the derived pane build itself through InitPane, and only then starts to
 * forward size changes to LayOut. Searches arrive through OnSearch from the button or from Search.
 * The tree helpers come in static versions that take a host window, and the pane's own members
 * pass themselves as that host.
 */
#include "ui/tabs/search/SearchPane.h"

#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "book/Preferences_for_windows.h"
#include "ui/app/KvApp.h"
#include "ui/controls/UiResources.h"
#include "ui/view/KvView.h"

namespace Tabs {

namespace {

constexpr int kCollapsedPicture = 525;
constexpr int kExpandedPicture = 527;
constexpr int kLeafPicture = 526;
constexpr int kTreeFontPoints = 8;
constexpr int kOpenGroupImage = 0;
constexpr int kClosedGroupImage = 1;

}  // namespace

// The results line has no label yet, as the controls come later; until OnInitPane, calls on
// Results() do nothing.
SearchPane::SearchPane(KvView& view, int templateId, int resultsLineId)
    : SkinShadePage(templateId), view_(view), resultsLineId_(resultsLineId) {}

Kv::Section* SearchPane::CurrentSection() const { return view_.GetSection(); }

Kv::Book* SearchPane::CurrentBook() const { return view_.GetCurrentBook(); }

// Lower-cased so that callers can compare it with plain lower-case names. The unsigned char
// parameter matters because std::tolower is undefined for negative values.
std::string SearchPane::ClientType() {
    std::string type = KvApp::Get().GetBookTypeText();
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type;
}

std::string SearchPane::PreferredLanguage() { return KvApp::Get().GetPreferences().GetLanguage(); }

void SearchPane::OnInitPane() {
    const wxColour text = UiResources::LoadColor(kTextColour);
    // Only the children present now are coloured; static texts that InitPane adds must set their
    // own colour.
    for (wxWindow* child : GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child)) child->SetForegroundColour(text);
    }
    // Set before InitPane, which may already write to the results line.
    if (resultsLineId_ != 0) results_ = ResultsLine(Control(resultsLineId_));
    enterClicksDefault = true;
    defaultButtonId = kSearchButton;
    if (wxWindow* button = Control(kSearchButton)) {
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); });
    }
    InitPane();
    // Bound after InitPane, so LayOut finds the controls and margins made there. Skip lets other
    // size handlers run too.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        const wxSize size = GetClientSize();
        LayOut(size.GetWidth(), size.GetHeight());
    });
    fullHeight = GetSize().GetHeight();
}

void SearchPane::OnPaneShown() {
    if (wxWindow* focus = Control(FocusId())) focus->SetFocus();
}

// A missing control, or one that is not a text box, reads as empty.
std::string SearchPane::ControlText(int id) const {
    const auto* box = dynamic_cast<const wxTextCtrl*>(Control(id));
    return box ? box->GetValue().utf8_string() : std::string();
}

int SearchPane::LeftMarginOf(const wxWindow* window) const {
    return window ? window->GetPosition().x : 0;
}

// GetBottom is the last row inside the window, hence the minus one. In a client area 300 high, a
// window at 100 with height 150 has its bottom at 249 and a margin of 50.
int SearchPane::BottomMarginOf(const wxWindow* window) const {
    return window ? GetClientSize().GetHeight() - window->GetRect().GetBottom() - 1 : 0;
}

void SearchPane::PlaceAcross(wxWindow* window, int x, int width) {
    if (!window) return;
    const wxRect r = window->GetRect();
    // The width is kept from going negative in a narrow pane, since wxWidgets reads -1 as "leave
    // it to the default".
    window->SetSize(x, r.y, std::max(width, 0), r.height);
}

// The text is measured again after each step, because GetTextExtent uses the label's current font.
// The size only goes down: a label made wider later keeps its smaller font. At the smallest size
// the text may still be too wide.
void SearchPane::FitLine(wxWindow* label) {
    if (!label) return;
    wxFont font = label->GetFont();
    // A label takes the size of its text in a new font: it keeps its place.
    const wxRect place = label->GetRect();
    while (font.GetPointSize() > kSmallestPoints &&
           label->GetTextExtent(label->GetLabel()).GetWidth() > place.width) {
        font.SetPointSize(font.GetPointSize() - 1);
        label->SetFont(font);
    }
    label->SetSize(place);
}

void SearchPane::Centre(wxWindow* window, int cx) {
    if (!window) return;
    window->Move((cx - window->GetSize().GetWidth()) / 2, window->GetPosition().y);
}

MFC_Controls::CCherryTree* SearchPane::MakeResultTree(int id) {
    return MakeResultTreeOn(*this, id);
}

// The tree takes over the placeholder's id, so later lookups by that id find the tree. Pointers to
// the placeholder are dead after this call. The host owns the new tree as its parent.
MFC_Controls::CCherryTree* SearchPane::MakeResultTreeOn(wxWindow& host, int id) {
    wxWindow* placeholder = host.FindWindow(id);
    if (!placeholder) return nullptr;
    const wxRect rect = placeholder->GetRect();
    auto* tree = new MFC_Controls::CCherryTree(&host, id, rect.GetPosition(), rect.GetSize());
    // The tab order is set while the placeholder still exists; destroying it first would lose its
    // position.
    tree->MoveAfterInTabOrder(placeholder);
    placeholder->Destroy();
    tree->SetExpanderBitmaps(UiResources::LoadBitmap(kCollapsedPicture),
                             UiResources::LoadBitmap(kExpandedPicture),
                             UiResources::LoadBitmap(kLeafPicture));
    tree->SetTreeFont(wxFont(wxFontInfo(kTreeFontPoints).FaceName(wxS("MS Sans Serif"))));
    return tree;
}

void SearchPane::BindActivation(MFC_Controls::CCherryTree& tree, unsigned flags,
                                std::function<void(MFC_Controls::HTREEITEM)> activate) {
    BindActivationOn(*this, tree, flags, std::move(activate));
}

// The handlers hold the tree by reference, and one of them is bound on the host, so the tree must
// last as long as the host can deliver its clicks.
void SearchPane::BindActivationOn(wxWindow& host, MFC_Controls::CCherryTree& tree, unsigned flags,
                                  std::function<void(MFC_Controls::HTREEITEM)> activate) {
    host.Bind(
        MFC_Controls::NM_CLICK,
        [&tree, flags, activate](MFC_Controls::TreeNotifyEvent&) {
            unsigned where = 0;
            const MFC_Controls::HTREEITEM item =
                tree.HitTest(tree.ScreenToClient(wxGetMousePosition()), &where);
            if (item != 0 && (where & flags) != 0) activate(item);
        },
        tree.GetId());
    tree.Bind(wxEVT_KEY_DOWN, [&tree, activate](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_SPACE) return event.Skip();
        // May pass 0 when nothing is selected, so the callback must accept it. The key is not
        // skipped and so goes no further.
        activate(tree.GetSelectedItem());
    });
}

// The mouse and key events arrive at the list's inner windows, so the handlers go on the children
// that exist at this call.
void SearchPane::BindListActivation(wxListCtrl& list, std::function<void(long)> activate) {
    for (wxWindow* inner : list.GetChildren()) {
        inner->Bind(wxEVT_LEFT_UP, [&list, inner, activate](wxMouseEvent& event) {
            event.Skip();
            int flags = 0;
            // The event position is relative to the inner window, while HitTest wants list
            // coordinates. With the inner window at (0, 24), a click at (10, 5) is tested at (10,
            // 29).
            const long row = list.HitTest(inner->GetPosition() + event.GetPosition(), flags);
            if (row >= 0 && (flags & wxLIST_HITTEST_ONITEM)) activate(row);
        });
        inner->Bind(wxEVT_KEY_DOWN, [&list, activate](wxKeyEvent& event) {
            const int key = event.GetKeyCode();
            if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_SPACE)
                return event.Skip();
            const long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
            if (row >= 0) activate(row);
        });
    }
}

void SearchPane::UpperCaseAsTyped(wxTextCtrl& box) {
    box.Bind(wxEVT_TEXT, [&box](wxCommandEvent& event) {
        event.Skip();
        const wxString typed = box.GetValue();
        const wxString upper = typed.Upper();
        if (upper == typed) return;
        const long at = box.GetInsertionPoint();
        // ChangeValue sends no text event, so this handler does not call itself. The caret is read
        // before it and put back after, as replacing the value moves it.
        box.ChangeValue(upper);
        box.SetInsertionPoint(at);
    });
}

void SearchPane::Toggle(MFC_Controls::CCherryTree& tree, MFC_Controls::HTREEITEM item) {
    tree.Expand(item, MFC_Controls::CCherryTree::Expand::kToggle);
}

}  // namespace Tabs

namespace Tabs {

void SearchPane::ToggleGroup(MFC_Controls::CCherryTree& tree, MFC_Controls::HTREEITEM item) {
    // Read before the toggle, which changes it; the image chosen is the one for the opposite
    // state.
    const bool expanded = tree.GetItemState(item, MFC_Controls::CCherryTree::TVIS_EXPANDED) != 0;
    Toggle(tree, item);
    const int image = expanded ? kClosedGroupImage : kOpenGroupImage;
    tree.SetItemImage(item, image, image);
}

}  // namespace Tabs
