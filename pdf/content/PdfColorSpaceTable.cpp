/*
 * Maps the three device colour space names to factories and makes a new space by exact name, slash
 * included. The space is returned without Init having been called; an unknown name gives null.
 */
#include "pdf/content/PdfColorSpaceTable.h"

#include <array>

#include "pdf/content/PdfDeviceColorSpaces.h"

namespace {

struct ColorSpaceRow {
    std::string_view name;
    std::unique_ptr<PdfColorSpace> (*make)();
};

template <class Space>
std::unique_ptr<PdfColorSpace> Make() {
    return std::make_unique<Space>();
}

constexpr std::array kRows = {
    ColorSpaceRow{"/DeviceGray", &Make<PdfColorSpace_Gray>},
    ColorSpaceRow{"/DeviceRGB", &Make<PdfColorSpace_RGB>},
    ColorSpaceRow{"/DeviceCMYK", &Make<PdfColorSpace_CMYK>},
};

}  // namespace

std::unique_ptr<PdfColorSpace> MakeColorSpaceOfName(std::string_view name) {
    for (const ColorSpaceRow& row : kRows) {
        if (row.name == name) return row.make();
    }
    return nullptr;
}
