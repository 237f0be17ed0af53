#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "tests/pdf/document/OpenedFixture.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Thrown.h"

namespace {

using namespace varolis::testing::images;
using varolis::testing::OpenedFixture;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;
using varolis::testing::ThrownText;

constexpr int kImage = 10;

// One page drawing image 10, a JPEG of the picture made by cjpeg, with the given colour space
// and bits per component.
PdfFixture ImagePage(const Bytes& jpeg, const Pnm& picture, const std::string& colorSpace,
                     int bits) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R "
             "/Resources << /XObject << /Im0 10 0 R >> >> >>");
    f.AddStream(4, "", "q 200 0 0 150 0 0 cm /Im0 Do Q");
    f.Add(11, "<< /N 3 >>\nstream\n\nendstream");
    f.AddStream(kImage,
                "/Type /XObject /Subtype /Image /Filter /DCTDecode /Width " +
                    std::to_string(picture.width) + " /Height " + std::to_string(picture.height) +
                    " /BitsPerComponent " + std::to_string(bits) + " /ColorSpace " + colorSpace,
                std::string(jpeg.begin(), jpeg.end()));
    f.SetTrailer("/Root 1 0 R");
    return f;
}

struct Case {
    const char* name;
    int width;
    int channels;
    const char* colorSpace;
    int bits;
    // What the saved image is: "jpeg", "raw" (uncompressed) or the text of the failure.
    const char* outcome;
};

// Edited image samples of a DCT image are encoded as JPEG again when that is smaller; the
// file djpeg, qpdf and pdftoppm read holds the edit.
TEST(PdfDctEncode, EditedImagesAreEncodedAgain) {
    const std::vector<Case> cases = {
        {"rgb", 64, 3, "/DeviceRGB", 8, "jpeg"},
        {"grey", 64, 1, "/DeviceGray", 8, "jpeg"},
        {"icc without alternate", 64, 3, "[/ICCBased 11 0 R]", 8, "jpeg"},
        {"one pixel", 1, 3, "/DeviceRGB", 8, "raw"},
        {"indexed", 64, 1, "[/Indexed /DeviceRGB 1 <000000ffffff>]", 8, "PdfDirectObj::DCTEncode()"},
        {"four bits", 64, 1, "/DeviceGray", 4, "PdfDirectObj::DCTEncode()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        Pnm picture = DrawPicture(c.width, c.width * 3 / 4 + 1, c.channels);
        const auto source = scratch / (c.channels == 1 ? "in.pgm" : "in.ppm");
        WritePnm(source, picture);
        ASSERT_TRUE(RunTool("cjpeg -quality 90 -outfile " + Quote(scratch / "in.jpg") + " " + Quote(source)));
        PdfFixture fixture = ImagePage(ReadFile(scratch / "in.jpg"), picture, c.colorSpace, c.bits);
        OpenedFixture opened(fixture);
        PdfDocument& document = opened.document();
        PdfDirectObj* image = opened.Object(kImage);
        std::string samples = image->GetStream();
        for (char& sample : samples) sample = static_cast<char>(255 - static_cast<unsigned char>(sample));
        image->SetStreamData(samples.data(), samples.size());

        const auto saved = scratch / "saved.pdf";
        const std::string outcome = c.outcome;
        if (outcome != "jpeg" && outcome != "raw") {
            EXPECT_EQ(ThrownText([&] { document.SaveAs(saved.string(), false); }), outcome);
            EXPECT_FALSE(std::filesystem::exists(saved));
            continue;
        }
        document.SaveAs(saved.string(), false);
        EXPECT_TRUE(varolis::testing::QpdfChecks(saved));
        EXPECT_TRUE(varolis::testing::Renders(saved, scratch / "page"));
        PdfDirectObj* written = opened.Object(kImage);
        EXPECT_EQ(written->Get("/DecodeParms"), nullptr);
        const std::string& bytes = written->GetStreamData();
        if (outcome == "raw") {
            EXPECT_EQ(written->Get("/Filter"), nullptr);
            EXPECT_EQ(bytes, samples);
            continue;
        }
        EXPECT_EQ(written->Get("/Filter")->GetText(), "/DCTDecode");
        EXPECT_LT(bytes.size(), samples.size());
        WriteFile(scratch / "out.jpg", Bytes(bytes.begin(), bytes.end()));
        ASSERT_TRUE(RunTool("djpeg -outfile " + Quote(scratch / "out.pnm") + " " + Quote(scratch / "out.jpg")));
        Pnm decoded = ReadPnm(scratch / "out.pnm");
        ASSERT_EQ(decoded.samples.size(), samples.size());
        long difference = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            difference += std::abs(static_cast<unsigned char>(samples[i]) - decoded.samples[i]);
        }
        // The edit (an inverted picture) survives the lossy round trip at libjpeg's default
        // quality: the mean error of this detailed picture is some ten levels, far below the
        // hundred and more by which the unedited picture differs.
        EXPECT_LT(difference / static_cast<long>(samples.size()), 16);
    }
}

}  // namespace

namespace {

// A stream to be compressed as "/MaximumCompression" gets whichever of JPEG and Flate is
// shorter: a detailed picture goes to JPEG, a flat one to Flate; an image JPEG cannot hold
// ends the save with the JPEG encoder's failure.
TEST(PdfDctEncode, MaximumCompressionKeepsTheShorterEncoding) {
    struct MaxCase {
        const char* name;
        bool flat;
        const char* colorSpace;
        const char* outcome;
    };
    const std::vector<MaxCase> cases = {
        {"detailed picture", false, "/DeviceRGB", "/DCTDecode"},
        {"flat picture", true, "/DeviceRGB", "/FlateDecode"},
        {"indexed", false, "[/Indexed /DeviceRGB 1 <000000ffffff>]", "PdfDirectObj::DCTEncode()"},
    };
    for (const MaxCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        Pnm picture = DrawPicture(64, 49, 3);
        if (c.flat) std::fill(picture.samples.begin(), picture.samples.end(), 200);
        WritePnm(scratch / "in.ppm", picture);
        ASSERT_TRUE(RunTool("cjpeg -quality 90 -outfile " + Quote(scratch / "in.jpg") + " " +
                            Quote(scratch / "in.ppm")));
        PdfFixture fixture = ImagePage(ReadFile(scratch / "in.jpg"), picture, c.colorSpace, 8);
        OpenedFixture opened(fixture);
        PdfDirectObj* image = opened.Object(kImage);
        const std::string samples = image->GetStream();
        image->SetStreamData(samples.data(), samples.size());
        (*image)["/Filter"].Assign(PdfDirectObj::kName, "/MaximumCompression");

        const auto saved = scratch / "saved.pdf";
        const std::string outcome = c.outcome;
        if (outcome.front() != '/') {
            EXPECT_EQ(ThrownText([&] { opened.document().SaveAs(saved.string(), false); }), outcome);
            continue;
        }
        opened.document().SaveAs(saved.string(), false);
        EXPECT_TRUE(varolis::testing::QpdfChecks(saved));
        PdfDirectObj* written = opened.Object(kImage);
        EXPECT_EQ(written->Get("/Filter")->GetText(), outcome);
        EXPECT_LT(written->GetStreamData().size(), samples.size() / 4);
        if (outcome == "/FlateDecode") EXPECT_EQ(written->GetStream(), samples);
    }
}

}  // namespace
