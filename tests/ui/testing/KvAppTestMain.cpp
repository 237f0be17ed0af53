// The main of the window tests that run on the program's own application object, configured as
// the program configures itself. The application finds its profile file when it is made: after
// the tests' private folders are set, so no test writes the user's own profile. Test programs
// built with VAROLIS_UI_TEST_TAB_STRIP install the tab pages first, as the program's main does.
#include "tests/ui/testing/UiTestRun.h"
#include "ui/app/KvApp.h"
#if VAROLIS_UI_TEST_TAB_STRIP
#include "ui/tabs/ViewTabStrip.h"
#endif

wxIMPLEMENT_APP_NO_MAIN(KvApp);

int main(int argc, char** argv) {
#if VAROLIS_UI_TEST_TAB_STRIP
    Tabs::ViewTabStrip::Install();
#endif
    return varolis::testing::RunUiTests(
        argc, argv, [] { return static_cast<wxApp*>(new KvApp); },
        [] { KvApp::Get().InitVarolis(); });
}
