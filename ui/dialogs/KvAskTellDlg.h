#pragma once
// The program's message box on dialog 392: a message with OK, a question with Yes and No, or
// a warning with Continue Anyway and Cancel. The dialog grows to fit the message and lays out
// its label, frame and buttons around it. An address in a message is shown without its user
// name and password.

#include <string>

#include "ui/dialogs/KvSkinDlg.h"

class wxStaticBitmap;

class KvAskTellDlg : public KvSkinDlg {
public:
    enum Mode { kAskYesNo = 0, kTell = 1, kNoLayout = 2, kAskContinue = 3 };

    KvAskTellDlg(int templateId, wxWindow* parent);

    // IDOK, or IDCANCEL when closed with Esc or the close box.
    int Tell(const std::string& text);
    // IDYES when answered with Yes, else IDNO.
    int AskYesNo(const std::string& text);
    // IDYES when answered with Continue Anyway, else IDNO.
    int AskContinue(const std::string& text);

    Mode GetMode() const { return mode_; }
    const std::string& GetText() const { return text_; }
    // The frame drawn around the message, in client coordinates.
    wxRect GetFrameRect() const { return frame_; }

protected:
    void OnInitDialog() override;

private:
    void LayOut();
    void PlaceButtons(const wxRect& okRect, int extraHeight);
    void OnPaint(wxPaintEvent& event);

    Mode mode_ = kNoLayout;
    std::string text_;
    wxRect frame_;
};
