/*
 * Checks the CCITT fax decoder against libtiff for three fax schemes. A generated bilevel picture
 * is compressed by tiffcp, the resulting strip is wrapped in a PDF stream object, and what
 * GetStream returns is compared with tiffcp's own decode of the same file.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

using namespace varolis::testing::images;

// tiffcp writes the fax strip; libtiff's own decode of it is the expected image.
TEST(PdfCcittFilter, DecodesTiffcpStripsAsLibtiffDoesWithEveryRow) {
    varolis::testing::ScratchDir scratch;
    const int width = 64;
    const int height = 37;
    WritePnm(scratch / "page.pbm", DrawBilevel(width, height));
    // The sign of /K picks the scheme: 0 is one-dimensional Group 3, a positive value mixes one-
    // and two-dimensional rows, a negative one is Group 4.
    const struct {
        const char* compression;
        int k;
    } kinds[] = {{"g3", 0}, {"g3:2d", 4}, {"g4", -1}};
    for (const auto& kind : kinds) {
        // As many rows per strip as the image is high keeps it in a single strip, which can then
        // serve as the data of one PDF stream.
        std::string rows = " -r " + std::to_string(height) + " ";
        ASSERT_TRUE(RunTool("ppm2tiff -c none " + Quote(scratch / "page.pbm") + " " +
                            Quote(scratch / "plain.tif") + " && tiffcp -c " + kind.compression +
                            rows + Quote(scratch / "plain.tif") + " " + Quote(scratch / "fax.tif") +
                            " && tiffcp -c none" + rows + Quote(scratch / "fax.tif") + " " +
                            Quote(scratch / "decoded.tif")));
        Bytes encoded = ReadTiff(scratch / "fax.tif").data;
        Bytes expected = ReadTiff(scratch / "decoded.tif").data;
        std::string text = "<< /Filter /CCITTFaxDecode /DecodeParms << /K " +
                           std::to_string(kind.k) + " /Columns " + std::to_string(width) +
                           " /Rows " + std::to_string(height) + " /BlackIs1 true >> /Length " +
                           std::to_string(encoded.size()) + " >>\nstream\n" +
                           std::string(encoded.begin(), encoded.end()) + "\nendstream";
        PdfDirectObj stream(text);
        const std::string& decoded = stream.GetStream();
        // 64 pixels pack into 8 bytes, so 37 rows give 296 bytes.
        EXPECT_EQ(decoded.size(), static_cast<std::size_t>(width / 8 * height)) << kind.compression;
        // Comparing inside EXPECT_TRUE keeps binary samples out of the failure message.
        EXPECT_TRUE(decoded == std::string(expected.begin(), expected.end())) << kind.compression;
    }
}

}  // namespace
