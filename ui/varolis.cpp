// The program: the application object runs the start-up, the window and the exit; the main
// view gets its tab pages from the tabs library.
#include <wx/app.h>

#include "ui/app/KvApp.h"
#include "ui/tabs/ViewTabStrip.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

int main(int argc, char** argv) {
    Tabs::ViewTabStrip::Install();
    return wxEntry(argc, argv);
}
