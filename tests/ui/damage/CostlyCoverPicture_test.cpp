// A costly picture inside a book's PDF cover, in a copy of the sample: the white pages' cover
// replaced by a page that draws a red band, a picture and a blue band, the picture a 4096 x 4096
// progressive JPEG of one green with its last scan repeated to 500 scans (115 KB), as anyone can
// make one. It is past the bounds of a document's images, so it is left out at once: the
// program starts on the book with the cover drawn, bands and all, on the page and on the logo,
// the window answers the next click, and whatever is told of the cover names its file, once.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/testing/ImageFixtures.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/damage/ToldMessages.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/view/KvView.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kPictureSide = 4096;
// Messages the test answers at most; more would be the cover told again and again.
constexpr int kMostToldOfTheCover = 4;

enum CoverColour { kRedBand, kGreenPicture, kBlueBand };

// The pixels of the picture whose channel is strong and the other two weak: the bands and the
// green picture, where they show.
int PixelsOf(const wxImage& picture, CoverColour channel) {
    int count = 0;
    const unsigned char* rgb = picture.GetData();
    const int pixels = picture.GetWidth() * picture.GetHeight();
    for (int i = 0; i < pixels; ++i, rgb += 3) {
        bool strong = true;
        for (int c = 0; c < 3; ++c) strong = strong && (c == channel ? rgb[c] > 150 : rgb[c] < 80);
        count += strong;
    }
    return count;
}

// The cover page: a red band at the top, a blue one at the bottom, the picture between them.
std::string CoverWithACostlyPicture(const ScratchDir& dir) {
    images::Pnm green{kPictureSide, kPictureSide, 3, {}};
    green.samples.assign(static_cast<std::size_t>(kPictureSide) * kPictureSide * 3, 0);
    for (std::size_t at = 1; at < green.samples.size(); at += 3) green.samples[at] = 200;
    images::WritePnm(dir / "green.ppm", green);
    EXPECT_TRUE(images::RunTool("cjpeg -progressive -outfile " + images::Quote(dir / "green.jpg") +
                                " " + images::Quote(dir / "green.ppm")));
    const images::Bytes jpeg = images::RepeatLastScan(images::ReadFile(dir / "green.jpg"), 500);
    JpegOnPage page;
    page.jpeg.assign(jpeg.begin(), jpeg.end());
    page.width = page.height = kPictureSide;
    page.components = 3;
    page.content = "1 0 0 rg 36 680 540 80 re f 0 0 1 rg 36 40 540 80 re f";
    const double box[4] = {100, 170, 412, 412};
    std::copy(std::begin(box), std::end(box), page.box);
    return PageWithJpeg(page);
}

TEST(CostlyCoverPicture, IsLeftOutAndTheCoverDrawsTheRestOfItsPage) {
    VAROLIS_REQUIRE_PROGRAMS("cjpeg");
    CopiedSample sample;
    const fs::path cover = sample.scratch / "sample" / "books" / "WHP26" / "banners" / "cover.pdf";
    std::ofstream(cover, std::ios::binary | std::ios::trunc)
        << CoverWithACostlyPicture(sample.scratch);
    std::vector<std::string> told;
    for (int i = 0; i < kMostToldOfTheCover; ++i) CatchMessage(told);

    sample.frame = StartFrame(sample.document, (sample.scratch / "sample").string(), "WHP",
                              "Residential", wxSize(1000, 800));
    ASSERT_NE(sample.frame, nullptr);
    KvView& view = *sample.frame->GetView();
    SettleBanners(view);
    ASSERT_LT(view.GetHistory().Live().pageIndex, 0) << "the book opens on its cover";
    const std::string shot = SaveForInspection(GrabWindow(*sample.frame), "costly-cover-picture");
    const wxImage page = GrabWindow(*view.GetCurrentPageControl());
    EXPECT_GT(PixelsOf(page, kRedBand), 1000)
        << "no red band on the page; the window is in " << shot;
    EXPECT_GT(PixelsOf(page, kBlueBand), 1000)
        << "no blue band on the page; the window is in " << shot;
    EXPECT_EQ(PixelsOf(page, kGreenPicture), 0) << "the picture shows; the window is in " << shot;
    const wxImage logo = GrabWindow(*view.GetButton(KvView::kLogo));
    EXPECT_GT(PixelsOf(logo, kRedBand), 0) << "the logo shows no cover; the window is in " << shot;
    EXPECT_EQ(PixelsOf(logo, kGreenPicture), 0)
        << "the logo shows the picture; the window is in " << shot;

    ClickMiddleOf(*view.GetButton(KvView::kNextPage));
    PumpUntil([&view] { return view.GetHistory().Live().pageIndex >= 0; },
              "the section's first page to show");
    EXPECT_TRUE(sample.frame->IsShownOnScreen());

    EXPECT_LE(told.size(), 1u) << ::testing::PrintToString(told);
    for (const std::string& text : told) {
        EXPECT_NE(text.find(cover.filename().string()), std::string::npos) << text;
        EXPECT_EQ(text.find("::"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace varolis::testing
