#pragma once
// What a window test may still hold when it stops part way, a failed assertion returning from
// it between the press and the release of a drag: the pointer's left button held down on the
// display, and the mouse captured by a window. Left so, the next test's clicks land on a
// pressed button and its frame is destroyed under the capture.

namespace varolis::testing {

// Releases the left button when the display holds it down, lets the windows have the release,
// and frees the mouse from any window that still captures it.
void LetGoOfHeldInput();

}  // namespace varolis::testing
