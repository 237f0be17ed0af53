#pragma once
// What the screen shows in a rectangle, read from the X server.

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace MFC_Controls {

class ScreenPicture {
public:
    // The screen's pixels in the rectangle (screen coordinates) as the server has them now;
    // the part off the screen stays black. Not ok without a display.
    static wxImage Of(const wxRect& rect);
};

}  // namespace MFC_Controls
