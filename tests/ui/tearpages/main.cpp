// The tear-page tests run on the program's own application object, which the tab
// pages reach the main view through.
#include <cstdlib>

#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/ui/testing/UiTestRun.h"
#include "ui/app/KvApp.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

int main(int argc, char** argv) {
    if (const char* folder = std::getenv(varolis::testing::kKillChildFolder)) {
        return varolis::testing::ChangeTearPagesUntilKilled(folder);
    }
    return varolis::testing::RunUiTests(
        argc, argv, [] { return static_cast<wxApp*>(new KvApp); },
        [] { KvApp::Get().InitVarolis(); });
}
