/*
 * Keeps one process-wide pointer, not owned here, null until Install sets it.
 */
#include "ui/app/ViewServices.h"

namespace MFC_Controls {

namespace {

ViewServices* installed = nullptr;

}  // namespace

void ViewServices::Install(ViewServices* view) { installed = view; }

ViewServices* ViewServices::Get() { return installed; }

}  // namespace MFC_Controls
