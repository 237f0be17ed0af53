#pragma once
// The title label above the page: one line of bold text in a framed white box, as tall as the
// box. A text too wide for the box first loses leader dots or dashes, then its middle, which
// becomes "...".

#include <wx/control.h>

#include <functional>
#include <string>

namespace MFC_Controls {

class KvViewCtrl : public wxControl {
public:
    // Made without a window; CreateFromStatic makes it, hidden.
    KvViewCtrl() = default;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    // Takes the place of the placeholder window of that id; false when there is none.
    bool CreateFromStatic(int id, wxWindow* parent);

    // The line to show (UTF-8).
    void SetText(const std::string& text);
    const std::string& GetText() const { return text_; }
    // The text as the last paint drew it, after fitting.
    const wxString& GetShownText() const { return shown_; }

    using Measure = std::function<int(const wxString&)>;
    // The text shortened to the width as measured: leader dots (or dashes) dropped from the
    // first group of four on, at most up to the last group; then, while still too wide, its
    // middle replaced by "...". Always ends: at the most the whole text becomes "...".
    static wxString FitText(const wxString& text, int width, const Measure& measure);

    static const wxColour kTextColor;

    // Paints the label into the context as its paint handler paints the window.
    void DrawItem(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);

    std::string text_;
    wxString shown_;
};

}  // namespace MFC_Controls
