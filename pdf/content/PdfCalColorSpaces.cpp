/*
 * Copies a calibrated colour space by making a new object of the same class and initialising it
 * from the source's engine and definition.
 */
#include "pdf/content/PdfCalColorSpaces.h"

namespace {

template <class Space>
std::unique_ptr<PdfColorSpace> CloneOf(PdfColorSpace& space) {
    auto copy = std::make_unique<Space>();
    copy->Init(space.GetEngine(), space.GetDefinition());
    return copy;
}

}  // namespace

std::unique_ptr<PdfColorSpace> PdfColorSpace_CalGray::Clone() {
    return CloneOf<PdfColorSpace_CalGray>(*this);
}

std::unique_ptr<PdfColorSpace> PdfColorSpace_CalRGB::Clone() {
    return CloneOf<PdfColorSpace_CalRGB>(*this);
}
