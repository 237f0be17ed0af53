// The program: the application object runs the start-up, the window and the exit.
#include <wx/app.h>

#include "ui/app/KvApp.h"

wxIMPLEMENT_APP(KvApp);
