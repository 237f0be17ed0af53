/*
 * Builds the main window around a single view and hands the run state back to the application when
 * it is destroyed. The view reads the document while it is being constructed, so the document must
 * already be open.
 */
#include "ui/app/KvFrame.h"

#include <algorithm>

#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/view/KvView.h"
#include "ui/view/ListFillLock.h"

KvFrame::KvFrame(KvApp& app, KvDoc& document)
    : wxFrame(nullptr, wxID_ANY, wxString()), app_(app), document_(document) {
    // The 1024 x 768 floor applies to each side separately: a 1600 x 900 screen gives 1360 x 768
    // (765 raised) at (120, 66).
    const wxRect rect = InitialRect(app_.GetScreenWidth(), app_.GetScreenHeight());
    SetSize(rect);
    SetMinSize(MinimumSize(app_.IsNarrowScreen()));
    view_ = new KvView(this, app_, document_);
    OnUpdateFrameTitle();
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        // While a list is being filled, a close that can be vetoed is refused; otherwise Skip
        // passes it on to the default handling.
        if (event.CanVeto() && ListFillLock::IsHeld()) return event.Veto();
        event.Skip();
    });
}

KvFrame::~KvFrame() {
    app_.GetPreferences().ClearFirstRun();
    // Child windows are destroyed after this body, so the application drops its view pointer
    // before the view goes.
    app_.SetView(nullptr);
    app_.SetClosePending();
}

wxRect KvFrame::InitialRect(int screenWidth, int screenHeight) {
    const int width = std::max(static_cast<int>(screenWidth * 0.85), 1024);
    const int height = std::max(static_cast<int>(screenHeight * 0.85), 768);
    return wxRect((screenWidth - width) / 2, (screenHeight - height) / 2, width, height);
}

wxSize KvFrame::MinimumSize(bool narrowScreen) {
    return narrowScreen ? wxSize(800, 600) : wxSize(1024, 768);
}

void KvFrame::OnUpdateFrameTitle() { SetTitle(wxString::FromUTF8(document_.GetTitle())); }
