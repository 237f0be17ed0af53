#pragma once
// A device that draws nothing: every operation is empty. Tests and benchmarks derive from it
// to watch one operation, or use it to drive the interpreter without output.

#include "pdf/content/engine/PdfSilentDevice.h"

namespace varolis::testing {

class NullDevice : public PdfSilentDevice {
public:
    explicit NullDevice(std::int32_t kind = kTextKind) : kind_(kind) {}
    ~NullDevice() override { ReleaseEngine(); }

    std::int32_t GetKind() override { return kind_; }
    void DrawLinkFrame(PdfLink&) override {}

private:
    std::int32_t kind_;
};

}  // namespace varolis::testing
