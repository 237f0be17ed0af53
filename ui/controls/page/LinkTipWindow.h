#pragma once
// The small window that shows a link's address beside the mouse and follows it while the
// mouse stays over the link.

#include <wx/popupwin.h>

#include <string>

namespace MFC_Controls {

class LinkTipWindow : public wxPopupWindow {
public:
    // The tip sits this far right of and below the mouse.
    static constexpr int kOffset = 15;

    explicit LinkTipWindow(wxWindow* parent);

    // Shows the text with the tip's corner at the mouse's screen position plus kOffset.
    void ShowAt(const std::string& text, const wxPoint& mouseOnScreen);
    const std::string& GetText() const { return text_; }

private:
    void OnPaint(wxPaintEvent& event);

    std::string text_;
};

}  // namespace MFC_Controls
