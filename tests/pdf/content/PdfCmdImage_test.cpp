// Image XObjects and inline images drawn through the recording device: placement, masks in the
// fill colour, preparation once per matrix, culling, failures and the inline form's samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pdf/content/engine/PdfCmd_Do.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "tests/pdf/content/ContentPage.h"

namespace {

using varolis::testing::ContentPage;

const char* const kGray =
    "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray";
const char* const kMask = "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true";

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

template <class Command>
Command* Find(ContentPage& page) {
    for (auto& command : *page.device().GetCommands()) {
        if (auto* found = dynamic_cast<Command*>(command.get())) return found;
    }
    return nullptr;
}

TEST(PdfCmdImage, DrawsImagesAndMasksAtTheirPlacement) {
    const struct {
        const char* content;
        const char* lines;
    } cases[] = {
        {"q 20 0 0 10 30 40 cm /Im0 Do Q", "image at 30 40\n"},
        // Turned a quarter: the placement box is the bounding box of the turned square.
        {"q 0 10 -10 0 20 0 cm /Im0 Do Q", "image at 10 0\n"},
        {"0 0 1 rg q 10 0 0 10 5 5 cm /Mk Do Q", "image-mask #ff0000 at 5 5\n"},
        {"/DeviceRGB cs 1 0.6 0 sc q 10 0 0 10 0 0 cm /Mk Do Q", "image-mask #0099ff at 0 0\n"},
        // Before any colour operator the fill colour is black.
        {"q 10 0 0 10 0 0 cm BI /W 8 /H 1 /IM true ID \x0f EI Q", "image-mask #000000 at 0 0\n"},
        {"q 4 0 0 4 1 1 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\x02 EI Q", "image at 1 1\n"},
    };
    for (const auto& c : cases) {
        ContentPage page(c.content, "/XObject << /Im0 10 0 R /Mk 11 0 R >>");
        page.fixture().AddStream(10, kGray, "abcd");
        page.fixture().AddStream(11, kMask, "\x0f");
        ASSERT_TRUE(page.Open());
        EXPECT_EQ(page.Render(), c.lines) << c.content;
    }
}

// A second render at the same zoom draws without preparing again; a zoom change transforms and
// prepares each image once more.
TEST(PdfCmdImage, PreparesOncePerMatrix) {
    ContentPage page(
        "q 10 0 0 10 0 0 cm /Im0 Do Q q 10 0 0 10 20 0 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 EI Q",
        "/XObject << /Im0 10 0 R >>");
    page.fixture().AddStream(10, kGray, "abcd");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(Count(page.Render(0, true), "prepare-image keyed"), 2u);
    EXPECT_EQ(Count(page.Render(0, true), "prepare-image keyed"), 0u);
    page.device().SetZoom(2);
    const std::string lines = page.Render(0, true);
    EXPECT_EQ(Count(lines, "prepare-image keyed"), 2u);
    EXPECT_EQ(Count(lines, "image at 40 0"), 1u);
}

// With render flag 0x02 a Do draws nothing, while an inline image is still drawn.
TEST(PdfCmdImage, NoXObjectsFlagSkipsOnlyDo) {
    ContentPage page(
        "q 10 0 0 10 0 0 cm /Im0 Do Q q 10 0 0 10 20 0 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 EI Q",
        "/XObject << /Im0 10 0 R >>");
    page.fixture().AddStream(10, kGray, "abcd");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(PdfEngine::kNoXObjects), "image at 20 0\n");
}

// An image outside the device's clip box is neither decoded nor prepared.
TEST(PdfCmdImage, ImagesOutsideTheClipAreNotDecoded) {
    ContentPage page("q 10 0 0 10 150 150 cm /Im0 Do Q", "/XObject << /Im0 10 0 R >>");
    page.fixture().AddStream(10, kGray, "abcd");
    ASSERT_TRUE(page.Open());
    page.device().SetDeviceClipBox(v5r::Rect(0, 0, 100, 100));
    EXPECT_EQ(page.Render(0, true).find("prepare"), std::string::npos);
    ASSERT_NE(Find<PdfCmd_Do>(page), nullptr);
    EXPECT_EQ(Find<PdfCmd_Do>(page)->GetImage(), nullptr);
}

// An image that cannot be decoded is logged once and disabled; a /Mask that refers back to the
// image itself is an explicit mask and refused; an /SMask, even a looping one, has no effect.
TEST(PdfCmdImage, FailingImagesAreDisabled) {
    const struct {
        const char* dictionary;
        const char* log;
    } cases[] = {
        {"/Subtype /Image /Width 0 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
         "PdfImage::Init() - Invalid image size - Image not displayed"},
        {"/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask 10 "
         "0 R",
         "PdfImage::Init() - Mask image by position is currently unsupported - Image not "
         "displayed"},
        {"/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 10 "
         "0 R",
         ""},
        {"/Subtype /Image /Width 99999 /Height 99999 /BitsPerComponent 16 /ColorSpace /DeviceRGB",
         "PdfImage::Init() - Image too large - Image not displayed"},
    };
    for (const auto& c : cases) {
        ContentPage page("q 10 0 0 10 0 0 cm /Im0 Do Q", "/XObject << /Im0 10 0 R >>");
        page.fixture().AddStream(10, c.dictionary, "abcd");
        ASSERT_TRUE(page.Open());
        page.device().SetWarnings(1);
        const std::string lines = page.Render();
        const std::string log =
            page.device().GetLog().empty() ? "" : page.device().GetLog().front();
        EXPECT_EQ(log, c.log) << c.dictionary;
        EXPECT_EQ(lines, *c.log ? "" : "image at 0 0\n") << c.dictionary;
        EXPECT_EQ(Find<PdfCmd_Do>(page)->IsEnabled(), *c.log == 0);
        page.Render();
        EXPECT_TRUE(page.device().GetLog().empty());
    }
}

// A placement the image cannot take (a distorted one cannot occur from a matrix; a huge one
// can) is logged and skipped, and the page still renders.
TEST(PdfCmdImage, HugePlacementsAreSkipped) {
    ContentPage page("q 10000000 0 0 10000000 0 0 cm /Im0 Do Q 0 0 1 1 re f",
                     "/XObject << /Im0 10 0 R >>");
    page.fixture().AddStream(10, kGray, "abcd");
    ASSERT_TRUE(page.Open());
    page.device().SetWarnings(1);
    EXPECT_EQ(page.Render(), "fill nonzero rgb 0 0 0 M 0 0 L 1 0 L 1 1 L 0 1 L 0 0 Z\n");
    ASSERT_EQ(page.device().GetLog().size(), 1u);
    EXPECT_EQ(page.device().GetLog().front(),
              "PdfImage::MakeRGB() - Image too large - Image not displayed");
}

// The inline form with abbreviated keys, names and filters decodes to the samples of the
// XObject form.
TEST(PdfCmdImage, InlineImagesDecodeLikeXObjects) {
    const struct {
        const char* inlineForm;
        const char* xObject;
        const char* data;
    } cases[] = {
        {"BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID 102030405060708090a0b0c0> EI",
         "/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter "
         "/ASCIIHexDecode",
         "102030405060708090a0b0c0>"},
        {"BI /W 4 /H 1 /BPC 2 /CS [/I /RGB 3 <ff000000ff000000ff000000>] ID \x1b EI",
         "/Subtype /Image /Width 4 /Height 1 /BitsPerComponent 2 /ColorSpace [/Indexed /DeviceRGB "
         "3 <ff000000ff000000ff000000>]",
         "\x1b"},
        {"BI /W 2 /H 1 /BPC 8 /CS /CMYK /D [1 0 1 0 1 0 1 0] ID \x10\x20\x30\x40\x50\x60\x70\x80 "
         "EI",
         "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Decode "
         "[1 0 1 0 1 0 1 0]",
         "\x10\x20\x30\x40\x50\x60\x70\x80"},
    };
    for (const auto& c : cases) {
        ContentPage page(
            std::string("q 10 0 0 10 0 0 cm ") + c.inlineForm + " Q q 10 0 0 10 20 0 cm /Im0 Do Q",
            "/XObject << /Im0 10 0 R >>");
        page.fixture().AddStream(10, c.xObject, c.data);
        ASSERT_TRUE(page.Open());
        EXPECT_EQ(page.Render(), "image at 0 0\nimage at 20 0\n") << c.inlineForm;
        PdfImage* inlineImage = Find<PdfCmd_BI>(page)->GetDecodedImage();
        PdfImage* xObjectImage = Find<PdfCmd_Do>(page)->GetImage();
        ASSERT_TRUE(inlineImage && xObjectImage);
        ASSERT_EQ(inlineImage->GetWidth(), xObjectImage->GetWidth());
        ASSERT_EQ(inlineImage->GetHeight(), xObjectImage->GetHeight());
        inlineImage->ReleaseRGB();
        xObjectImage->ReleaseRGB();
        for (std::int32_t y = 0; y < inlineImage->GetHeight(); ++y) {
            for (std::int32_t x = 0; x < inlineImage->GetWidth(); ++x) {
                EXPECT_EQ(inlineImage->GetPixel(x, y), xObjectImage->GetPixel(x, y))
                    << c.inlineForm << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
