#pragma once
// Where the program's top-level windows stand on the X server, as the server itself answers:
// which stands over which, and which has the keys a person types.

class wxWindow;

namespace varolis::testing {

// Whether the upper top-level window stands over the lower one.
bool StandsOver(wxWindow& upper, wxWindow& lower);
// Whether the keys typed go to the top-level window (to it or a window inside it).
bool HasTheKeys(wxWindow& window);

}  // namespace varolis::testing
