#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/bstreambuf.h"
#include "support/core/V5R_Exception.h"

namespace {

TEST(PdfInlineImage, ExpandsAbbreviationsAndKeepsTheBlankBeforeEI) {
    std::istringstream in("BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\x02\x03\x04 EI Q");
    PdfDirectObj image;
    image.ReadImage(in);
    ASSERT_EQ(image.GetKind(), PdfDirectObj::kStream);
    EXPECT_EQ(image["/Width"].GetInteger(), 2);
    EXPECT_EQ(image["/Height"].GetInteger(), 2);
    EXPECT_EQ(image["/BitsPerComponent"].GetInteger(), 8);
    EXPECT_EQ(image["/ColorSpace"].GetText(), "/DeviceGray");
    EXPECT_EQ(image["/Length"].GetInteger(), 5);
    EXPECT_FALSE(image.IsConverted());
    EXPECT_EQ(image.GetStream(), "\x01\x02\x03\x04 ");
    PdfDirectObj next;
    next.Read(in);
    EXPECT_EQ(next.GetText(), "Q");
}

TEST(PdfInlineImage, ExpandsNamesInsideArraysAndDecodesLater) {
    std::istringstream in("BI /W 3 /H 1 /CS /RGB /F [/AHx] /D [1 0] ID\n414243>\nEI\n");
    PdfDirectObj image;
    image.ReadImage(in);
    EXPECT_EQ(image["/Filter"][0].GetText(), "/ASCIIHexDecode");
    EXPECT_EQ(image["/ColorSpace"].GetText(), "/DeviceRGB");
    EXPECT_EQ(image["/Decode"].GetElementCount(), 2u);
    EXPECT_EQ(image.GetStream(), "ABC");
}

TEST(PdfInlineImage, KeepsWhiteSpaceSamplesAfterTheSeparator) {
    // Samples 0x20 and 0x0A are data, not separator.
    std::string content = std::string("BI /W 3 /H 1 /CS /G /BPC 8 ID ") + " \n\x7f" + "\nEI";
    std::istringstream in(content);
    PdfDirectObj image;
    image.ReadImage(in);
    EXPECT_EQ(image.GetStream(), " \n\x7f\n");
}

TEST(PdfInlineImage, FindsEIOnlyBeforeWhiteSpaceOrTheEnd) {
    std::string content = "BI /W 4 /H 1 ID EIx-EI";
    std::istringstream in(content);
    PdfDirectObj image;
    image.ReadImage(in);
    EXPECT_EQ(image.GetStream(), "EIx-");
}

TEST(PdfInlineImage, ReadsFromMemoryThroughTheStreamBuffer) {
    std::string content = "q BI /IM true /W 8 /H 1 ID \xAA EI Q";
    bstreambuf buffer(content.data(), content.size());
    std::istream in(&buffer);
    PdfDirectObj q;
    q.Read(in);
    PdfDirectObj image;
    image.ReadImage(in);
    EXPECT_EQ(image["/ImageMask"].GetBoolean(), 1);
    EXPECT_EQ(image.GetStream(), "\xAA ");
}

TEST(PdfInlineImage, RefusesBrokenImages) {
    const char* broken[] = {
        "Q", "BI /W 2 /H 2", "BI /W 2 /H 2 Q ID 1234 EI", "BI /W 2 ID 1234", "BI /W 2 ID",
    };
    for (const char* text : broken) {
        std::istringstream in(text);
        PdfDirectObj image;
        try {
            image.ReadImage(in);
            ADD_FAILURE() << text;
        } catch (const V5R_EXCEPTION& e) {
            EXPECT_STREQ(e.what(), "PdfDirectObj::ReadImage()") << text;
        }
    }
}

TEST(PdfInlineImage, ExpandsTheWholeTableAndLeavesOtherNames) {
    const std::pair<const char*, const char*> table[] = {
        {"/AHx", "/ASCIIHexDecode"},
        {"/A85", "/ASCII85Decode"},
        {"/BPC", "/BitsPerComponent"},
        {"/CCF", "/CCITTFaxDecode"},
        {"/CS", "/ColorSpace"},
        {"/DCT", "/DCTDecode"},
        {"/D", "/Decode"},
        {"/DP", "/DecodeParms"},
        {"/CMYK", "/DeviceCMYK"},
        {"/G", "/DeviceGray"},
        {"/RGB", "/DeviceRGB"},
        {"/F", "/Filter"},
        {"/Fl", "/FlateDecode"},
        {"/H", "/Height"},
        {"/IM", "/ImageMask"},
        {"/I", "/Indexed"},
        {"/LZW", "/LZWDecode"},
        {"/RL", "/RunLengthDecode"},
        {"/W", "/Width"},
        {"/Interpolate", "/Interpolate"},
    };
    for (const auto& [shortName, fullName] : table) {
        std::string name = shortName;
        PdfDirectObj::ExpandAbbreviation(name);
        EXPECT_EQ(name, fullName);
    }
}

}  // namespace
