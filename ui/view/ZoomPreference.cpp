#include "ui/view/ZoomPreference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "book/Preferences_for_windows.h"
#include "ui/view/ViewIds.h"

// The zoom the user chose last, kept in the preferences as the text the "Saved on Exit"
// default zoom reads.
void StoreZoomScale(kvwin::Preferences_for_windows& preferences, double zoom) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.20g", zoom);
    preferences.SetZoomScale(text.data());
}

// The zoom the preferences give a directory's page shown afresh: the options' default zoom,
// for "Saved on Exit" the zoom stored last (a scale above the largest counts as the
// largest).
double PreferredZoom(const kvwin::Preferences_for_windows& preferences) {
    switch (preferences.GetZoomLevel()) {
        case 0:
            return ViewIds::kFitPageZoom;
        case 1:
            return ViewIds::kFitWidthZoom;
        case 3:
            break;
        default:
            return ViewIds::kOptimalZoom;
    }
    // A text that is no number reads as 0, fit width.
    const double stored = std::strtod(preferences.GetZoomScale().c_str(), nullptr);
    if (stored > 0 && std::isfinite(stored)) return std::min(stored, ViewIds::kMaxScale);
    if (stored == ViewIds::kFitPageZoom || stored == ViewIds::kFitWidthZoom) return stored;
    return ViewIds::kOptimalZoom;
}
