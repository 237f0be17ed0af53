#pragma once
// An owner-drawn label: text in its own colours, font size, weight, alignment, word wrap and
// ellipsis, an optional transparent background, and an optional link look (underlined, hand
// cursor) that opens its web address when clicked.

#include <wx/control.h>

#include <cstdint>
#include <string>
#include <vector>

namespace MFC_Controls {

class KvLabel : public wxControl {
public:
    // The draw flags the label keeps (the values of the Windows text drawing flags).
    static constexpr std::uint32_t DT_CENTER = 0x1;
    static constexpr std::uint32_t DT_RIGHT = 0x2;
    static constexpr std::uint32_t DT_WORDBREAK = 0x10;
    static constexpr std::uint32_t DT_WORD_ELLIPSIS = 0x40000;

    KvLabel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize);

    void SetText(const std::string& text);
    void SetTextColor(const wxColour& color);
    void SetBkColor(const wxColour& color);
    using wxControl::SetTransparent;
    void SetTransparent(bool on);
    void SetFontSize(int height);
    void SetFontBold(bool on);
    void SetLink(bool on);
    void SetLinkURL(const std::string& address);
    void SetWordWrap(bool on);
    void SetEllipsis(bool on);
    void SetAlignment(const std::string& alignment);

    const std::string& GetText() const { return text_; }
    std::uint32_t GetDrawFlags() const { return drawFlags_; }
    bool IsTransparent() const { return transparent_; }
    bool IsLink() const { return link_; }
    bool IsClickable() const { return clickable_; }
    const std::string& GetAlignment() const { return alignment_; }
    wxColour GetTextColor() const { return textColor_; }
    wxColour GetBkColor() const { return bkColor_; }
    // The rectangle the text needs in the label's width, in screen coordinates: wrapped lines
    // when word wrap is on (a word wider than the label widens it), else the text's lines.
    wxRect GetTextRect() const;

    // Paints the label (background unless transparent, then the text) into the context, as
    // its paint handler does on the window.
    void DrawItem(wxDC& dc);

    // The lines the text is drawn in at the width; exposed for the layout's tests.
    std::vector<wxString> LayOutLines(wxDC& dc, int width) const;

private:
    void MakeFont();
    void Repaint();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnFocus(wxFocusEvent& event);
    wxString Ellipsize(wxDC& dc, const wxString& line, int width) const;

    bool transparent_ = true;
    wxColour textColor_;
    wxColour bkColor_;
    std::string text_;
    int fontHeight_ = 0;
    bool bold_ = false;
    bool underline_ = false;
    std::uint32_t drawFlags_ = 0;
    bool link_ = false;
    bool clickable_ = false;
    bool wordWrap_ = false;
    bool ellipsis_ = false;
    std::string linkAddress_;
    std::string alignment_ = "left";
    bool focused_ = false;
};

}  // namespace MFC_Controls
