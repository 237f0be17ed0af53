#pragma once
// The program's skinned button: one of six state bitmaps from the resource module (normal,
// pressed, hover, disabled, focus and a mask that shapes it) or a picture the program made
// (the logo's cover), its own check state for check boxes and radio buttons, a hand cursor and
// a tooltip. A click reaches the parent as a button event with the control's id.

#include <wx/image.h>

#include "ui/controls/skin/SkinButtonBase.h"

namespace MFC_Controls {

class SkinButtonCtrl : public SkinButtonBase {
public:
    SkinButtonCtrl(wxWindow* parent, wxWindowID id, const wxString& text = wxString(),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   Kind kind = kPush);

    // Resource ids, 0 for none. A missing pressed or disabled id takes the normal bitmap; a
    // normal bitmap sizes the button to itself.
    void SetBitmaps(int normal, int pressed, int hover, int disabled, int focus, int mask,
                    int drawMode, bool border, int margin, bool showText);
    // A picture the program made, shown normal, under the pointer and disabled; no other state
    // has a bitmap, and no mask shapes the button. The size and the drawing settings stay as
    // they are.
    void SetPicture(const wxImage& picture);

    bool GetCheck() const override { return checked_; }
    // A push button stays unchecked; a radio button that becomes checked unchecks the others
    // of its group.
    void SetCheck(bool checked) override;
    // A click as the mouse gives it.
    void Click();

    wxSize GetBitmapSize() const { return {bitmapWidth_, bitmapHeight_}; }
    bool SizesFromBitmap() const { return sizeFromBitmap_; }

protected:
    void DrawItem(gdi::DeviceContext& dc, const gdi::RectL& rect, const ItemState& state) override;
    void HandleLeftUp(bool overControl) override;
    void HandleSpace() override;
    void HandleUncheck() override;

private:
    void ClearBitmaps();
    void ToggleFromUser();

    bool checked_ = false;
    SkinBitmap normal_;
    SkinBitmap pressedBitmap_;
    SkinBitmap disabled_;
    SkinBitmap hoverBitmap_;
    SkinBitmap focus_;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
    bool sizeFromBitmap_ = false;
};

}  // namespace MFC_Controls
