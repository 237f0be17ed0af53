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

// Baseline frames go through our own decoder, progressive ones through libjpeg.
TEST(PdfDctFilter, DecodesCjpegOutputAsDjpegDoes) {
    varolis::testing::ScratchDir scratch;
    for (const char* mode : {"", "-progressive "}) {
        for (int channels : {1, 3}) {
            Pnm picture = DrawPicture(37, 21, channels);
            auto source = scratch / (channels == 1 ? "in.pgm" : "in.ppm");
            WritePnm(source, picture);
            auto jpeg = scratch / "out.jpg";
            auto reference = scratch / "ref.pnm";
            ASSERT_TRUE(RunTool(std::string("cjpeg ") + mode + "-quality 85 -sample 2x2 -outfile " +
                                Quote(jpeg) + " " + Quote(source)));
            ASSERT_TRUE(RunTool("djpeg -dct int -nosmooth -outfile " + Quote(reference) + " " +
                                Quote(jpeg)));
            PdfDirectObj stream = DctStream(ReadFile(jpeg));
            const std::string& samples = stream.GetStream();
            Pnm expected = ReadPnm(reference);
            ASSERT_EQ(samples.size(), expected.samples.size()) << mode << channels;
            EXPECT_EQ(stream["/Length"].GetInteger(), static_cast<int>(samples.size()));
            int worst = 0;
            for (std::size_t i = 0; i < samples.size(); ++i) {
                worst = std::max(
                    worst, std::abs(static_cast<unsigned char>(samples[i]) - expected.samples[i]));
            }
            // Grey samples agree within one level; colour goes through YCbCr conversion, whose
            // rounding differs from djpeg's by a few levels.
            EXPECT_LE(worst, channels == 1 ? 1 : 3) << mode << channels << " channels";
        }
    }
}

TEST(PdfDctFilter, RefusesDataThatDeliversNothing) {
    for (const Bytes& data : {Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'},
                              Bytes{0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00}}) {
        PdfDirectObj stream = DctStream(data);
        EXPECT_THROW(
            {
                try {
                    stream.GetStream();
                } catch (const V5R_EXCEPTION& e) {
                    EXPECT_STREQ(e.what(), "PdfDirectObj::DCTDecode()");
                    throw;
                }
            },
            V5R_EXCEPTION);
    }
}

}  // namespace
