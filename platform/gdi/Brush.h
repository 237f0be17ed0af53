#pragma once
// A solid brush (CreateSolidBrush): the colour FillRect paints with.

#include "platform/gdi/Bitmap.h"

namespace gdi {

struct Brush {
    ColorRef color = 0;
};

}  // namespace gdi
