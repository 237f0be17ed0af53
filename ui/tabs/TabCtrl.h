#pragma once
// The tab strip: tabs drawn from bitmaps in a row at the top, a frame under them, and one tab
// page per tab. A page's window is made the first time its tab is shown, as a sibling of the
// strip placed under the tab row, coloured with the tab's page colour. The strip owns no page.
//
// A click on a tab sends TCN_SELCHANGING (vetoable) to the parent, selects the tab, shows its
// page, sends TABCTRL_MESSAGE_SELECTION_JX and then TCN_SELCHANGE to the parent.
//
// The row is one line of fixed-width tabs. When they do not all fit, a pair of scroll arrows
// stands at the right end of the row, as on a one-line tab control: each click on an arrow
// moves the row by one tab, and selecting a tab scrolls it into view.

#include <wx/control.h>

#include <array>
#include <vector>

#include "ui/controls/page/BackBuffer.h"
#include "ui/controls/skin/SkinBitmap.h"

namespace MFC_Controls {

class TabPage;

wxDECLARE_EVENT(TCN_SELCHANGING, wxNotifyEvent);
wxDECLARE_EVENT(TCN_SELCHANGE, wxNotifyEvent);

class TabCtrl : public wxControl {
public:
    TabCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize);

    // Appends a tab for the page; its index.
    int AddPage(TabPage* page);
    // Removes the tab; the page stays its owner's. A removed current page is forgotten.
    void RemovePage(int index);
    // Resource ids, 0 for none; the fourth takes the normal id when 0 and the sixth is not
    // kept. Only the normal and the selected bitmaps are drawn.
    void SetTabBitmaps(int index, int normal, int selected, int third, int fourth, int fifth,
                       int sixth);
    void SetTabColors(int index, const wxColour& page, const wxColour& frame);
    void GetTabColors(int index, wxColour& page, wxColour& frame) const;
    void SetBkColor(const wxColour& colour);
    void SetItemSize(const wxSize& size);

    int GetItemCount() const { return static_cast<int>(pages_.size()); }
    // Where the tab stands in the row as it is scrolled now.
    wxRect GetItemRect(int index) const;
    // The scroll arrows, left then right; empty rectangles while every tab fits.
    wxRect GetScrollArrowRect(bool right) const;
    // The first tab the row shows.
    int GetFirstShownItem() const { return firstShown_; }
    // TCM_SETCURSEL: selects without notifying anyone; -1 for none.
    void SetCurSel(int index);
    int GetCurSel() const { return selected_; }
    TabPage* GetCurrentPage() const { return current_; }
    TabPage* GetPage(int index) const { return pages_.at(static_cast<std::size_t>(index)); }

    // The current page stands over the strip as a window of its own: it shows and hides with
    // the strip.
    bool Show(bool show = true) override;
    // Hides the shown page and shows the selected tab's page, making its window first; while
    // the strip is hidden the page stays hidden.
    void ShowCurrentPage();
    // The strip's part of a selection change: show the page, tell the parent and the page.
    void OnSelChange();

    wxImage GetPicture() const { return buffer_.ToImage(); }

private:
    struct Tab {
        std::array<SkinBitmap, 5> bitmaps;
        wxColour page{192, 192, 192};
        wxColour frame{192, 192, 192};
    };

    void OnPaint(wxPaintEvent& event);
    bool PaintReachesBeyondPage() const;
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    // ShowCurrentPage without the strip's redraw.
    void ShowSelectedPage();
    wxRect FrameRect() const;
    void PlacePage();
    void Redraw();
    bool SendNotify(wxEventType type);
    bool Overflows() const;
    // The width of the row left for tabs beside the arrows.
    int TabRowWidth() const;
    void ScrollRow(int by);
    void ScrollIntoView(int index);
    void DrawScrollArrows(gdi::DeviceContext& dc) const;

    std::vector<TabPage*> pages_;
    std::vector<Tab> tabs_;
    TabPage* current_ = nullptr;
    int selected_ = -1;
    int firstShown_ = 0;
    wxSize itemSize_{80, 24};
    wxColour background_{128, 128, 128};
    wxColour framePen_{128, 128, 128};
    BackBuffer buffer_;
};

}  // namespace MFC_Controls
