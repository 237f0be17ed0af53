#pragma once
// A pane header: a skinned button that opens and closes the pane (SkinShadePage) below it.
// Headers of one group form an accordion: opening one closes the others, and the headers
// below an open pane move down by its height, and up again when it closes. A push-kind header
// carries no pane; its click closes the group's open pane and runs OnHeaderClick.

#include "ui/controls/skin/SkinButtonBase.h"

namespace MFC_Controls {

class SkinShadePage;

class SkinShadeCtrl : public SkinButtonBase {
public:
    SkinShadeCtrl(wxWindow* parent, wxWindowID id, const wxString& text = wxString(),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  Kind kind = kCheckBox);

    // Resource ids, 0 for none: closed, open, closed-hover, open-hover, disabled (the closed
    // bitmap when 0), focus and mask. The closed bitmap sizes the header to itself.
    void SetBitmaps(int closed, int open, int closedHover, int openHover, int disabled, int focus,
                    int mask, int drawMode, bool border, int margin, bool showText);
    // Links the pane and makes its window beside the header, hidden.
    void AttachPage(SkinShadePage* pane);
    SkinShadePage* GetPane() const { return pane_; }
    // The height the pane takes when it opens: at most its maximum height. An open pane is
    // opened again at once with the new height.
    void SetAvailableHeight(int height);
    int GetAvailableHeight() const { return availableHeight_; }
    // The pane's rectangle in the parent's client coordinates; empty without a pane.
    wxRect GetPageRect() const;

    bool GetCheck() const override { return open_; }
    // Opens or closes the pane as a click would.
    void SetCheck(bool open) override;
    void Expand();
    void Collapse();
    wxSize GetBitmapSize() const { return {bitmapWidth_, bitmapHeight_}; }

protected:
    // A push-kind header's click, after the group's panes are closed; empty here.
    virtual void OnHeaderClick() {}
    // The reflected click of a push-kind header; it does not reach the parent.
    virtual void OnClicked();

    void DrawItem(gdi::DeviceContext& dc, const gdi::RectL& rect, const ItemState& state) override;
    void HandleLeftDown() override;
    void HandleLeftUp(bool overControl) override;
    void HandleSpace() override;
    void HandleUncheck() override;

private:
    void OnArrowKey(wxKeyEvent& event);
    bool PaneVisible() const;
    const SkinBitmap& HoverBitmap() const { return open_ ? openHover_ : closedHover_; }

    bool open_ = false;
    SkinBitmap closed_;
    SkinBitmap openBitmap_;
    SkinBitmap disabled_;
    SkinBitmap focus_;
    SkinBitmap closedHover_;
    SkinBitmap openHover_;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
    bool sizeFromBitmap_ = false;
    SkinShadePage* pane_ = nullptr;
    int availableHeight_ = -1;
};

}  // namespace MFC_Controls
