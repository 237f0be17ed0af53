#pragma once
// The brochure export sheet ("Export"): its "Brochure" page puts the cover, heading, page or page
// range the main view shows into a brochure of a presentation of the tear pages (both made when
// they do not exist yet), its "File" page writes them to a PDF or JPEG file. Save checks the
// active page, exports, keeps the settings for the installation and closes; a refused input or
// a declined range warning keeps the sheet open with the user's input.

#include <wx/dialog.h>

#include <string>

#include "support/core/Version.h"

class KvView;
class wxNotebook;

namespace Kv {
class Archive;
}  // namespace Kv

namespace Tabs::TearPages {

class TPBrochureExportTab;
class TPBrochureExportTab1;
class TPBrochureExportTab2;

class TPBrochureExportPropSheet : public wxDialog {
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr int kBrochurePage = 0;
    static constexpr int kFilePage = 1;

    // The sheet stands over the view, which outlives it; the tear pages are the document's;
    // tearFolder is where they are written when they were made in memory.
    TPBrochureExportPropSheet(KvView& view, Kv::Archive* tearPages, std::string tearFolder,
                              v5r::Version version);

    // Runs the sheet over the view.
    static void RunForView(KvView& view);

    TPBrochureExportTab1& BrochurePage() { return *brochure_; }
    TPBrochureExportTab2& FilePage() { return *file_; }
    wxNotebook& Pages() { return *pages_; }

private:
    TPBrochureExportTab& Active();
    void OnOK();
    bool AddToBrochure();
    bool ExportToFile();

    KvView& view_;
    Kv::Archive* tearPages_;
    std::string tearFolder_;
    v5r::Version version_;
    wxNotebook* pages_ = nullptr;
    TPBrochureExportTab1* brochure_ = nullptr;
    TPBrochureExportTab2* file_ = nullptr;
};

}  // namespace Tabs::TearPages
