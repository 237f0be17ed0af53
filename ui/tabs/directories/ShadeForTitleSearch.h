#pragma once
// The Directories tab's pane that picks a directory by title: the installed directories of the
// catalogue and, on request, the online ones of its parent catalogue (or, for an official
// catalogue without a parent, its own books). Choosing one opens it in the view.

#include <wx/event.h>

#include <string>

#include "ui/controls/skin/SkinShadePage.h"

class wxListCtrl;
class wxListEvent;

class KvView;

namespace MFC_Controls {
class KvLabel;
}

namespace Tabs::Directories {

class ShadeForTitleSearch : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kTemplate = 183;
    static constexpr int kInstalledLabel = 1058;
    static constexpr int kInstalled = 1041;
    static constexpr int kOnlineLabel = 1057;
    static constexpr int kOnline = 1042;
    static constexpr int kLink = 1025;

    enum class LayoutKind { kInstalledAndOnline, kOnlineOnly, kInstalledOnly };

    // The view outlives the pane (its tab page holds the pane).
    explicit ShadeForTitleSearch(KvView& view);

    // The online list takes the link's place, filled from the parent catalogue (after a
    // connection test) or from the official catalogue itself.
    void RetrieveOnlineList();
    // Whether the address answers (a local catalogue: whether its file is there); tells
    // string 171 when not.
    bool TestConnection(const std::string& address);
    void OnInstalledActivate(long item);
    void OnOnlineActivate(long item);

    LayoutKind GetLayoutKind() const;
    MFC_Controls::KvLabel* GetLink() const { return link_; }

protected:
    void OnInitPane() override;
    void OnPaneShown() override;
    void OnTabSelected() override;
    void OnTabStripPainted() override { Refresh(); }

private:
    wxListCtrl* List(int id) const;
    void FillInstalled();
    void StyleList(wxListCtrl& list);
    void OnSize(wxSizeEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnListClick(wxMouseEvent& event);
    void Place(int id, int top, int bottom, int width);

    KvView& view_;
    MFC_Controls::KvLabel* link_ = nullptr;
    int margin_ = 0;
    int bottomMargin_ = 0;
};

}  // namespace Tabs::Directories
