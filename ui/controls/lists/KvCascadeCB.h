#pragma once
// A drop-down list whose items open sub-lists cascading to the right, one pop-up window per
// level. Items are added as path texts (see CascadePath); the combo's items are their leaves
// in order, and a leaf is chosen by its index among them.
//
// The parent is told with command events carrying the combo's id: CBN_SELCHANGE when the
// highlighted item of the top level changes, CBN_SELENDOK when a leaf is chosen and
// CBN_SELENDCANCEL when the drop-down is cancelled.

#include <wx/control.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Font.h"
#include "ui/controls/page/BackBuffer.h"

namespace MFC_Controls {

class KvCascadeLB;

wxDECLARE_EVENT(CBN_SELCHANGE, wxCommandEvent);
wxDECLARE_EVENT(CBN_SELENDOK, wxCommandEvent);
wxDECLARE_EVENT(CBN_SELENDCANCEL, wxCommandEvent);

class KvCascadeCB : public wxControl {
public:
    static constexpr int kMaxLevels = 20;
    static constexpr int kHoverMs = 250;
    static constexpr int kDelayMs = 100;

    KvCascadeCB(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    ~KvCascadeCB() override;

    // Takes the parent, place, size and id of a control made from a dialog template, and
    // destroys that control.
    static KvCascadeCB* ReplacePlaceholder(wxWindow& placeholder);

    // Adds the path's leaves to the combo's items; the path's index among the paths.
    int AddString(const std::string& path);
    void ResetContent();
    int GetCount() const { return static_cast<int>(leaves_.size()); }
    std::string GetLBText(int index) const;
    // The chosen leaf while closed; while open the leaf highlighted in the top level, -1 when
    // that is a branch.
    int GetCurSel() const;
    // Selects the leaf; while open the cascade shows the path to it.
    void SetCurSel(int index);
    void ShowDropDown(bool show);
    bool GetDroppedState() const { return top_ >= 0; }
    int GetTopLevel() const { return top_; }
    KvCascadeLB* GetLevel(int level) const;
    // Shows the path to leaf n from the level on; the leaf's index there, -1 when not found.
    int SelectPath(int level, int n);
    // Opens the sub-level of item i of the level; true when it opened.
    bool OpenLevel(int level, int item);
    wxImage GetPicture() const { return buffer_.ToImage(); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnButtonDown(wxMouseEvent& event);
    void OnButtonUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnHoverTimer(wxTimerEvent& event);
    void OnDelayTimer(wxTimerEvent& event);
    // The level under a screen point, searched from the top down; -1 when none.
    int LevelAt(const wxPoint& screen) const;
    void CloseAbove(int level);
    void Notify(wxEventType type);
    void Choose(int level);
    void Cancel();
    int ItemHeight() const;

    std::vector<std::string> paths_;
    std::vector<std::string> leaves_;
    int selected_ = -1;
    std::vector<KvCascadeLB*> levels_;
    int top_ = -1;
    bool mouseDown_ = false;
    bool entered_ = false;
    wxPoint lastMove_{-1, -1};
    wxTimer hoverTimer_;
    wxTimer delayTimer_;
    int hoverTarget_ = -1;
    int delayedTarget_ = -1;
    BackBuffer buffer_;
    std::unique_ptr<gdi::Font> font_;
};

}  // namespace MFC_Controls
