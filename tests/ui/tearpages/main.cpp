// The tear-page tests run on the program's own application object, with the tab pages
// installed as the program's main installs them.
#include <cstdlib>

#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/ui/testing/UiTestRun.h"
#include "ui/app/KvApp.h"
#include "ui/tabs/ViewTabStrip.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

int main(int argc, char** argv) {
    if (const char* folder = std::getenv(varolis::testing::kKillChildFolder)) {
        return varolis::testing::ChangeTearPagesUntilKilled(folder);
    }
    Tabs::ViewTabStrip::Install();
    return varolis::testing::RunUiTests(
        argc, argv, [] { return static_cast<wxApp*>(new KvApp); },
        [] { KvApp::Get().InitVarolis(); });
}
