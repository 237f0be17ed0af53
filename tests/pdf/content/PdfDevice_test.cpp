/*
 * Exercises what a device owes its surroundings: it counts logged messages, sits on a single page
 * at a time, and hands back the data it attached to images and fonts. The first two tests work on
 * a NullDevice and on pages made from literal dictionaries. The last one renders a small PDF built
 * in memory through a derived device, whose counters live outside it so that they can be compared
 * once it is gone.
 */
#include "pdf/content/engine/PdfDevice.h"
#include "tests/testing/NullDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/content/font/PdfFont.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::NullDevice;

TEST(PdfDevice, CountsWarningsPerPage) {
    NullDevice device;
    EXPECT_EQ(device.IsAborted(), 0);
    EXPECT_EQ(device.GetWarnings(), 0);
    // The text itself is the key: the repeated line raises one count to 2, so four calls leave two
    // distinct messages, and the null call adds none.
    device.LogMessage("PdfCmd_Do::Render() - Missing xobject: /Im1");
    device.LogMessage("PdfCmd_Do::Render() - Missing xobject: /Im1");
    device.LogMessage("other");
    device.LogMessage(nullptr);
    EXPECT_EQ(device.GetMessageCount("PdfCmd_Do::Render() - Missing xobject: /Im1"), 2);
    EXPECT_EQ(device.GetMessageCount("other"), 1);
    EXPECT_EQ(device.GetDistinctMessageCount(), 2u);
    // A new page starts with empty counts; asking for a text that is no longer known answers 0.
    device.BeginPage();
    EXPECT_EQ(device.GetDistinctMessageCount(), 0u);
    EXPECT_EQ(device.GetMessageCount("other"), 0);
}

// A device is on one page's list at a time; clearing the page or deleting the device takes
// it off.
TEST(PdfDevice, AttachesToOnePageAtATime) {
    PdfDirectObj first("<< /MediaBox [0 0 10 10] /Contents [] >>");
    PdfDirectObj second("<< /MediaBox [0 0 10 10] /Contents [] >>");
    PdfPage one;
    PdfPage two;
    one.Init(PdfPage::Form::kStore, nullptr, &first, 0);
    two.Init(PdfPage::Form::kStore, nullptr, &second, 1);
    // Declared after the pages and their dictionaries, the device is destroyed first, while the
    // page it may still be attached to exists.
    NullDevice device;
    device.AttachPage(&one);
    EXPECT_EQ(one.GetDeviceCount(), 1u);
    // There is no detach in between: attaching to the second page must itself take the device off
    // the first.
    device.AttachPage(&two);
    EXPECT_EQ(one.GetDeviceCount(), 0u);
    EXPECT_EQ(two.GetDeviceCount(), 1u);
    EXPECT_EQ(device.GetPage(), &two);
    two.Clear();
    EXPECT_EQ(two.GetDeviceCount(), 0u);
    EXPECT_EQ(device.GetPage(), nullptr);
    {
        // The inner scope ends the device before the page, so the count read afterwards shows what
        // its destructor did.
        NullDevice shortLived;
        shortLived.AttachPage(&one);
        EXPECT_EQ(one.GetDeviceCount(), 1u);
    }
    EXPECT_EQ(one.GetDeviceCount(), 0u);
}

}  // namespace

namespace {

// Device data handed out and given back, counted outside the device so that they can be read
// after it is gone.
struct HandleCounts {
    int imagesPrepared = 0;
    int imagesReleased = 0;
    int fontsMade = 0;
    int fontsReleased = 0;
};

// A raster-kind device that attaches device data to every image and font it meets.
class HandleDevice : public NullDevice {
public:
    explicit HandleDevice(HandleCounts& counts) : NullDevice(kRasterKind), counts_(counts) {}
    // The release has to run in this destructor: once it has finished, virtual calls no longer
    // reach the overrides of this class.
    ~HandleDevice() override { ReleaseEngine(); }

    void PrepareImageKeyed(PdfImage& image) override { Prepare(image); }
    void PrepareImage(PdfImage& image) override { Prepare(image); }
    void ReleaseImageKeyed(PdfImage& image) override {
        ++counts_.imagesReleased;
        image.SetDeviceData(nullptr);
    }
    void InitFont(PdfFont& font) override {
        ++counts_.fontsMade;
        // The device's own address serves as the handle, so nothing is allocated that would need
        // freeing.
        font.SetDeviceFont(this);
    }
    void ReleaseFont(PdfFont&) override { ++counts_.fontsReleased; }

private:
    void Prepare(PdfImage& image) {
        ++counts_.imagesPrepared;
        image.SetDeviceData(this);
    }

    HandleCounts& counts_;
};

// A device deleted while its page is attached gives back every image and font handle through
// its own class: nothing reaches the base's pure operations and nothing is leaked.
TEST(PdfDevice, DeletingTheDeviceGivesBackImageAndFontHandles) {
    varolis::testing::ScratchDir scratch;
    varolis::testing::PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    fixture.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    fixture.Add(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                "/Resources << /Font << /F1 10 0 R >> /XObject << /Im1 12 0 R /Mk1 13 0 R >> >> >>");
    fixture.AddStream(4, "",
                      "q 50 0 0 50 10 10 cm /Im1 Do Q q 40 0 0 40 100 100 cm /Mk1 Do Q "
                      "BT /F1 10 Tf 10 20 Td (AB) Tj ET");
    fixture.Add(10,
                "<< /Type /Font /Subtype /TrueType /BaseFont /Sub /FirstChar 65 /LastChar 66 "
                "/Widths [500 600] /FontDescriptor 11 0 R >>");
    fixture.Add(11, "<< /Type /FontDescriptor /FontName /Sub /Flags 32 /MissingWidth 300 >>");
    // 2 by 2 pixels of 3 bytes make 12 bytes; the length is given because the data holds zero
    // bytes, which would end a plain C string.
    fixture.AddStream(12,
                      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8",
                      std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12));
    fixture.AddStream(13,
                      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ImageMask true "
                      "/BitsPerComponent 1",
                      std::string("\x40\x80", 2));
    fixture.SetTrailer("/Root 1 0 R");
    PdfDocument document;
    ASSERT_TRUE(document.Init(scratch.Write("handles.pdf", fixture.Build()).string(), false, 4));
    HandleCounts counts;
    auto device = std::make_unique<HandleDevice>(counts);
    device->AttachPage(document.GetPage(0));
    device->Render(0);
    // Object 12 and the mask, object 13, make two images. Asserted before the deletion, since
    // equal counts of zero would prove nothing.
    ASSERT_EQ(counts.imagesPrepared, 2);
    ASSERT_EQ(counts.fontsMade, 1);
    // The page is still attached and the document still open at this point.
    device.reset();
    EXPECT_EQ(counts.imagesReleased, 2);
    EXPECT_EQ(counts.fontsReleased, 1);
}

}  // namespace
