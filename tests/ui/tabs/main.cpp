// The tab strip and tab page tests run on a plain application object.
#include <wx/app.h>

#include "tests/ui/testing/UiTestRun.h"

int main(int argc, char** argv) { return varolis::testing::RunUiTests(argc, argv, new wxApp); }
