/*
 * Fills and lays out two title lists and turns a pick in either of them into a call of
 * OpenDirectory. Which lists appear depends on the view's catalogue, which is asked anew when
 * needed rather than stored. OnInitPane has to run first, since it takes the margins, creates the
 * link and binds the handlers the rest relies on. The link and the online list share one
 * rectangle, and RetrieveOnlineList swaps the first for the second. Clicks, list activation events
 * and the Enter or Space key end in OnInstalledActivate or OnOnlineActivate.
 */
#include "ui/tabs/directories/ShadeForTitleSearch.h"

#include <wx/listctrl.h>
#include <wx/utils.h>

#include <filesystem>
#include <memory>

#include "book/Archive.h"
#include "book/Book.h"
#include "platform/inet/Inet.h"
#include "support/core/StringUtils.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/tabs/directories/DirectoryOpening.h"

namespace Tabs::Directories {

namespace {

constexpr int kRetrieveText = 191;
constexpr int kNoConnection = 171;
constexpr int kMessageBox = 392;
constexpr int kColumnSlack = 30;
// Gaps in dialog units: list under its label, online label under the installed list.
constexpr int kUnderLabel = 2;
constexpr int kBetweenParts = 12;
const wxColour kLinkColour(0, 0, 128);

// The prefix is compared without regard to case; an address with neither prefix is treated as a
// path in the file system.
bool IsWebAddress(const std::string& address) {
    return v5r::StartsWithNoCase(address, "http://") || v5r::StartsWithNoCase(address, "https://");
}

bool AddressAnswers(const std::string& address) {
    if (!IsWebAddress(address)) {
        // With an error code, exists() returns false on a failed lookup instead of throwing.
        std::error_code error;
        return std::filesystem::exists(address, error);
    }
    try {
        platform::inet::Session session("Varolis");
        // A HEAD request asks for the status without fetching the body. Statuses 1 to 399 count as
        // an answer, so a redirect passes and a 404 does not.
        platform::inet::Request request(session, platform::inet::Method::Head, address, {});
        request.Send();
        return request.Status() > 0 && request.Status() < 400;
    } catch (const platform::inet::Error&) {
        return false;
    }
}

}  // namespace

ShadeForTitleSearch::ShadeForTitleSearch(KvView& view) : SkinShadePage(kTemplate), view_(view) {}

wxListCtrl* ShadeForTitleSearch::List(int id) const {
    // Gives null both for an unknown id and for a window that is not a list control, so callers
    // test the result.
    return dynamic_cast<wxListCtrl*>(FindWindow(id));
}

ShadeForTitleSearch::LayoutKind ShadeForTitleSearch::GetLayoutKind() const {
    Kv::Archive* catalogue = DocumentCatalogue(view_);
    // The parent is tested before the official mark, so an official catalogue that has a parent
    // still shows both parts. Without a catalogue the answer is kInstalledOnly.
    if (catalogue && catalogue->GetParentArchive()) return LayoutKind::kInstalledAndOnline;
    if (catalogue && catalogue->IsOfficial()) return LayoutKind::kOnlineOnly;
    return LayoutKind::kInstalledOnly;
}

void ShadeForTitleSearch::OnInitPane() {
    wxWindow* label = FindWindow(kInstalledLabel);
    wxWindow* placeholder = FindWindow(kLink);
    wxListCtrl* installed = List(kInstalled);
    wxListCtrl* online = List(kOnline);
    if (!label || !placeholder || !installed || !online) return;
    // The label's template position supplies both margins, so it is read here, before the first
    // layout.
    margin_ = label->GetPosition().x;
    bottomMargin_ = label->GetPosition().y;
    const wxRect place = placeholder->GetRect();
    // The placeholder only marks the place. It goes before the real link is made under the same
    // id, so that FindWindow(kLink) in Place finds the new label.
    placeholder->Destroy();
    link_ = new MFC_Controls::KvLabel(this, kLink, place.GetPosition(), place.GetSize());
    link_->SetTransparent(false);
    link_->SetBkColor(*wxWHITE);
    link_->SetTextColor(kLinkColour);
    link_->SetAlignment("center");
    link_->SetLink(true);
    link_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { RetrieveOnlineList(); });
    for (wxListCtrl* list : {installed, online}) StyleList(*list);
    online->Hide();
    if (GetLayoutKind() != LayoutKind::kOnlineOnly) FillInstalled();
    if (GetLayoutKind() != LayoutKind::kInstalledOnly)
        link_->SetText(UiResources::LoadString(kRetrieveText));
    Bind(wxEVT_SIZE, &ShadeForTitleSearch::OnSize, this);
    Bind(wxEVT_CHAR_HOOK, &ShadeForTitleSearch::OnKey, this);
    // Lays the pane out once by hand, because a size event sent before the handler was bound would
    // have been missed.
    const wxSize size = GetSize();
    wxSizeEvent first(size);
    OnSize(first);
}

void ShadeForTitleSearch::StyleList(wxListCtrl& list) {
    // The column's width is set once, here; the slack keeps it narrower than the list.
    list.AppendColumn(wxString(), wxLIST_FORMAT_LEFT, list.GetClientSize().x - kColumnSlack);
    list.Bind(wxEVT_LEFT_UP, &ShadeForTitleSearch::OnListClick, this);
    list.Bind(wxEVT_LIST_ITEM_ACTIVATED, [this, &list](wxListEvent& event) {
        if (list.GetId() == kInstalled)
            OnInstalledActivate(event.GetIndex());
        else
            OnOnlineActivate(event.GetIndex());
    });
}

void ShadeForTitleSearch::FillInstalled() {
    wxListCtrl* installed = List(kInstalled);
    Kv::Archive* catalogue = DocumentCatalogue(view_);
    if (!installed || !catalogue) return;
    installed->DeleteAllItems();
    // Row i holds book i, and OnInstalledActivate passes the row on as the book's index, so no
    // book may be skipped or reordered here.
    for (std::size_t i = 0; i < catalogue->GetBookCount(); ++i) {
        installed->InsertItem(static_cast<long>(i),
                              wxString::FromUTF8(catalogue->GetBook(i)->GetTitle()));
    }
}

void ShadeForTitleSearch::OnPaneShown() { ShowDirectoryHelpPage(view_, *this); }

void ShadeForTitleSearch::OnTabSelected() {
    if (header) header->SetFocus();
}

bool ShadeForTitleSearch::TestConnection(const std::string& address) {
    if (AddressAnswers(address)) return true;
    KvAskTellDlg(kMessageBox, this).Tell(UiResources::LoadString(kNoConnection));
    return false;
}

void ShadeForTitleSearch::RetrieveOnlineList() {
    wxListCtrl* online = List(kOnline);
    wxListCtrl* installed = List(kInstalled);
    Kv::Archive* catalogue = DocumentCatalogue(view_);
    if (!online || !installed || !link_ || !catalogue) return;
    online->SetSize(link_->GetRect());
    const std::shared_ptr<Kv::Archive> parent = catalogue->GetParentArchive();
    if (parent) {
        online->DeleteAllItems();
        online->SetTextColour(*wxBLACK);
        // On failure the link is not yet hidden, so the user can click it again.
        if (!TestConnection(parent->GetFilePath())) return;
        for (std::size_t i = 0; i < parent->GetBookCount(); ++i) {
            const wxString title = wxString::FromUTF8(parent->GetBook(i)->GetTitle());
            // Books already in the installed list are left out, so rows and parent indexes can
            // differ: with A, B and C in the parent and B installed, C is row 1 but book 2.
            // OnOnlineActivate therefore searches by title.
            if (installed->FindItem(-1, title) != wxNOT_FOUND) continue;
            online->InsertItem(online->GetItemCount(), title);
        }
    } else if (catalogue->IsOfficial()) {
        // Nothing is left out here, so a row number is also the book's index in the catalogue.
        online->DeleteAllItems();
        for (std::size_t i = 0; i < catalogue->GetBookCount(); ++i) {
            online->InsertItem(online->GetItemCount(),
                               wxString::FromUTF8(catalogue->GetBook(i)->GetTitle()));
        }
    }
    link_->Hide();
    online->Show();
    online->SetFocus();
}

void ShadeForTitleSearch::OnInstalledActivate(long item) {
    if (item < 0) return;
    wxBusyCursor wait;
    OpenDirectory(view_, nullptr, static_cast<std::size_t>(item), CurrentSectionName(view_), false);
}

void ShadeForTitleSearch::OnOnlineActivate(long item) {
    wxListCtrl* online = List(kOnline);
    Kv::Archive* catalogue = DocumentCatalogue(view_);
    if (item < 0 || !online || !catalogue) return;
    wxBusyCursor wait;
    const std::shared_ptr<Kv::Archive> parent = catalogue->GetParentArchive();
    // Without a parent, the rows came from the official catalogue itself and the row serves
    // directly as the index.
    if (!parent) {
        if (catalogue->IsOfficial())
            OpenDirectory(view_, nullptr, static_cast<std::size_t>(item), CurrentSectionName(view_),
                          true);
        return;
    }
    // Tested again, since the address may have stopped answering after the list was filled.
    if (!TestConnection(parent->GetFilePath())) return;
    const std::string title = online->GetItemText(item).utf8_string();
    // The first book with the row's title is opened; if none has it, nothing happens.
    for (std::size_t i = 0; i < parent->GetBookCount(); ++i) {
        if (parent->GetBook(i)->GetTitle() != title) continue;
        OpenDirectory(view_, parent, i, CurrentSectionName(view_), true);
        return;
    }
}

// One click activates an item, as the lists' one-click activation does.
void ShadeForTitleSearch::OnListClick(wxMouseEvent& event) {
    // Skipping lets the list do its own mouse handling as well.
    event.Skip();
    auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject());
    if (!list) return;
    int flags = 0;
    const long item = list->HitTest(event.GetPosition(), flags);
    // A click beside or below the rows hits no item and opens nothing.
    if (item < 0 || !(flags & wxLIST_HITTEST_ONITEM)) return;
    list->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Opening waits until the mouse event has been dealt with. The list's id and the row are
    // captured by value because the event is gone by then.
    CallAfter([this, id = list->GetId(), item] {
        if (id == kInstalled)
            OnInstalledActivate(item);
        else
            OnOnlineActivate(item);
    });
}

// Enter or Space activates what has the focus: the link, or the selected item of a list.
void ShadeForTitleSearch::OnKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool press = key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE;
    wxWindow* focus = FindFocus();
    if (press && focus && focus == link_) {
        RetrieveOnlineList();
        return;
    }
    auto* list = dynamic_cast<wxListCtrl*>(focus);
    const long selected = list ? list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
    // The parent test keeps lists that belong to other windows out; with no row selected the key
    // is passed on.
    if (press && list && list->GetParent() == this && selected >= 0) {
        if (list->GetId() == kInstalled)
            OnInstalledActivate(selected);
        else
            OnOnlineActivate(selected);
        return;
    }
    // Keys not used above must go on, or typing and navigation in the pane would stop working.
    event.Skip();
}

// Takes edges rather than a height, and leaves margin_ free on both sides: with a margin of 10 and
// a width of 200 the window is 180 wide.
void ShadeForTitleSearch::Place(int id, int top, int bottom, int width) {
    if (wxWindow* window = FindWindow(id))
        window->SetSize(margin_, top, width - 2 * margin_, bottom - top);
}

void ShadeForTitleSearch::OnSize(wxSizeEvent& event) {
    event.Skip();
    wxWindow* installedLabel = FindWindow(kInstalledLabel);
    wxWindow* onlineLabel = FindWindow(kOnlineLabel);
    wxListCtrl* online = List(kOnline);
    if (!installedLabel || !onlineLabel || !online || !link_) return;
    const int width = event.GetSize().GetWidth();
    const int height = event.GetSize().GetHeight();
    // The space under the lowest list equals the label's original distance from the top.
    const int bottom = height - bottomMargin_;
    const int gap = ConvertDialogToPixels(wxSize(0, kUnderLabel)).y;
    const LayoutKind kind = GetLayoutKind();
    const bool installedShown = kind != LayoutKind::kOnlineOnly;
    const bool onlineShown = kind != LayoutKind::kInstalledOnly;
    installedLabel->Show(installedShown);
    FindWindow(kInstalled)->Show(installedShown);
    onlineLabel->Show(onlineShown);
    // When the online part is shown, the link and list keep their visibility, because
    // RetrieveOnlineList decides which of the two is seen. Showing both here would undo its swap.
    if (!onlineShown) {
        online->Hide();
        link_->Hide();
    }
    // Place puts the label back at this same top and height, so repeated resizing does not make it
    // drift.
    const int labelTop = installedLabel->GetPosition().y;
    const int labelHeight = installedLabel->GetSize().y;
    if (kind == LayoutKind::kInstalledOnly) {
        Place(kInstalledLabel, labelTop, labelTop + labelHeight, width);
        Place(kInstalled, labelTop + labelHeight + gap, bottom, width);
        return;
    }
    int onlineTop = labelTop;
    if (kind == LayoutKind::kInstalledAndOnline) {
        const int listTop = labelTop + labelHeight + gap;
        // The installed list gets a fifth of the pane's height and the online part the rest. With
        // height 500, label top 10, label height 15 and gap 3, the list runs from 28 to 128.
        const int listBottom = listTop + height / 5;
        Place(kInstalledLabel, labelTop, labelTop + labelHeight, width);
        Place(kInstalled, listTop, listBottom, width);
        onlineTop = listBottom + ConvertDialogToPixels(wxSize(0, kBetweenParts)).y;
    }
    Place(kOnlineLabel, onlineTop, onlineTop + labelHeight, width);
    const int partTop = onlineTop + labelHeight + gap;
    // Both get the same rectangle, whichever is visible, so the swap needs no new layout.
    Place(kLink, partTop, bottom, width);
    Place(kOnline, partTop, bottom, width);
}

}  // namespace Tabs::Directories
