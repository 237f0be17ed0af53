/*
 * Turns a colour-space name into a new space object by scanning a constant table of names and
 * factory functions. The space comes back without engine or definition, so the caller must run
 * Init on it.
 */
#include "pdf/content/color/PdfColorSpaceTable.h"

#include <array>

#include "pdf/content/color/PdfCalColorSpaces.h"
#include "pdf/content/color/PdfColorSpace_DeviceN.h"
#include "pdf/content/color/PdfColorSpace_ICC.h"
#include "pdf/content/color/PdfColorSpace_Indexed.h"
#include "pdf/content/color/PdfColorSpace_Pattern.h"
#include "pdf/content/color/PdfColorSpace_Separation.h"
#include "pdf/content/color/PdfDeviceColorSpaces.h"

namespace {

struct ColorSpaceRow {
    std::string_view name;
    std::unique_ptr<PdfColorSpace> (*make)();
};

// Gives every kind the same function signature, returning the base pointer, so that one table can
// hold them all.
template <class Space>
std::unique_ptr<PdfColorSpace> Make() {
    return std::make_unique<Space>();
}

constexpr std::array kRows = {
    ColorSpaceRow{"/DeviceGray", &Make<PdfColorSpace_Gray>},
    ColorSpaceRow{"/DeviceRGB", &Make<PdfColorSpace_RGB>},
    ColorSpaceRow{"/DeviceCMYK", &Make<PdfColorSpace_CMYK>},
    ColorSpaceRow{"/CalGray", &Make<PdfColorSpace_CalGray>},
    ColorSpaceRow{"/CalRGB", &Make<PdfColorSpace_CalRGB>},
    ColorSpaceRow{"/Separation", &Make<PdfColorSpace_Separation>},
    ColorSpaceRow{"/Indexed", &Make<PdfColorSpace_Indexed>},
    ColorSpaceRow{"/Pattern", &Make<PdfColorSpace_Pattern>},
    ColorSpaceRow{"/ICCBased", &Make<PdfColorSpace_ICC>},
    ColorSpaceRow{"/DeviceN", &Make<PdfColorSpace_DeviceN>},
};

}  // namespace

// The leading slash and the case count: "/Indexed" matches the seventh row, while "Indexed" or
// "/indexed" gives null.
std::unique_ptr<PdfColorSpace> MakeColorSpaceOfName(std::string_view name) {
    for (const ColorSpaceRow& row : kRows) {
        if (row.name == name) return row.make();
    }
    return nullptr;
}
