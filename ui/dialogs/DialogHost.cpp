/*
 * Casts the running wxWidgets application to DialogHost; another type throws std::bad_cast.
 */
#include "ui/dialogs/DialogHost.h"

#include <wx/app.h>

DialogHost& DialogHost::Get() { return dynamic_cast<DialogHost&>(*wxTheApp); }
