// The page-description pages, bitmaps and banner images of the sample yellow pages, read by the
// page reader and the image kinds, from the build folder and served by nginx.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "book/sections/DibImage.h"
#include "book/sections/ImageBMP.h"
#include "book/sections/ImageGIF.h"
#include "book/sections/kvf/KvPage.h"
#include "support/online/Factory.h"
#include "support/streams/StreamSettings.h"
#include "tests/book/sections/PageModelText.h"
#include "tests/testing/InstalledDownloadCache.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::DescribePage;
using varolis::testing::NginxServer;
using varolis::testing::PageRuns;
using varolis::testing::ScratchDir;

const fs::path kBook = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "yel26";

// The trailing slash is needed because LoadSample appends the font file name directly to this
// string.
std::string Pages() { return (kBook / "s00").string() + "/"; }

// Fills the caller's page from the sample folder and returns the same object. The number counts
// from one while GetPageIndex counts from zero: page 1 gives index 0, page 124 gives index 123.
KVF::KvPage& LoadSample(KVF::KvPage& page, std::int32_t number) {
    page.Load(5, Pages(), Pages() + "wp.fnt", Pages(), number, 1);
    return page;
}

TEST(KvPageSample, FirstPageHoldsEveryRecordKindAndTheListingConventions) {
    KVF::KvPage page;
    LoadSample(page, 1);
    // A set records which kinds occur, not how often, so adding another record of a kind already
    // present leaves this check unchanged.
    std::set<int> kinds;
    for (const auto& block : page.GetBlocks()) {
        for (const auto& item : block.items) kinds.insert(static_cast<int>(item.kind));
    }
    EXPECT_EQ(kinds, (std::set<int>{1, 4, 9, 10, 11, 13, 15}));
    // The runs are compared in order, as well as by content. Runs with the same second number make
    // up one line of the listing: at 87 there is the name at 40, the leader at 150 and the phone
    // number at 300.
    const std::vector<std::string> runs = {
        "0,30,T:HARBOUR CITY  YELLOW PAGES  2026",
        "40,60,L:ACCOUNTANTS",
        "40,75,T:Accountants Co 1 Harbour Rd",
        "40,75,M:-",
        "300,75,R: 555-0101",
        "40,87,T:Bay Accountants",
        "150,87,M:----",
        "300,87,R:555-0102",
        "300,99,R:See Bakers",
        "40,123,T:Harbour Accountants",
        "170,135,C:www.harbour.test",
    };
    EXPECT_EQ(PageRuns(page), runs);
    // Each link becomes its kind, a space and its target, so one vector comparison checks the
    // number of links, their order and both fields, and a failure prints them readably.
    std::vector<std::string> links;
    for (const auto& link : page.GetLinks()) {
        links.push_back(std::to_string(link.kind) + " " + link.target);
    }
    EXPECT_EQ(links, (std::vector<std::string>{"8 Accountants", "6 http://127.0.0.1/harbour",
                                               "6 http://127.0.0.1/ad"}));
    EXPECT_EQ(page.GetFonts().size(), 3U);
    EXPECT_EQ(page.GetWidth(), 640);
    EXPECT_EQ(page.GetHeight(), 260);
    EXPECT_EQ(page.GetPageIndex(), 0);
}

// Page 124 names its own number and holds what a real listing page of service numbers holds:
// a sub-heading, "Dial 1411" and "Dial 0" set as phone numbers, and a cross reference to the
// blue pages. The header gives its geometry in the free form, with the leader and the
// vertical-position records written out.
TEST(KvPageSample, ServiceNumbersAndBluePagesReferenceOfPage124) {
    KVF::KvPage page;
    LoadSample(page, 124);
    std::set<int> kinds;
    for (const auto& block : page.GetBlocks()) {
        for (const auto& item : block.items) kinds.insert(static_cast<int>(item.kind));
    }
    // Compared with the first page, kind 5 appears here, and 9, 10, 11, 13 and 15 do not.
    EXPECT_EQ(kinds, (std::set<int>{1, 4, 5}));
    const std::vector<std::string> runs = {
        "0,30,T:HARBOUR CITY  YELLOW PAGES  2026",
        "40,60,T:EMERGENCY AND INFORMATION",
        "40,75,T:Directory Assistance",
        "150,75,M:----",
        "300,75,R:Dial 1411",
        "40,87,T:Operator",
        "150,87,M:----",
        "300,87,R:Dial 0",
        "300,99,R:Harbour City Offices SEE BLUE PAGES",
    };
    EXPECT_EQ(PageRuns(page), runs);
    EXPECT_EQ(page.GetWidth(), 640);
    EXPECT_EQ(page.GetPageIndex(), 123);
}

TEST(KvPageSample, BitmapsOfTheFirstPage) {
    KVF::KvPage page;
    LoadSample(page, 1);
    // This points into the blocks owned by the page, so the page must stay loaded and unchanged
    // while it is used. If there were several such records, the last would win. The pictures are
    // copied instead, since the test changes them later.
    const KVF::MonoBitmapRecord* logo = nullptr;
    std::vector<KVF::PictureRecord> pictures;
    for (const auto& block : page.GetBlocks()) {
        for (const auto& item : block.items) {
            if (const auto* mono = std::get_if<KVF::MonoBitmapRecord>(&item.record)) logo = mono;
            if (const auto* picture = std::get_if<KVF::PictureRecord>(&item.record)) {
                pictures.push_back(*picture);
            }
        }
    }
    ASSERT_NE(logo, nullptr);
    // Reading fills in the size and the bits of the record it is given, so it works on a copy; the
    // record inside the page is reached through a pointer to const.
    KVF::MonoBitmapRecord bitmap = *logo;
    EXPECT_EQ(bitmap.fileName, "logo.txt");
    ASSERT_TRUE(page.ReadMonoBitmap(bitmap));
    EXPECT_EQ(bitmap.width, 16);
    EXPECT_EQ(bitmap.height, 4);
    // At one bit per pixel, a row of 16 pixels takes two bytes, so four rows make eight bytes. The
    // rows here are FF FF, E7 E7, C3 C3 and 00 00.
    EXPECT_EQ(bitmap.bits, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xE7, 0xE7, 0xC3, 0xC3, 0, 0}));

    ASSERT_EQ(pictures.size(), 3U);
    // The loop takes references, because the image loaded into each record is used again after the
    // loop.
    for (auto& picture : pictures) {
        EXPECT_EQ(picture.fileName, "ad.bmp");
        ASSERT_TRUE(page.LoadPicture(picture));
    }
    EXPECT_EQ(pictures[0].colour, (KVF::RgbColour{0, 0, 255}));
    EXPECT_TRUE(pictures[0].fit);
    EXPECT_EQ(pictures[1].colour, (KVF::RgbColour{0, 0, 255}));
    EXPECT_EQ(pictures[2].tintFlags, 0);
    // Dereferencing is sound only because LoadPicture was asserted for this record above. The
    // colours are read before and after Tint, so the order of the following lines matters.
    KVF::DibImage& image = *pictures[0].image;
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_EQ(image.ColourAt(7, 3), (KVF::RgbColour{255, 0, 0}));
    EXPECT_EQ(image.ColourAt(0, 0), (KVF::RgbColour{0, 0, 0}));
    EXPECT_EQ(image.ColourAt(7, 0), (KVF::RgbColour{255, 255, 255}));
    // With white as the first argument and blue as the second, the black pixel at (0, 0) turns
    // blue, while the white one at (7, 0) and the red one at (7, 3) keep their colours.
    image.Tint({255, 255, 255}, pictures[0].colour);
    EXPECT_EQ(image.ColourAt(0, 0), (KVF::RgbColour{0, 0, 255}));
    EXPECT_EQ(image.ColourAt(7, 0), (KVF::RgbColour{255, 255, 255}));
    EXPECT_EQ(image.ColourAt(7, 3), (KVF::RgbColour{255, 0, 0}));
}

// Loads page 123 into the same object that held page 2, so the later checks also show that a
// second Load replaces the runs and the page index of the first. Using at() makes a missing run
// throw instead of reading past the end.
TEST(KvPageSample, OlderExtensionAndUpperCaseNamesAreFound) {
    KVF::KvPage page;
    LoadSample(page, 2);
    EXPECT_EQ(PageRuns(page).at(1), "40,75,T:Bakers 1 Harbour Rd");
    LoadSample(page, 123);
    EXPECT_EQ(PageRuns(page).at(0), "40,60,L:ELECTRICIANS");
    EXPECT_EQ(PageRuns(page).at(2), "300,75,R: 555-0130");
    EXPECT_EQ(page.GetPageIndex(), 122);
    // A record made by hand with nothing but a file name is enough for LoadPicture, which finds
    // the picture through the folders given to the last Load.
    KVF::PictureRecord picture;
    picture.fileName = "ad.bmp";
    EXPECT_TRUE(page.LoadPicture(picture));
}

TEST(KvPageSample, BannerImagesOfEachKind) {
    v5r::Factory_for_Windows platform;
    // The last argument scales the display size but not the pixel size: 468 by 60 pixels at 0.5
    // gives 234 by 30.
    Kv::ImageGIF gif((kBook / "banners" / "harbour.gif").string(), "Harbour", nullptr, 0.5);
    EXPECT_EQ(gif.GetPixelWidth(), 468);
    EXPECT_EQ(gif.GetPixelHeight(), 60);
    EXPECT_EQ(gif.GetWidth(), 234);
    EXPECT_EQ(gif.GetHeight(), 30);
    // The name is asked for in capitals, while the comparison below reads harbour.bmp. Comparing
    // the bytes of the two files, not their paths, leaves open which spelling GetSourceFile
    // returns.
    Kv::ImageBMP bmp((kBook / "banners" / "HARBOUR.BMP").string(), "Harbour");
    EXPECT_EQ(bmp.GetWidth(), 468);
    EXPECT_EQ(bmp.GetHeight(), 60);
    EXPECT_EQ(ScratchDir::Read(bmp.GetSourceFile()),
              ScratchDir::Read(kBook / "banners" / "harbour.bmp"));
    KVF::DibImage image;
    ASSERT_EQ(image.Load((kBook / "banners" / "harbour.bmp").string()), 1);
    EXPECT_EQ(image.GetBitCount(), 4);
    // Row 59 is the last of the 60 rows, so this pixel and the next one check opposite edges of
    // the picture.
    EXPECT_EQ(image.ColourAt(0, 59), (KVF::RgbColour{0, 255, 128}));
    EXPECT_EQ(image.ColourAt(30, 0), (KVF::RgbColour{16, 239, 128}));
}

// The sample pages served by nginx read into the same models as from the build folder.
class KvPageServedSample : public ::testing::Test {
protected:
    // Publishes each regular file of the section folder under its path relative to that folder, so
    // a served address differs from a local path only in its beginning. The members are already
    // constructed when this body runs, so the server can take the files.
    KvPageServedSample() {
        for (const auto& entry : fs::recursive_directory_iterator(kBook / "s00")) {
            if (!entry.is_regular_file()) continue;
            server_.Put("s00/" + fs::relative(entry.path(), kBook / "s00").generic_string(),
                        ScratchDir::Read(entry.path()));
        }
    }

    // Declared before the server, so it is set up first and removed last.
    varolis::testing::InstalledDownloadCache cache_;
    NginxServer server_;
};

TEST_F(KvPageServedSample, GiveTheSameModels) {
    for (const std::int32_t number : {1, 2}) {
        SCOPED_TRACE(number);
        KVF::KvPage local;
        KVF::KvPage served;
        LoadSample(local, number);
        // The same number and the same first and last arguments as in LoadSample, with addresses
        // in place of folders, so a difference between the models can come only from the way the
        // files are fetched.
        served.Load(5, server_.Url("s00/"), server_.Url("s00/wp.fnt"), server_.Url("s00/"), number,
                    1);
        EXPECT_EQ(DescribePage(served), DescribePage(local));
        // Two pages that both came out empty would also describe alike, so the local one must hold
        // something.
        EXPECT_FALSE(local.GetBlocks().empty());
    }
    KVF::KvPage served;
    served.Load(5, server_.Url("s00/"), server_.Url("s00/wp.fnt"), "", 1, 1);
    KVF::PictureRecord picture;
    picture.fileName = "ad.bmp";
    // The comparison above does not call LoadPicture, so fetching a picture from the server is
    // checked here, with the same red pixel that the local bitmap test expects.
    ASSERT_TRUE(served.LoadPicture(picture));
    EXPECT_EQ(picture.image->ColourAt(7, 3), (KVF::RgbColour{255, 0, 0}));
}

}  // namespace
