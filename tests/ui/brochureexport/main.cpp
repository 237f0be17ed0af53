// The brochure export tests run on the program's own application object, with the sheet
// installed on the view's page export button as the program's main installs it.
#include "tests/ui/testing/UiTestRun.h"
#include "ui/app/KvApp.h"
#include "ui/tabs/tearpages/TPBrochureExportPropSheet.h"
#include "ui/view/KvView.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

int main(int argc, char** argv) {
    return varolis::testing::RunUiTests(
        argc, argv, [] { return static_cast<wxApp*>(new KvApp); },
        [] {
            KvApp::Get().InitVarolis();
            KvView::InstallPageExport(&Tabs::TearPages::TPBrochureExportPropSheet::RunForView);
        });
}
