#pragma once
// The zoom kept in the preferences: the zoom the user chose last, and the zoom a directory's
// page shown afresh takes.

namespace kvwin {
class Preferences_for_windows;
}

void StoreZoomScale(kvwin::Preferences_for_windows& preferences, double zoom);
double PreferredZoom(const kvwin::Preferences_for_windows& preferences);
