#pragma once
// The main frame: no menu bar, sized to the screen with a minimum size, the private book fonts
// installed while the program is active, and the run state saved when it goes.

#include <wx/frame.h>

#include "ui/view/ViewFrame.h"

class KvApp;
class KvDoc;
class KvView;

class KvFrame : public wxFrame, public ViewFrame {
public:
    KvFrame(KvApp& app, KvDoc& document);
    ~KvFrame() override;

    KvView* GetView() { return view_; }

    // The window's rectangle for a screen: 85 % of each side (at least 1024 x 768), centred.
    static wxRect InitialRect(int screenWidth, int screenHeight);
    // The smallest size the user may drag the window to.
    static wxSize MinimumSize(bool narrowScreen);

    // The window text: the document's title alone.
    void OnUpdateFrameTitle() override;

private:
    KvApp& app_;
    KvDoc& document_;
    KvView* view_ = nullptr;
};
