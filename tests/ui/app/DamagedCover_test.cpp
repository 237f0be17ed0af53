// A damaged cover picture on a copy of the sample: 4 KB of random bytes written into the middle
// of the yellow pages' cover.gif, its size kept, as a damaged copy leaves it. The program starts
// on the book as "-b yel -s Listings" starts it and its window shows, the logo button with the
// skin's own picture where the cover would be; the cover never reaches a decoder that could
// crash on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "book/Book.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSkinLogo = 159;
// The toolkit's GIF decoder took the bytes this seed writes for a picture and drew them on the
// logo, and a build without sanitizers died in it.
constexpr unsigned kSeed = 2;
// Points of the logo where the yellow pages' cover, fitted into it, shows yellow and red.
const struct {
    wxPoint at;
    wxColour cover;
} kCoverPoints[] = {{{118, 2}, {255, 217, 26}}, {{122, 28}, {217, 51, 26}}};

bool Near(const wxColour& a, const wxColour& b) {
    return std::abs(a.Red() - b.Red()) < 16 && std::abs(a.Green() - b.Green()) < 16 &&
           std::abs(a.Blue() - b.Blue()) < 16;
}

void WriteGarbageInTheMiddle(const fs::path& file, unsigned seed) {
    std::string bytes = ScratchDir::Read(file);
    constexpr std::size_t kGarbage = 4096;
    ASSERT_GT(bytes.size(), 2 * kGarbage);
    std::mt19937 random(seed);
    const std::size_t from = (bytes.size() - kGarbage) / 2;
    for (std::size_t at = from; at < from + kGarbage; ++at) {
        bytes[at] = static_cast<char>(random() & 0xFF);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(fs::file_size(file), bytes.size());
}

TEST(DamagedCover, GarbageInTheCoverPictureLeavesTheSkinsLogoAndTheWindowShows) {
    CopiedSample sample;
    const fs::path cover = sample.scratch / "sample" / "books" / "yel26" / "banners" / "cover.gif";
    WriteGarbageInTheMiddle(cover, kSeed);
    ASSERT_TRUE(sample.Open("yel", "Listings"));
    KvView& view = *sample.frame->GetView();
    EXPECT_TRUE(sample.frame->IsShownOnScreen());
    EXPECT_EQ(view.GetCurrentBook()->GetCode(), "yel");
    const wxImage window = GrabWindow(*sample.frame);
    const std::string shot = SaveForInspection(window, "damaged-cover-window");
    MFC_Controls::SkinButtonCtrl& logo = *view.GetButton(KvView::kLogo);
    ASSERT_TRUE(logo.IsShownOnScreen());
    const wxImage shown = GrabWindow(logo);
    const wxImage skin = UiResources::LoadBitmap(kSkinLogo).ConvertToImage();
    ASSERT_TRUE(skin.IsOk());
    for (const auto& point : kCoverPoints) {
        const wxColour skinPixel = PixelAt(skin, point.at.x, point.at.y);
        ASSERT_FALSE(Near(skinPixel, point.cover)) << "the skin's logo looks like the cover there";
        EXPECT_TRUE(Near(PixelAt(shown, point.at.x, point.at.y), skinPixel))
            << "the logo shows something else than the skin's picture at " << point.at.x << ","
            << point.at.y << "; the window is in " << shot;
    }
}

}  // namespace
}  // namespace varolis::testing
