#pragma once
// A pane: a child window made from a window description of the resource module, opened and
// closed by its pane header (SkinShadeCtrl). Escape does nothing to the pane: it goes on to
// the control that has the focus. With the Enter switch on, Enter in the query field (or the
// fields a pane names) or on the default button clicks the default button.

#include <wx/panel.h>

#include <climits>

namespace MFC_Controls {

class SkinShadeCtrl;

class SkinShadePage : public wxPanel {
public:
    // The id of the query field whose Enter clicks the default button.
    static constexpr int kQueryFieldId = 1015;

    explicit SkinShadePage(int templateId);

    // Makes the window from the template as a hidden child of the parent; false when the
    // template is missing, and the pane then has no window.
    virtual bool CreatePane(wxWindow* parent);
    bool HasWindow() const { return created_; }
    int GetTemplateId() const { return templateId_; }

    void SetBkColor(const wxColour& colour);

    SkinShadeCtrl* header = nullptr;
    int maximumHeight = INT_MAX;
    // The height after the pane's own initialisation, kept by the panes.
    int fullHeight = 0;
    bool enterClicksDefault = false;
    int defaultButtonId = 0;

    // Hooks, empty here. OnInitPane runs once the window is made from its template.
    virtual void OnInitPane() {}
    virtual void OnPaneShown() {}
    virtual void OnPaneHidden() {}
    virtual void OnTabSelected() {}
    virtual void OnTabStripPainted() {}

protected:
    // Whether Enter in the focused control runs the default command: the query field only
    // here; a pane of several fields names them all.
    virtual bool IsEnterField(const wxWindow& focus) const {
        return focus.GetId() == kQueryFieldId;
    }

private:
    void OnCharHook(wxKeyEvent& event);
    void ClickDefaultButton(wxWindow& button);

    int templateId_;
    bool created_ = false;
    wxColour background_{192, 192, 192};
};

}  // namespace MFC_Controls
