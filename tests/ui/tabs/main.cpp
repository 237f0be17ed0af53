// The tab strip and tab page tests run on the program's own application object, which the tab
// pages reach the main view through.
#include "tests/ui/testing/UiTestRun.h"
#include "ui/app/KvApp.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

int main(int argc, char** argv) {
    return varolis::testing::RunUiTests(
        argc, argv, [] { return static_cast<wxApp*>(new KvApp); },
        [] { KvApp::Get().InitVarolis(); });
}
