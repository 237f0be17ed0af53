#include "pdf/content/PdfDevice.h"

#include <gtest/gtest.h>

namespace {

// The least device: every drawing operation does nothing.
class NullDevice : public PdfDevice {
public:
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return out = v5r::Rect(); }
    void SetClipRect(v5r::Rect) override {}
    void SaveState() override {}
    void RestoreState() override {}
    void ClipPath() override {}
    void StrokePath() override {}
    void FillPath() override {}
    std::int32_t GetKind() override { return kTextKind; }
    void DrawLinkFrames(PdfLink&) override {}
};

TEST(PdfDevice, CountsWarningsPerPage) {
    NullDevice device;
    EXPECT_EQ(device.IsAborted(), 0);
    EXPECT_EQ(device.GetWarnings(), 0);
    device.LogMessage("PdfCmd_Do::Render() - Missing xobject: /Im1");
    device.LogMessage("PdfCmd_Do::Render() - Missing xobject: /Im1");
    device.LogMessage("other");
    device.LogMessage(nullptr);
    EXPECT_EQ(device.GetMessageCount("PdfCmd_Do::Render() - Missing xobject: /Im1"), 2);
    EXPECT_EQ(device.GetMessageCount("other"), 1);
    EXPECT_EQ(device.GetDistinctMessageCount(), 2u);
    device.BeginPage();
    EXPECT_EQ(device.GetDistinctMessageCount(), 0u);
    EXPECT_EQ(device.GetMessageCount("other"), 0);
}

}  // namespace
