#pragma once
// A progress bar that draws itself: a filled and an empty part in two colours and, on
// horizontal bars, a centred text (its window text, or the percentage) drawn in the opposite
// colour over each part. It keeps its own position, range and step.

#include <wx/control.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/gdi/Font.h"
#include "ui/controls/page/BackBuffer.h"

namespace MFC_Controls {

class CTextProgressCtrl : public wxControl {
public:
    // The border is a toolkit border style (wxBORDER_SIMPLE for a framed bar).
    CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, bool vertical = false,
                      long border = wxBORDER_NONE);

    // Each gives the previous position.
    int SetPos(int pos);
    int DeltaPos(int delta) { return SetPos(position_ + delta); }
    int StepIt() { return SetPos(position_ + step_); }
    int GetPos() const { return position_; }
    // Gives the previous step.
    int SetStep(int step);
    // The low end when low is set, else the high end; the two ends go to the out values.
    int GetRange(bool low, int* lowOut = nullptr, int* highOut = nullptr) const;
    // The position drawn at once, without text.
    void SetPosAndPaint(int pos);

    // Colours; an invalid colour is the default (the highlight and window colours for bar and
    // background, the other part's colour for the text). Each gives the previous one.
    wxColour SetBarColor(const wxColour& colour);
    wxColour SetBgColor(const wxColour& colour);
    wxColour SetTextColor(const wxColour& colour);
    void SetShowText(bool show);

    // The window text drawn instead of the percentage when not empty; setting the same text
    // again does not repaint.
    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override { return wxString::FromUTF8(text_); }
    // Copies the text into the buffer of the given size, cut to fit and always terminated;
    // the number of bytes copied before the terminator.
    std::size_t GetWindowText(char* buffer, std::size_t size) const;

    // The text the bar shows now; empty when it shows none.
    wxString GetShownText() const;
    wxImage GetPicture() const { return buffer_.ToImage(); }
    // How many times the bar was drawn.
    int GetPaintCount() const { return paints_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void Draw(gdi::DeviceContext& dc, bool withText);
    void Repaint();
    wxColour BarColour() const;
    wxColour BackgroundColour() const;
    double Fraction() const;

    bool vertical_;
    wxColour textColor_;
    int position_ = 0;
    int step_ = 1;
    int upper_ = 100;
    int lower_ = 0;
    std::string text_;
    bool showText_ = true;
    int drawnWidth_ = -1;
    wxColour barColor_;
    wxColour bgColor_;
    BackBuffer buffer_;
    std::unique_ptr<gdi::Font> font_;
    int paints_ = 0;
};

}  // namespace MFC_Controls
