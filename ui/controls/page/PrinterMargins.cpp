/*
 * Reads the margins of a running print job from its GTK page setup and converts them from points
 * to printer pixels. OfJob goes from the print data to the native GTK context and on to the page
 * setup, through functions looked up by name, and gives zero margins when a step yields nothing.
 */
#include "ui/controls/page/PrinterMargins.h"

#include <dlfcn.h>
#include <wx/cmndata.h>
#include <wx/gtk/print.h>

#include <cmath>

namespace MFC_Controls {

namespace {

constexpr double kPointsPerInch = 72;
constexpr int kPoints = 1;  // GTK_UNIT_POINTS

// The build has the toolkit's headers, not GTK's: the functions are looked up in the process,
// which has GTK loaded through the toolkit.
template <typename Function>
Function Find(const char* name) {
    // Null when the process has no such symbol, so callers test the result before calling it.
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

PrintBox PrinterMargins::OfJob(const wxPrintData& data, std::int32_t dotsPerInch) {
    auto* native = wxDynamicCast(data.GetNativeData(), wxGtkPrintNativeData);
    GtkPrintContext* context = native ? native->GetPrintContext() : nullptr;
    using PageSetupOf = void* (*)(GtkPrintContext*);
    using Margin = double (*)(void*, int);
    const auto pageSetup = Find<PageSetupOf>("gtk_print_context_get_page_setup");
    void* setup = context && pageSetup ? pageSetup(context) : nullptr;
    if (!setup) return {};
    // A margin of 18 points at 600 dpi becomes 150 pixels.
    const auto pixels = [&](const char* name) {
        const auto margin = Find<Margin>(name);
        return margin ? static_cast<std::int32_t>(
                            std::lround(margin(setup, kPoints) * dotsPerInch / kPointsPerInch))
                      : 0;
    };
    return {pixels("gtk_page_setup_get_left_margin"), pixels("gtk_page_setup_get_top_margin"),
            pixels("gtk_page_setup_get_right_margin"), pixels("gtk_page_setup_get_bottom_margin")};
}

}  // namespace MFC_Controls
