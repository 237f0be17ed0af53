#pragma once
// The two pages of the brochure export sheet. Both show the type row of what the main view
// shows (Heading, Page, Page Range, Cover) and the cover box; "Brochure" names the
// presentation, brochure, page name and place in the tear pages the insert goes to, "File" the
// file name, format and folder of a file export. Activating a page selects the current export
// type, so the type chosen on one page is preset on the other.

#include <wx/panel.h>

#include <string>

#include "ui/dialogs/PageExportForm.h"

class KvView;
class wxChoice;
class wxComboBox;

namespace Kv {
class Archive;
}

namespace Tabs::TearPages {

class TPBrochureExportTab : public wxPanel {
public:
    // The page reads what the view shows; the view outlives the sheet the page sits in.
    TPBrochureExportTab(wxWindow* parent, int templateId, KvView& view);

    MFC_Controls::PageExportForm& Form() { return form_; }
    // Selects the current export type, sets the cover box and shows the chosen type.
    void OnSetActive();
    // True when the page's inputs are usable; every fault is told.
    virtual bool Validate() = 0;

protected:
    void OnTypeChanged();
    // The name fields' defaults for the chosen type.
    virtual void UpdateNameFields() = 0;

    MFC_Controls::PageExportForm form_;
};

// "Brochure": the insert goes into a brochure of a presentation of the tear pages.
class TPBrochureExportTab1 : public TPBrochureExportTab {
public:
    static constexpr int kTemplate = 104;
    static constexpr int kPresentation = 1125;
    static constexpr int kBrochure = 1050;
    static constexpr int kPageName = 1106;
    static constexpr int kLocation = 1044;
    static constexpr int kPosition = 1034;
    // The Location entries.
    static constexpr int kFirst = 0;
    static constexpr int kBefore = 1;
    static constexpr int kAfter = 2;
    static constexpr int kLast = 3;

    TPBrochureExportTab1(wxWindow* parent, KvView& view, Kv::Archive* tearPages);

    bool Validate() override;
    std::string PresentationText() const;
    std::string BrochureText() const;
    std::string PageName() const;
    int Location() const;
    // The chosen entry of the Position list; -1 when none is.
    int Position() const;

private:
    void UpdateNameFields() override;
    void OnPresentationChanged();
    void OnPresentationKillFocus();
    void OnBrochureChanged();
    void OnBrochureKillFocus();
    void FillBrochures(int presentation);
    void FillPositions(int presentation, int brochure);
    void ClearPositions();
    void UpdatePositionEnabled();
    // Selects the entry whose text equals the text exactly; false when none does.
    static bool SelectExact(wxComboBox& box, const wxString& text);

    Kv::Archive* tearPages_;
    wxComboBox* presentations_ = nullptr;
    wxComboBox* brochures_ = nullptr;
    wxChoice* location_ = nullptr;
    wxChoice* positions_ = nullptr;
    wxString presentationOnFocus_;
    wxString brochureOnFocus_;
};

// "File": the insert is written to a PDF or JPEG file in a folder.
class TPBrochureExportTab2 : public TPBrochureExportTab {
public:
    static constexpr int kTemplate = 105;

    TPBrochureExportTab2(wxWindow* parent, KvView& view);

    bool Validate() override;

private:
    void UpdateNameFields() override;
    void OnBrowse();
};

}  // namespace Tabs::TearPages
