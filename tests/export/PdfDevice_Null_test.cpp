// The null device: the extents it records for strokes, fills, images and text, and its clip
// stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "export/PdfDevice_Null.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/content/engine/PdfGraphicsState.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfPath.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

// Objects refer to each other by number: catalog 1, page tree 2, page 3, content stream 4, so
// renumbering one means changing its references. The 612 by 792 media box comes back as the clip
// rectangle in the last test.
std::string OnePage(const std::string& content) {
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
    pdf.AddStream(4, "", content);
    pdf.SetTrailer("/Root 1 0 R");
    return pdf.Build();
}

class NullDeviceTest : public ::testing::Test {
protected:
    void Open(const std::string& content) {
        const auto path = dir_.Write("page.pdf", OnePage(content));
        ASSERT_TRUE(document_.Init(path.string(), false, 2));
        page_.emplace(document_, 0);
        device_.AttachPage(page_->get());
        device_.SetZoom(1);
    }
    void TearDown() override { device_.DetachPage(); }

    // The engine's current path becomes a line or box in device units.
    void SetPath(double x1, double y1, double x2, double y2, double lineWidth) {
        path_.Clear();
        path_.MoveTo(x1, y1);
        path_.LineTo(x2, y2);
        PdfGraphicsState& state = device_.GetEngine()->GetState();
        // The state points at path_ itself, so the next SetPath changes what the device sees;
        // without the Clear above, the earlier points would still count.
        state.path = &path_;
        state.lineWidth = lineWidth;
    }

    // Destroyed in reverse order: the device before the page, and the page before the document it
    // came from.
    ScratchDir dir_;
    PdfDocument document_;
    std::optional<PdfPageUse> page_;
    PdfDevice_Null device_;
    PdfPath path_;
};

TEST_F(NullDeviceTest, AThinStrokeGrowsByHalfAUnitEachWay) {
    Open("");
    device_.BeginPage();
    // Half of 0.3 is 0.15, below the least growth of 0.5, so x and y move out by 0.5 and each size
    // gains 0.5 once: 20 becomes 20.5 and 0 becomes 0.5.
    SetPath(10, 20, 30, 20, 0.3);
    device_.StrokePath();
    // x 9.5, y 19.5, width 20.5, height 0.5, rounded half up.
    EXPECT_EQ(device_.GetDrawnExtent(), v5r::Rect(10, 20, 21, 1));
    // Reaches from the origin to the drawn box's far corner: 10 + 21 = 31 and 20 + 1 = 21.
    EXPECT_EQ(device_.GetFullExtent(), v5r::Rect(0, 0, 31, 21));
}

TEST_F(NullDeviceTest, AWideStrokeGrowsByHalfItsWidth) {
    Open("");
    device_.BeginPage();
    SetPath(100, 100, 200, 150, 4);
    // A fill grows the box by the line width too: half of 4 moves x and y from 100 to 98, and the
    // sizes 100 and 50 each gain 2.
    device_.FillPath();
    // x 98, y 98, width 102, height 52.
    EXPECT_EQ(device_.GetDrawnExtent(), v5r::Rect(98, 98, 102, 52));
}

TEST_F(NullDeviceTest, AFillAfterAClipIsCutAndARestorePopsTheClip) {
    Open("");
    device_.BeginPage();
    device_.SaveState();
    EXPECT_EQ(device_.GetClipStack().Size(), 0u) << "a save with an empty stack pushes nothing";
    SetPath(0, 0, 50, 50, 1);
    device_.ClipPath();
    ASSERT_EQ(device_.GetClipStack().Size(), 1u);
    SetPath(40, 40, 100, 100, 2);
    device_.FillPath();
    // The fill's box alone runs from 39 to 100; the clip ends at 50, which leaves 50 - 39 = 11
    // each way.
    EXPECT_EQ(device_.GetDrawnExtent(), v5r::Rect(39, 39, 11, 11));
    device_.RestoreState();
    EXPECT_TRUE(device_.GetClipStack().Empty());
    device_.BeginPage();
    device_.FillPath();
    // x and y move out by half the line width; width and height grow by it once.
    EXPECT_EQ(device_.GetDrawnExtent(), v5r::Rect(39, 39, 61, 61));
}

TEST_F(NullDeviceTest, AnEmptyPathRecordsNothing) {
    Open("");
    device_.BeginPage();
    // SetPath would add two points, so the cleared path goes into the state directly.
    path_.Clear();
    device_.GetEngine()->GetState().path = &path_;
    device_.FillPath();
    device_.ClipPath();
    EXPECT_TRUE(device_.GetDrawnExtent().IsEmpty());
    EXPECT_TRUE(device_.GetClipStack().Empty());
}

TEST_F(NullDeviceTest, ImagesAreClippedAndTextIsNot) {
    Open("");
    device_.BeginPage();
    SetPath(0, 0, 20, 20, 1);
    device_.ClipPath();
    std::vector<std::uint8_t> pixels(30 * 40 * 3, 128);
    PdfImage image;
    image.InitFromRGB(&device_, pixels.data(), 30, 40);
    image.MakeRGB(30, 40);
    // The corner rounds to 10, 6; the clip ends at 20, so 10 by 14 of the 30 by 40 pixels remain.
    device_.DrawImage(image, 10.4, 5.6);
    EXPECT_EQ(device_.GetDrawnExtent(), v5r::Rect(10, 6, 10, 14));
    // A new page drops the image's box from the drawn extent, or the text's box could not come
    // back alone.
    device_.BeginPage();
    PdfFont font(device_);
    device_.DrawText(font, v5r::Rect(100, 200, 50, 10), {}, {});
    EXPECT_EQ(device_.GetDrawnExtent(), v5r::Rect(100, 200, 50, 10));
}

TEST_F(NullDeviceTest, APageWithoutContentLeavesTheClipRectangle) {
    Open("");
    device_.Render(PdfEngine::kNoViewUpdate);
    EXPECT_EQ(device_.GetDrawnExtent(), device_.GetClipRect());
    EXPECT_EQ(device_.GetClipRect().width, 612);
    EXPECT_EQ(device_.GetClipRect().height, 792);
    v5r::Rect out;
    EXPECT_EQ(device_.GetDeviceRect(out), device_.GetDrawnExtent());
    EXPECT_EQ(device_.GetKind(), PdfDevice::kTextKind);
}

}  // namespace
