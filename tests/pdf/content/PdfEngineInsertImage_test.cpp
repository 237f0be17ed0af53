// Image insertion into a page: RGB, grey, one-bit and image-mask pictures put over a rectangle
// given from the top of the page, written back and saved, then checked by qpdf and by where
// poppler draws them (on a page whose media box does not start at 0 0 and on a rotated page);
// resources shared with other pages, the names of new images, the choice of the smaller
// encoding, and refusal of what cannot be inserted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfBoundsDevice.h"
#include "pdf/content/engine/PdfCmd_Do.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

using varolis::testing::PdfFixture;
using varolis::testing::RunProgram;
using varolis::testing::ScratchDir;
using varolis::testing::ThrownText;
namespace images = varolis::testing::images;

namespace {

// The channels are int so that PixelAt can answer -1, a value outside 0 to 255, for a point that
// has no pixel in the picture.
struct Rgb {
    int red;
    int green;
    int blue;
};

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGreen{0, 255, 0};
// Each channel is 55 below kWhite, more than the 48 that Near lets pass, so a grey half cannot be
// taken for a white one.
constexpr Rgb kGrey{200, 200, 200};

// The picture to insert: its top half one colour, its bottom half another.
enum class Kind { kRGB, kGrey, kOneBit, kImageMask };

// The insertion work on page index of an open document: a bounds device renders the page, the
// action edits through the device's engine, and the list is written back as the contents.
void EditPage(PdfDocument& document, std::int32_t index,
              const std::function<void(PdfEngine&, PdfBoundsDevice&)>& action) {
    // The page taken here is given back by ReleasePage at the end. The inner block makes sure the
    // device is detached and destroyed before that.
    PdfPage* page = document.GetPage(index);
    {
        PdfBoundsDevice device;
        device.AttachPage(page);
        device.SetZoom(1);
        device.Render(PdfEngine::kNoViewUpdate);
        // The actions are lambdas, so an ASSERT that fails inside one returns from the lambda
        // only. DetachPage and ReleasePage below still run, and the calling test goes on after
        // EditPage.
        action(*device.GetEngine(), device);
        device.DetachPage();
    }
    document.ReleasePage(page);
}

// Holds the dictionary and samples an image made by Init reads from.
struct ImageSource {
    // Members are destroyed in reverse order of declaration, so the image goes first and the
    // dictionary and samples it was given outlive it. Keep image last.
    std::unique_ptr<PdfDirectObj> dictionary;
    std::string samples;
    PdfImage image;
};

// An 8 × 8 picture of the kind, top half first colour, bottom half second.
void MakeImage(ImageSource& source, Kind kind, PdfDevice* device) {
    const int side = 8;
    if (kind == Kind::kRGB) {
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // With side 8, rows 0 to 3 are red and rows 4 to 7 blue. Rows run from the top, so
                // a picture inserted upside down shows up as swapped colours.
                const Rgb c = y < side / 2 ? kRed : kBlue;
                rgb.insert(rgb.end(),
                           {static_cast<std::uint8_t>(c.red), static_cast<std::uint8_t>(c.green),
                            static_cast<std::uint8_t>(c.blue)});
            }
        }
        source.image.InitFromRGB(device, rgb.data(), side, side);
        return;
    }
    std::string entries = "/Width 8 /Height 8 ";
    if (kind == Kind::kGrey) {
        entries += "/BitsPerComponent 8 /ColorSpace /DeviceGray";
        // One byte per pixel: 32 bytes are four rows of 8 at level 0, then four rows at level 200.
        // The constructor with a count is needed because a literal would end at its first zero
        // byte.
        source.samples = std::string(32, '\x00') + std::string(32, static_cast<char>(200));
    } else {
        entries += kind == Kind::kOneBit ? "/BitsPerComponent 1 /ColorSpace /DeviceGray"
                                         : "/BitsPerComponent 1 /ImageMask true";
        // Eight one-bit pixels fill exactly one byte, so each row is one byte and four rows are 0,
        // four are 0xff. In /DeviceGray 0 is black and 1 white. In an image mask 0 paints with the
        // fill colour and 1 leaves the page as it was.
        source.samples = std::string(4, '\x00') + std::string(4, '\xff');
    }
    // The dictionary is stored in source and not in a local, since Init receives a bare pointer to
    // it.
    source.dictionary = std::make_unique<PdfDirectObj>("<< " + entries + " >>");
    source.image.Init(device, source.dictionary.get(), source.samples);
}

// A point in page units from the top-left corner of the unrotated page, and where poppler
// shows it at 72 dpi on a page of that height turned by rotate degrees.
struct Spot {
    double x;
    double y;
};

Spot Shown(Spot at, double pageHeight, int rotate) {
    // A clockwise quarter turn moves the top-left corner to the top right, so the distance from
    // the top becomes the distance from the right edge. On a page 100 high, the point 60,30 is
    // shown at 100 - 30 = 70 across and 60 down. Angles other than 90 are treated as no turn.
    if (rotate == 90) return {pageHeight - at.y, at.x};
    return at;
}

// Page n (1-based) of a file drawn by poppler in colour at 72 dpi; what poppler reports about
// the file (syntax errors in the content above all) goes to prefix.log.
images::Pnm RenderColour(const std::filesystem::path& file, int page,
                         const std::filesystem::path& prefix) {
    const std::string number = std::to_string(page);
    const std::filesystem::path log = prefix.string() + ".log";
    // Callers use the same prefix again from case to case. Removing the old log keeps messages
    // about an earlier drawing out of the check on this one.
    std::filesystem::remove(log);
    // At 72 dpi one page unit is one pixel, which lets the tests use page coordinates as pixel
    // positions. With -singlefile poppler adds no page number to the name, so the output is
    // exactly prefix.ppm.
    if (RunProgram({"pdftoppm", "-r", "72", "-singlefile", "-f", number, "-l", number,
                    file.string(), prefix.string()},
                   log) != 0) {
        // After a failed run the .ppm is not read, because one from an earlier call with the same
        // prefix may still be there. The caller gets a default-made picture instead.
        return {};
    }
    return images::ReadPnm(prefix.string() + ".ppm");
}

Rgb PixelAt(const images::Pnm& picture, Spot at) {
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    if (picture.channels != 3 || x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return {-1, -1, -1};
    // Samples lie row by row with three per pixel. In a picture 200 wide, the point 60,30 starts
    // at (30 * 200 + 60) * 3 = 18180. The test above keeps the index within the picture and
    // excludes pictures that do not have three channels.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return {picture.samples[i], picture.samples[i + 1], picture.samples[i + 2]};
}

::testing::AssertionResult Near(Rgb seen, Rgb expected) {
    // The margin of 48 per channel leaves room for the small colour shifts of JPEG, which
    // /MaximumCompression may choose, while the colours defined above remain distinct from each
    // other.
    if (std::abs(seen.red - expected.red) <= 48 && std::abs(seen.green - expected.green) <= 48 &&
        std::abs(seen.blue - expected.blue) <= 48) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "seen " << seen.red << " " << seen.green << " " << seen.blue << ", expected "
           << expected.red << " " << expected.green << " " << expected.blue;
}

bool QpdfChecks(const std::filesystem::path& file) {
    // qpdf exits with a code other than 0 for warnings as well as for errors, so a file it can
    // read but complains about also fails here.
    return RunProgram({"qpdf", "--check", file.string()}) == 0;
}

// The decoded content of a page as a document reads it.
std::string PageContent(const std::filesystem::path& file, std::int32_t index) {
    PdfDocument document;
    if (!document.Init(file.string(), false, 4)) return "";
    std::unique_ptr<PdfDirectObj> page = document.GetPageObj(index);
    // The page object is owned by this function, so the content is returned as a string of its own
    // and not as a pointer into the document.
    PdfDirectObj* contents = PdfFetch(page->Get("/Contents"), 0);
    return contents && contents->GetKind() == PdfDirectObj::kStream ? contents->GetStream() : "";
}

// The entries of page index's /XObject resources, resolved, in a document.
PdfDirectObj* PageXObjects(PdfDocument& document, std::int32_t index,
                           std::unique_ptr<PdfDirectObj>& page) {
    // The caller supplies the owner, so the page object lives on after the return. A second call
    // with the same owner destroys the earlier page object, so finish with the first result before
    // asking again.
    page = document.GetPageObj(index);
    PdfDirectObj* resources = PdfFetch(page->Get("/Resources"), 0);
    return resources ? PdfFetchKey(resources, "/XObject", 0) : nullptr;
}

// Three pages drawn green over the whole page: the first with its media box away from 0 0, the
// second turned by 90 degrees, the third left alone. Written by hand and rewritten by qpdf.
class InsertImagePages : public ::testing::Test {
protected:
    // The rectangle runs from -1000 to 2000 both ways and so covers each media box used here,
    // including the one starting at 50 100. The fill colour stays green at the end of the content.
    static constexpr const char* kFill = "0 1 0 rg -1000 -1000 3000 3000 re f\n";

    std::filesystem::path Build() {
        PdfFixture fixture;
        fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        fixture.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
        fixture.Add(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [50 100 250 300] /Contents 6 0 R "
                    "/Resources << >> >>");
        // The unrotated page is 200 wide and 100 high, and /Rotate 90 shows it 100 wide and 200
        // high. Unequal sides make a mix-up of width and height visible.
        fixture.Add(4,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Rotate 90 "
                    "/Contents 7 0 R /Resources << >> >>");
        fixture.Add(5,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 8 0 R "
                    "/Resources << >> >>");
        fixture.AddStream(6, "", kFill);
        fixture.AddStream(7, "", kFill);
        // The third page has a blue square in place of the green fill. No case inserts into it, so
        // it is compared before and after in each of them.
        fixture.AddStream(8, "", "0 0 1 rg 20 20 60 60 re f\n");
        fixture.SetTrailer("/Root 1 0 R");
        const std::filesystem::path written = scratch_.Write("written.pdf", fixture.Build());
        const std::filesystem::path made = scratch_ / "pages.pdf";
        // qpdf rebuilds the handwritten file, and without object streams each object stays a plain
        // one. An exit code other than 0, warnings included, gives an empty path, which the test
        // checks before going on.
        if (RunProgram({"qpdf", "--object-streams=disable", written.string(), made.string()}) !=
            0) {
            return {};
        }
        return made;
    }

    ScratchDir scratch_;
};

}  // namespace

TEST_F(InsertImagePages, TheImageLandsInTheRectangleFromTheTopOfThePage) {
    struct Case {
        Kind kind;
        std::int32_t page;
        Rgb top;
        Rgb bottom;
    };
    // The mask is expected to paint its top black although the page's own content leaves green as
    // the fill colour, so the insertion must not take over that colour. Its bottom half is clear
    // and shows the green page.
    const Case cases[] = {
        {Kind::kRGB, 0, kRed, kBlue},       {Kind::kRGB, 1, kRed, kBlue},
        {Kind::kGrey, 0, kBlack, kGrey},    {Kind::kGrey, 1, kBlack, kGrey},
        {Kind::kOneBit, 0, kBlack, kWhite}, {Kind::kImageMask, 1, kBlack, kGreen},
    };
    const std::filesystem::path source = Build();
    ASSERT_FALSE(source.empty()) << "qpdf could not write the fixture";
    // The rectangle is x, y, width, height with y measured down from the top. It covers 20 to 100
    // across and 20 to 60 down, and the picture's colours change at 40.
    const v5r::Rect rect(20, 20, 80, 40);
    for (const Case& c : cases) {
        const std::string label =
            "kind " + std::to_string(static_cast<int>(c.kind)) + " page " + std::to_string(c.page);
        PdfDocument document;
        // Each case opens the untouched fixture again, so no picture from an earlier case is on
        // the page.
        ASSERT_TRUE(document.Init(source.string(), false, 4));
        ImageSource picture;
        EditPage(document, c.page, [&](PdfEngine& engine, PdfBoundsDevice& device) {
            MakeImage(picture, c.kind, &device);
            // The rectangle is given in the unrotated page even for the rotated one. Shown turns
            // the test points afterwards, not the rectangle.
            engine.InsertImage(picture.image, rect, "/MaximumCompression", "");
            engine.WriteContents();
        });
        const std::filesystem::path edited = scratch_ / "edited.pdf";
        document.SaveAs(edited.string(), false);
        // The document is closed before qpdf and poppler open the saved file.
        document.Close();
        EXPECT_TRUE(QpdfChecks(edited)) << label;

        const int rotate = c.page == 1 ? 90 : 0;
        const double height = c.page == 1 ? 100 : 200;
        const images::Pnm drawn = RenderColour(edited, c.page + 1, scratch_ / "drawn");
        ASSERT_EQ(drawn.channels, 3) << label;
        // poppler can draw a page and still report broken operators in its content, so an empty
        // log is required besides the right colours.
        EXPECT_EQ(ScratchDir::Read(scratch_ / "drawn.log"), "") << label;
        const struct {
            Spot at;
            Rgb colour;
        } spots[] = {
            {{60, 30}, c.top},   {{60, 50}, c.bottom}, {{14, 40}, kGreen},
            {{106, 40}, kGreen}, {{60, 14}, kGreen},   {{60, 66}, kGreen},
        };
        for (const auto& spot : spots) {
            EXPECT_TRUE(Near(PixelAt(drawn, Shown(spot.at, height, rotate)), spot.colour))
                << label << " at " << spot.at.x << "," << spot.at.y;
        }
        // The other pages draw the same content as before.
        for (std::int32_t other = 0; other < 3; ++other) {
            if (other == c.page) continue;
            EXPECT_EQ(PageContent(edited, other), PageContent(source, other)) << label;
            const images::Pnm before = RenderColour(source, other + 1, scratch_ / "before");
            const images::Pnm after = RenderColour(edited, other + 1, scratch_ / "after");
            // Two failed drawings would both be empty and compare equal, hence the extra demand
            // that there are samples.
            EXPECT_TRUE(before.samples == after.samples && !before.samples.empty()) << label;
        }
    }
}

namespace {

// Two pages drawing the same image from resources they share in one of three ways.
class InsertImageSharedResources : public ::testing::Test {
protected:
    // The image is 40 by 40 with its lower-left corner at 120 120. On a page 200 high that is 120
    // to 160 across and 40 to 80 down from the top, with its middle at 140,60.
    static constexpr const char* kDraw = "q 40 0 0 40 120 120 cm /Im1 Do Q\n";

    // pages: the /Resources entry of the page tree node; page: that of each page.
    std::filesystem::path Build(const std::string& pages, const std::string& page) {
        PdfFixture fixture;
        fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        fixture.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 " + pages + " >>");
        // Both pages also use the same content stream, object 5, so writing back the first page's
        // contents must leave the second page's drawing alone.
        for (int number : {3, 4}) {
            fixture.Add(number,
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
                        "/Contents 5 0 R " +
                            page + " >>");
        }
        fixture.AddStream(5, "", kDraw);
        fixture.Add(7, "<< /XObject 9 0 R >>");
        fixture.AddStream(8,
                          "/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                          "/BitsPerComponent 8 /ColorSpace /DeviceRGB",
                          std::string("\x00\x00\xff", 3));
        fixture.Add(9, "<< /Im1 8 0 R >>");
        fixture.SetTrailer("/Root 1 0 R");
        return scratch_.Write("shared.pdf", fixture.Build());
    }

    ScratchDir scratch_;
};

}  // namespace

TEST_F(InsertImageSharedResources, OnlyTheEditedPageGetsTheNewImage) {
    struct Case {
        const char* what;
        const char* pages;
        const char* page;
    };
    // The sharing sits at different levels. In the last case each page has its own /Resources and
    // only the /XObject dictionary inside is common, so giving the edited page its own /Resources
    // alone would still show the new image to the other page.
    const Case cases[] = {
        {"one resource object", "", "/Resources 7 0 R"},
        {"inherited from the tree", "/Resources 7 0 R", ""},
        {"one /XObject object", "", "/Resources << /XObject 9 0 R >>"},
    };
    for (const Case& c : cases) {
        for (const bool incremental : {false, true}) {
            const std::string what =
                std::string(c.what) + (incremental ? ", appended" : ", rewritten");
            const std::filesystem::path source = Build(c.pages, c.page);
            const std::filesystem::path edited = scratch_ / "edited.pdf";
            // The work is done on a copy because Save writes to the file that was opened. The
            // source stays as it was for the comparison drawings below.
            std::filesystem::copy_file(source, edited,
                                       std::filesystem::copy_options::overwrite_existing);
            std::string name;
            {
                PdfDocument document;
                ASSERT_TRUE(document.Init(edited.string(), false, 4));
                ImageSource picture;
                EditPage(document, 0, [&](PdfEngine& engine, PdfBoundsDevice& device) {
                    MakeImage(picture, Kind::kRGB, &device);
                    // The two steps of an insertion are called separately here: the first
                    // registers the image in the page's resources and returns its name, the second
                    // adds the commands that draw it. The name is needed later to look for the
                    // image on both pages.
                    name = engine.AddImageXObject(picture.image, "/FlateDecode", "");
                    engine.InsertImageCommands(name, v5r::Rect(10, 10, 50, 50), "/DeviceRGB", 3,
                                               {});
                    engine.WriteContents();
                });
                if (incremental)
                    document.Save();
                else
                    document.SaveAs(edited.string(), false);
            }
            // The inner block has ended, so the edited document is destroyed before the file is
            // opened again.
            EXPECT_TRUE(QpdfChecks(edited)) << what;
            PdfDocument reread;
            ASSERT_TRUE(reread.Init(edited.string(), false, 4));
            std::unique_ptr<PdfDirectObj> page;
            PdfDirectObj* first = PageXObjects(reread, 0, page);
            ASSERT_NE(first, nullptr) << what;
            EXPECT_NE(first->Get(name), nullptr) << what;
            EXPECT_NE(first->Get("/Im1"), nullptr) << what;
            // This call replaces the page object behind first, so the checks on first have to come
            // before it.
            PdfDirectObj* second = PageXObjects(reread, 1, page);
            ASSERT_NE(second, nullptr) << what;
            EXPECT_EQ(second->Get(name), nullptr) << what;
            EXPECT_NE(second->Get("/Im1"), nullptr) << what;
            reread.Close();

            const images::Pnm before = RenderColour(source, 2, scratch_ / "before");
            const images::Pnm after = RenderColour(edited, 2, scratch_ / "after");
            EXPECT_TRUE(before.samples == after.samples && !before.samples.empty()) << what;
            const images::Pnm drawn = RenderColour(edited, 1, scratch_ / "drawn");
            // The new picture covers 10 to 60 both ways from the top left, so 35,20 falls in its
            // red top half. The next point is the middle of the old blue image, which must still
            // be drawn on the edited page.
            EXPECT_TRUE(Near(PixelAt(drawn, {35, 20}), kRed)) << what;
            EXPECT_TRUE(Near(PixelAt(drawn, {140, 60}), kBlue)) << what;
        }
    }
}

namespace {

// One page to insert into, opened, with the image source and a bounds device on the page.
class InsertImageOnePage : public ::testing::Test {
protected:
    void SetUp() override {
        PdfFixture fixture;
        fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        fixture.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        fixture.Add(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                    "/Resources << >> >>");
        fixture.AddStream(4, "", "0 0 1 rg 20 20 60 60 re f\n");
        fixture.SetTrailer("/Root 1 0 R");
        source_ = scratch_.Write("one.pdf", fixture.Build());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on an
        // open document.
        ASSERT_TRUE(document_.Init(source_.string(), false, 4));
    }

    ScratchDir scratch_;
    std::filesystem::path source_;
    PdfDocument document_;
};

}  // namespace

TEST_F(InsertImageOnePage, NamesCountOnAndMoveToANewSeriesOnAClash) {
    EditPage(document_, 0, [&](PdfEngine& engine, PdfBoundsDevice& device) {
        ImageSource picture;
        MakeImage(picture, Kind::kRGB, &device);
        const std::string first = engine.AddImageXObject(picture.image, "", "");
        long series = -1;
        long sequence = -1;
        // The starting numbers are read from the first name and not assumed. If that name were
        // /Art5.7, the next would be /Art5.8, the name taken by hand /Art5.9, the one after the
        // clash /Art6.10 and the last /HTML6.10.
        ASSERT_EQ(std::sscanf(first.c_str(), "/Art%ld.%ld", &series, &sequence), 2) << first;
        EXPECT_EQ(engine.AddImageXObject(picture.image, "", ""),
                  "/Art" + std::to_string(series) + "." + std::to_string(sequence + 1));
        // The page already holds the next name: the series moves on, with the counter's number.
        const std::string taken =
            "/Art" + std::to_string(series) + "." + std::to_string(sequence + 2);
        // The entry's value is only null, yet the name must count as taken: the presence of the
        // key decides, not what it holds.
        engine.GetXObjectResources()->UpdateDictKey(taken, PdfDirectObj("null"));
        EXPECT_EQ(engine.AddImageXObject(picture.image, "", ""),
                  "/Art" + std::to_string(series + 1) + "." + std::to_string(sequence + 3));
        // The clash took no number of its own, so the next image gets the same one.
        const std::string prefixed =
            "/HTML" + std::to_string(series + 1) + "." + std::to_string(sequence + 3);
        EXPECT_EQ(engine.AddImageXObject(picture.image, "", "HTML"), prefixed);
        // The same image has been added several times, and it reports the name from the latest
        // call.
        EXPECT_EQ(picture.image.GetName(), prefixed);
    });
}

TEST_F(InsertImageOnePage, MaximumCompressionKeepsTheSmallerEncoding) {
    struct Case {
        const char* what;
        bool photo;
        const char* expected;
    };
    const Case cases[] = {
        {"photograph", true, "/DCTDecode"},
        {"flat areas", false, "/FlateDecode"},
    };
    for (const Case& c : cases) {
        PdfDocument document;
        ASSERT_TRUE(document.Init(source_.string(), false, 4));
        std::vector<std::string> names;
        EditPage(document, 0, [&](PdfEngine& engine, PdfBoundsDevice& device) {
            const images::Pnm drawn = images::DrawPicture(96, 96, 3);
            std::vector<std::uint8_t> rgb = drawn.samples;
            if (!c.photo) {
                // 96 * 96 * 3 gives 27648 samples, and the first 13824 are the upper 48 rows.
                // There each first channel is 255 and the others 0, which is red. The lower half
                // is white, and such long runs suit Flate.
                for (std::size_t i = 0; i < rgb.size(); ++i)
                    rgb[i] = i < rgb.size() / 2 ? (i % 3 == 0 ? 255 : 0) : 255;
            }
            PdfImage image;
            image.InitFromRGB(&device, rgb.data(), drawn.width, drawn.height);
            // The order matters below: lengths[0] is the JPEG size, lengths[1] the Flate size and
            // lengths[2] the size of what /MaximumCompression kept.
            for (const char* filter : {"/DCTDecode", "/FlateDecode", "/MaximumCompression"})
                names.push_back(engine.AddImageXObject(image, filter, ""));
        });
        const std::filesystem::path saved = scratch_ / "compressed.pdf";
        document.SaveAs(saved.string(), false);
        document.Close();
        EXPECT_TRUE(QpdfChecks(saved)) << c.what;
        PdfDocument reread;
        ASSERT_TRUE(reread.Init(saved.string(), false, 4));
        std::unique_ptr<PdfDirectObj> page;
        PdfDirectObj* xObjects = PageXObjects(reread, 0, page);
        ASSERT_NE(xObjects, nullptr);
        std::vector<std::int32_t> lengths;
        std::string chosen;
        for (const std::string& name : names) {
            PdfDirectObj* stream = PdfFetch(xObjects->Get(name), 0);
            ASSERT_NE(stream, nullptr) << name;
            // The length is fetched because /Length may be a reference to another object.
            lengths.push_back(PdfFetch(stream->Get("/Length"), 0)->GetInteger());
            PdfDirectObj* filter = stream->Get("/Filter");
            // Each pass overwrites chosen, so after the loop it holds the filter of the last name,
            // the one added with /MaximumCompression.
            chosen = filter ? filter->GetText() : "";
        }
        EXPECT_EQ(chosen, c.expected) << c.what;
        EXPECT_EQ(lengths[2], std::min(lengths[0], lengths[1])) << c.what;
    }
}

TEST_F(InsertImageOnePage, WhatCannotBeInsertedIsRefusedAndChangesNothing) {
    EditPage(document_, 0, [&](PdfEngine& engine, PdfBoundsDevice& device) {
        PdfEngine::CmdList* list = engine.GetCommands();
        ASSERT_NE(list, nullptr);
        // The count is taken before the valid image is registered further down. The comparison at
        // the end therefore also shows that AddImageXObject alone adds no drawing commands.
        const std::size_t commands = list->size();
        PdfImage empty;
        EXPECT_EQ(ThrownText([&] { engine.AddImageXObject(empty, "/FlateDecode", ""); }),
                  "PdfEngine::AddImageXObject()");
        // The error carries the name of AddImageXObject although InsertImage was called: the image
        // is registered first, and a refusal there comes before drawing commands are added.
        EXPECT_EQ(ThrownText([&] {
                      engine.InsertImage(empty, v5r::Rect(0, 0, 10, 10), "/FlateDecode", "");
                  }),
                  "PdfEngine::AddImageXObject()");
        ImageSource picture;
        MakeImage(picture, Kind::kRGB, &device);
        const std::string name = engine.AddImageXObject(picture.image, "/FlateDecode", "");
        const double bad = std::nan("");
        // One rectangle has a position that is not a number, the other an infinite width. Neither
        // can be written as a number in page content.
        for (const v5r::Rect& rect : {v5r::Rect(bad, 0, 10, 10), v5r::Rect(0, 0, HUGE_VAL, 10)}) {
            EXPECT_EQ(
                ThrownText([&] { engine.InsertImageCommands(name, rect, "/DeviceRGB", 3, {}); }),
                "PdfEngine::InsertImageCommands()");
        }
        EXPECT_EQ(ThrownText([&] {
                      // The rectangle and name are good here, so the refusal comes from the
                      // component count of 0.
                      engine.InsertImageCommands(name, v5r::Rect(0, 0, 1, 1), "/DeviceRGB", 0, {});
                  }),
                  "PdfEngine::InsertImageCommands()");
        EXPECT_EQ(list->size(), commands);
    });
    // This engine has not been attached to a page. The image is a complete one, made without a
    // device, so the refusal is due to the engine and not to the picture.
    PdfEngine unbound;
    ImageSource picture;
    MakeImage(picture, Kind::kRGB, nullptr);
    EXPECT_EQ(ThrownText([&] { unbound.AddImageXObject(picture.image, "", ""); }),
              "PdfEngine::AddImageXObject()");
}

TEST_F(InsertImageOnePage, TheEngineDrawsTheInsertedImageOnTheNextRender) {
    EditPage(document_, 0, [&](PdfEngine& engine, PdfBoundsDevice& device) {
        ImageSource picture;
        MakeImage(picture, Kind::kRGB, &device);
        engine.InsertImage(picture.image, v5r::Rect(10, 20, 50, 40), "/MaximumCompression", "");
        // The contents are not written back first, so this render has to draw from the command
        // list as InsertImage left it.
        device.Render(PdfEngine::kNoViewUpdate);
        PdfEngine::CmdList* list = engine.GetCommands();
        ASSERT_NE(list, nullptr);
        // The size is unsigned, so with fewer than two commands the subtraction below would wrap
        // round to a huge index.
        ASSERT_GE(list->size(), 2u);
        // The command that draws the image is expected last but one, with one closing command
        // after it.
        auto* place = dynamic_cast<PdfCmd_Do*>((*list)[list->size() - 2].get());
        ASSERT_NE(place, nullptr);
        ASSERT_NE(place->GetLastPlacement(), nullptr);
        // PageToDeviceRect takes y from the bottom of the page. The top edge at 20 and height 40
        // on a page 200 high put the lower edge at 200 - 20 - 40 = 140.
        const v5r::Rect expected = device.PageToDeviceRect(v5r::Rect(10, 140, 50, 40));
        const v5r::Rect& placed = *place->GetLastPlacement();
        for (const auto& [seen, wanted] : {std::pair{placed.x, expected.x},
                                           {placed.y, expected.y},
                                           {placed.width, expected.width},
                                           {placed.height, expected.height}}) {
            // The margin of 1.5 device units allows for rounding to whole pixels.
            EXPECT_NEAR(seen, wanted, 1.5);
        }
    });
}

TEST_F(InsertImageSharedResources, AnotherDeviceOnTheEditedPageFindsTheNewImage) {
    PdfDocument document;
    ASSERT_TRUE(document.Init(Build("", "/Resources 7 0 R").string(), false, 4));
    PdfPage* page = document.GetPage(0);
    PdfBoundsDevice editor;
    editor.AttachPage(page);
    editor.SetZoom(1);
    editor.Render(PdfEngine::kNoViewUpdate);
    ImageSource picture;
    MakeImage(picture, Kind::kRGB, &editor);
    editor.GetEngine()->InsertImage(picture.image, v5r::Rect(10, 20, 50, 40), "/FlateDecode", "");
    const std::string name = picture.image.GetName();
    // The contents are written back while the page is still attached, and the document is not
    // saved at all. The second device has to find the image through the open document.
    editor.GetEngine()->WriteContents();
    editor.DetachPage();

    PdfBoundsDevice viewer;
    viewer.AttachPage(page);
    viewer.SetZoom(1);
    PdfEngine* engine = viewer.GetEngine();
    // The viewer has not rendered anything yet, so the resources must be right as soon as the page
    // is attached.
    ASSERT_NE(engine->GetXObjectResources(), nullptr);
    EXPECT_NE(engine->GetXObjectResources()->Get(name), nullptr);
    // The page started with resources it shared with the second page. Adding the new image must
    // keep the entries that were already there.
    EXPECT_NE(engine->GetXObjectResources()->Get("/Im1"), nullptr);
    viewer.DetachPage();
    // Both devices used the same page, so it is released only after the second one has let go of
    // it.
    document.ReleasePage(page);
}
