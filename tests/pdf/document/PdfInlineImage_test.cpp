/*
 * Checks how PdfDirectObj reads an inline image from a content stream: short keys and names are
 * expanded, one white-space byte after ID is dropped, and the bytes up to the closing EI become
 * stream data. ReadImage stores the data as written and GetStream decodes it, so a test of the
 * entries alone needs no decodable data. The stream position links the calls: reading starts at BI
 * and stops behind EI, where the next Read goes on. Images are also written with WriteInlineImage
 * and read again.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/bstreambuf.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/Thrown.h"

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
    // Four samples and the blank before EI: that blank cannot be told from data, so it is counted
    // and kept.
    EXPECT_EQ(image["/Length"].GetInteger(), 5);
    EXPECT_FALSE(image.IsConverted());
    EXPECT_EQ(image.GetStream(), "\x01\x02\x03\x04 ");
    PdfDirectObj next;
    // Reading Q here proves that ReadImage consumed EI and nothing of the operator after it.
    next.Read(in);
    EXPECT_EQ(next.GetText(), "Q");
}

TEST(PdfInlineImage, ExpandsNamesInsideArraysAndDecodesLater) {
    // The newline after ID is the separator. The hex pairs 41 42 43 give ABC, and > ends the data,
    // so the newline before EI adds nothing to the decoded result.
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
    // Of the two blanks after ID only the first is dropped. Skipping all white space there would
    // lose the first two samples.
    EXPECT_EQ(image.GetStream(), " \n\x7f\n");
}

TEST(PdfInlineImage, FindsEIOnlyBeforeWhiteSpaceOrTheEnd) {
    // The first EI is followed by x and so is data. The second stands at the end of the input and
    // closes the image, although no white space comes before it.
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
    // The q operator has to be taken off the stream first, since ReadImage expects BI next.
    PdfDirectObj q;
    q.Read(in);
    PdfDirectObj image;
    image.ReadImage(in);
    EXPECT_EQ(image["/ImageMask"].GetBoolean(), 1);
    EXPECT_EQ(image.GetStream(), "\xAA ");
}

TEST(PdfInlineImage, RefusesBrokenImages) {
    // In order: no BI, input ending before ID, an operator where a key is due, data without EI,
    // and nothing at all after ID.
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

// Samples written with each filter's short name decode through the filter of the full name.
TEST(PdfInlineImage, EachShortFilterNameDecodesAsItsFilter) {
    const std::string samples = "ABC";
    uLongf packedSize = compressBound(3);
    std::string flate(packedSize, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(flate.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(samples.data()), 3),
              Z_OK);
    // compressBound gave only an upper limit; compress has put the real size into packedSize, and
    // the unused tail must not reach the image.
    flate.resize(packedSize);
    // In the run-length case the byte 2 announces three literal bytes and 0x80 ends the data. Its
    // literal is split because A, B and C are hex digits and would otherwise be taken into the
    // \x02 escape.
    const struct {
        const char* shortName;
        const char* fullName;
        std::string encoded;
    } cases[] = {
        {"/AHx", "/ASCIIHexDecode", "414243>"},
        {"/A85", "/ASCII85Decode", "5sdp~>"},
        {"/Fl", "/FlateDecode", flate},
        {"/RL", "/RunLengthDecode", "\x02" "ABC\x80"},
        {"/LZW", "/LZWDecode", std::string("\x80\x10\x48\x44\x38\x08", 6)},
    };
    for (const auto& c : cases) {
        std::istringstream in("BI /W 3 /H 1 /BPC 8 /CS /G /F " + std::string(c.shortName) +
                              " ID " + c.encoded + "\nEI");
        PdfDirectObj image;
        image.ReadImage(in);
        EXPECT_EQ(image["/Filter"].GetText(), c.fullName);
        EXPECT_EQ(image.GetStream(), samples) << c.shortName;
    }
}

// The short keys and colour-space names read as the entries an image XObject has; the fax and
// JPEG filters and decode parameters keep their full names for the decoders.
TEST(PdfInlineImage, ShortKeysAndColourSpacesReadAsTheirFullNames) {
    // Only entries are checked, never GetStream, so the single data byte need not be valid for
    // either filter. The parameters stay matched to the filters by position: the dictionary
    // belongs to the fax filter, null to the JPEG one.
    std::istringstream in(
        "BI /W 1 /H 2 /BPC 1 /IM true /D [1 0] /F [/CCF /DCT] /DP [<< /K -1 >> null] ID \x80 EI");
    PdfDirectObj mask;
    mask.ReadImage(in);
    EXPECT_EQ(mask["/Width"].GetInteger(), 1);
    EXPECT_EQ(mask["/Height"].GetInteger(), 2);
    EXPECT_EQ(mask["/BitsPerComponent"].GetInteger(), 1);
    EXPECT_EQ(mask["/ImageMask"].GetBoolean(), 1);
    EXPECT_EQ(mask["/Decode"].GetElementCount(), 2u);
    EXPECT_EQ(mask["/Filter"][0].GetText(), "/CCITTFaxDecode");
    EXPECT_EQ(mask["/Filter"][1].GetText(), "/DCTDecode");
    EXPECT_EQ(mask["/DecodeParms"][0]["/K"].GetInteger(), -1);
    const std::pair<const char*, const char*> spaces[] = {
        {"/G", "/DeviceGray"}, {"/RGB", "/DeviceRGB"}, {"/CMYK", "/DeviceCMYK"},
        {"/Pattern", "/Pattern"}};
    for (const auto& [shortName, fullName] : spaces) {
        std::istringstream image("BI /W 1 /H 1 /CS " + std::string(shortName) + " ID \x01 EI");
        PdfDirectObj read;
        read.ReadImage(image);
        EXPECT_EQ(read["/ColorSpace"].GetText(), fullName);
    }
    // The zero sample is appended as a char because a zero byte inside the literal would end the
    // string there.
    std::istringstream indexed(std::string("BI /W 1 /H 1 /BPC 8 /CS [/I /RGB 0 <FF0000>] ID ") +
                               '\0' + " EI");
    PdfDirectObj read;
    read.ReadImage(indexed);
    EXPECT_EQ(read["/ColorSpace"][0].GetText(), "/Indexed");
    EXPECT_EQ(read["/ColorSpace"][1].GetText(), "/DeviceRGB");
}

}  // namespace

namespace {

// Written back, an inline image is read again to the same entries and data; decoded data is
// compressed again first.
TEST(PdfInlineImage, WrittenBackAsInlineImages) {
    {
        std::istringstream in(std::string("BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\x02\x03\x04 EI Q"));
        PdfDirectObj image;
        image.ReadImage(in);
        std::ostringstream out;
        image.WriteInlineImage(out);
        // Full names are written, in alphabetical order. The fifth data byte is the kept blank,
        // which also separates the samples from EI, so no further white space is added.
        EXPECT_EQ(out.str(),
                  "BI\r\n/BitsPerComponent 8\r\n/ColorSpace /DeviceGray\r\n/Height 2\r\n"
                  "/Length 5\r\n/Width 2\r\nID \x01\x02\x03\x04 EI\r\n");
    }
    // 100 pixels of three components at 8 bits make one row of 300 bytes.
    const std::string samples(300, '\x7f');
    uLongf size = compressBound(static_cast<uLong>(samples.size()));
    std::string packed(size, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                       reinterpret_cast<const Bytef*>(samples.data()), samples.size()),
              Z_OK);
    packed.resize(size);
    std::istringstream in("BI /W 100 /H 1 /BPC 8 /CS /RGB /F /Fl ID " + packed + "\nEI Q");
    PdfDirectObj image;
    image.ReadImage(in);
    // This call decodes the data before the image is written, so WriteInlineImage has to compress
    // it again for the /Filter entry to remain true.
    ASSERT_EQ(image.GetStream().substr(0, samples.size()), samples);
    std::ostringstream out;
    image.WriteInlineImage(out);
    std::istringstream again(out.str());
    PdfDirectObj reread;
    reread.ReadImage(again);
    EXPECT_EQ(reread["/Filter"].GetText(), "/FlateDecode");
    EXPECT_EQ(reread.GetStream().substr(0, samples.size()), samples);
    // A dictionary without stream data cannot be written as an image.
    PdfDirectObj dictionary("<< /A 1 >>");
    EXPECT_EQ(varolis::testing::ThrownText([&] { dictionary.WriteInlineImage(out); }),
              "PdfDirectObj::WriteInlineImage()");
}

}  // namespace
