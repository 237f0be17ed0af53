// The program: the application object runs the start-up, the window and the exit; the main
// view gets its tab pages from the tabs library. The unregistration runs without the toolkit.
#include <wx/app.h>

#include <string>
#include <vector>

#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/tabs/ViewTabStrip.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

int main(int argc, char** argv) {
    // An uninstaller unregisters the program without a display: before the toolkit starts.
    if (KvCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc)).unregister)
        return KvApp::UnregisterServer();
    Tabs::ViewTabStrip::Install();
    return wxEntry(argc, argv);
}
