#pragma once
// The main view's area in the frame. The view's toolbar, tabs and page controls are not built
// yet: the area shows the open catalogue and the requested book on the skin colour.

#include <wx/panel.h>

#include "ui/app/KvOptions.h"

namespace MFC_Controls {
class KvLabel;
}
class KvApp;
class KvDoc;

class KvView : public wxPanel {
public:
    KvView(wxWindow* parent, KvApp& app, KvDoc& document);
    ~KvView() override;

    // The catalogue line and the book line shown.
    wxString GetCatalogueText() const;
    wxString GetBookText() const;

    // The magnifier and window settings the view keeps, first taken from the preferences.
    KvOptions::ViewSettings& GetSettings() { return settings_; }
    // The options command: runs the options dialog on the catalogue and takes the magnifier
    // size chosen; answers the dialog's result.
    int OnOptions();

private:
    void LayOut();
    void OnPaint(wxPaintEvent& event);

    KvApp& app_;
    KvDoc& document_;
    MFC_Controls::KvLabel* catalogueLabel_ = nullptr;
    MFC_Controls::KvLabel* bookLabel_ = nullptr;
    bool painted_ = false;
    KvOptions::ViewSettings settings_;
};
