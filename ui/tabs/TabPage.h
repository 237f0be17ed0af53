#pragma once
// The base of the tab pages: an accordion of pane headers (SkinShadeCtrl) stacked from the
// anchor control down, each with its pane (SkinShadePage), at most one open. The open pane
// takes the height left under the stack. Shade buttons stand among the headers without a
// pane. The page owns its headers, buttons and panes.
//
// A page's CreateShades follows the stacking procedure: BeginShades, then AddShade (or
// AddShadeButton) for each, choosing the one to open with ChooseOpen, then StackShades.

#include <wx/panel.h>

#include <array>
#include <vector>

class KvView;
class RegisteredMessageEvent;

namespace Tabs {
struct PaneRow;
namespace View {
struct ViewSectionFacts;
}
}  // namespace Tabs

namespace MFC_Controls {

class SkinShadeCtrl;
class SkinShadePage;
class ViewServices;

class TabPage : public wxPanel {
public:
    // The hidden check box that marks where the first header goes.
    static constexpr int kAnchorId = 1046;
    static constexpr int kFirstShadeId = 1047;

    // The view outlives the page (its tabs own the page).
    TabPage(int templateId, ViewServices& view);
    ~TabPage() override;

    // Makes the window from the template as a hidden child of the parent (the strip's
    // parent); false when the template is missing.
    bool CreatePage(wxWindow* parent);
    bool HasWindow() const { return created_; }
    int GetTemplateId() const { return templateId_; }
    // The page's colour; its static texts stand on it, written in the pages' text colour.
    void SetBkColor(const wxColour& colour);

    // What the page does once its window is made (its dialog initialisation); nothing here.
    virtual void OnInitPage() {}
    // Places the headers for a page of the size; nothing here.
    virtual void LayoutShades(int cx, int cy);
    // Passed on to every pane.
    virtual void OnTabSelected();
    virtual void OnTabStripPainted();

    // Deletes every pane, then every header and button.
    void DestroyShades();

    const std::vector<SkinShadeCtrl*>& GetShades() const { return shades_; }
    const std::vector<SkinShadePage*>& GetPanes() const { return panes_; }
    int GetHeadersBottom() const { return headersBottom_; }

protected:
    // For a page that places its headers itself: the bottom of the closed headers' stack.
    void SetHeadersBottom(int bottom) { headersBottom_ = bottom; }
    // Step 1 and 2 of the procedure: no shades, the anchor's rectangle, ids from 1047 on.
    void BeginShades();
    // Builds a check-box header for the pane (which the page now owns) with the four header
    // bitmaps and the caption string; the header's index.
    int AddShade(SkinShadePage* pane, const std::array<int, 4>& bitmaps, int captionId,
                 bool tabStop = true);
    // A button without a pane (which the page now owns); made by the caller on this page.
    int AddShadeButton(SkinShadeCtrl* button);
    // The header to open when the stack is done; the first call's choice stays unless a later
    // call insists.
    void ChooseOpen(int index, bool insist = false);
    // Adds the panes of the table's rows whose question the facts answer true, in order, each
    // made with the view, choosing the open one by each row's rule and string 193; the
    // positions (from 1) of the notes and production panes, 0 when not made. Without tabStop
    // the headers take no focus from the keyboard.
    struct RowPositions {
        int notes = 0;
        int production = 0;
    };
    RowPositions AddRows(const std::vector<Tabs::PaneRow>& rows,
                         const Tabs::View::ViewSectionFacts& facts, KvView& view,
                         bool tabStop = true);
    int NextShadeId() { return nextId_++; }
    const wxRect& GetAnchorRect() const { return anchor_; }
    // Steps 4 to 6: stack the headers under the anchor, lay them out for the page's size and
    // open the chosen one.
    void StackShades();
    // The layout all pages share: each header at x = 9 with the height left under the stack.
    void LayoutShadesCommon(int cx, int cy);
    // The answers to the web controls' messages, for pages that map them.
    void BindHtmlMessages();
    void OnSizeLayout(wxSizeEvent& event);

private:
    void ColourStatics();
    void OnHtmlUrl(RegisteredMessageEvent& event);
    void OnHtmlApp(RegisteredMessageEvent& event);

    ViewServices& services_;
    std::vector<SkinShadeCtrl*> shades_;
    std::vector<SkinShadePage*> panes_;
    int templateId_;
    bool created_ = false;
    wxColour background_{192, 192, 192};
    wxRect anchor_;
    int nextId_ = kFirstShadeId;
    int openIndex_ = -1;
    int headersBottom_ = 0;
};

}  // namespace MFC_Controls
