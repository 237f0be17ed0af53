// The application framework's tests run on the program's own application object, configured
// as the program configures itself.
#include "tests/ui/testing/UiTestRun.h"
#include "ui/app/KvApp.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

int main(int argc, char** argv) {
    // The application finds its profile file when it is made: after the tests' private folders
    // are set, so no test writes the user's own profile.
    return varolis::testing::RunUiTests(
        argc, argv, [] { return static_cast<wxApp*>(new KvApp); },
        [] { KvApp::Get().InitVarolis(); });
}
