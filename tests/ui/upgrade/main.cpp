// The upgrade's tests run on the program's own application object, configured as the program
// configures itself.
#include "tests/ui/testing/UiTestRun.h"
#include "ui/app/KvApp.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

int main(int argc, char** argv) {
    return varolis::testing::RunUiTests(argc, argv, new KvApp, [] { KvApp::Get().InitVarolis(); });
}
