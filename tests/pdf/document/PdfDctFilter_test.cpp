#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

using namespace varolis::testing::images;

PdfDirectObj DctStream(const Bytes& jpeg) {
    std::string text =
        "<< /Filter /DCTDecode /Length " + std::to_string(jpeg.size()) + " >>\nstream\n";
    text.append(jpeg.begin(), jpeg.end());
    text += "\nendstream";
    return PdfDirectObj(text);
}

TEST(PdfDctFilter, DecodesCjpegOutputAsDjpegDoes) {
    varolis::testing::ScratchDir scratch;
    for (int channels : {1, 3}) {
        Pnm picture = DrawPicture(37, 21, channels);
        auto source = scratch / (channels == 1 ? "in.pgm" : "in.ppm");
        WritePnm(source, picture);
        auto jpeg = scratch / "out.jpg";
        auto reference = scratch / "ref.pnm";
        ASSERT_TRUE(
            RunTool("cjpeg -quality 85 -sample 2x2 -outfile " + Quote(jpeg) + " " + Quote(source)));
        ASSERT_TRUE(
            RunTool("djpeg -dct int -nosmooth -outfile " + Quote(reference) + " " + Quote(jpeg)));
        PdfDirectObj stream = DctStream(ReadFile(jpeg));
        const std::string& samples = stream.GetStream();
        Pnm expected = ReadPnm(reference);
        ASSERT_EQ(samples.size(), expected.samples.size());
        EXPECT_EQ(stream["/Length"].GetInteger(), static_cast<int>(samples.size()));
        int worst = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            worst = std::max(
                worst, std::abs(static_cast<unsigned char>(samples[i]) - expected.samples[i]));
        }
        // Grey samples agree within one level; colour goes through YCbCr conversion, whose
        // rounding differs from djpeg's by a few levels.
        EXPECT_LE(worst, channels == 1 ? 1 : 3) << channels << " channels";
    }
}

TEST(PdfDctFilter, RefusesDataThatDeliversNothing) {
    varolis::testing::ScratchDir scratch;
    WritePnm(scratch / "in.ppm", DrawPicture(16, 16, 3));
    ASSERT_TRUE(RunTool("cjpeg -progressive -outfile " + Quote(scratch / "p.jpg") + " " +
                        Quote(scratch / "in.ppm")));
    PdfDirectObj progressive = DctStream(ReadFile(scratch / "p.jpg"));
    EXPECT_THROW(
        {
            try {
                progressive.GetStream();
            } catch (const V5R_EXCEPTION& e) {
                EXPECT_STREQ(e.what(), "PdfDirectObj::DCTDecode()");
                throw;
            }
        },
        V5R_EXCEPTION);
    PdfDirectObj garbage = DctStream(Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    EXPECT_THROW(garbage.GetStream(), V5R_EXCEPTION);
}

}  // namespace
