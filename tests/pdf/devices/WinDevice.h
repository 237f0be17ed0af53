#pragma once
// The window device with the font slots the tests do not exercise; it draws on whatever
// context it is given.

#include "pdf/devices/PdfDevice_for_DType_Win.h"

namespace win_testing {

class WinDevice : public PdfDevice_for_DType_Win {
public:
    ~WinDevice() override { ReleaseEngine(); }
    void InitFont(PdfFont&) override {}
    void ReleaseFont(PdfFont&) override {}
    using PdfDevice_for_DType_Win::StrokeDashed;
};

}  // namespace win_testing
