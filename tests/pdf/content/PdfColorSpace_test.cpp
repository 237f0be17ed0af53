// Colour spaces of every family turning sample colours into RGB, the reverse step, the Indexed
// palette and its nearest-colour cache, and colour spaces whose definitions are malformed or
// refer back to themselves.

#include "pdf/content/color/PdfColorSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/content/color/PdfColorSpace_Indexed.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "tests/pdf/document/OpenedFixture.h"
#include "tests/testing/Thrown.h"

// How the expectations print colours.
void PrintTo(PdfRGB rgb, std::ostream* out) {
    *out << '(' << int(rgb.red) << ", " << int(rgb.green) << ", " << int(rgb.blue) << ')';
}
// The cast to int matters: a std::uint8_t sent to a stream prints as a character, not as a number.
void PrintTo(const PdfColor& color, std::ostream* out) {
    for (std::uint8_t byte : color.bytes) *out << int(byte) << ' ';
}

namespace {

using varolis::testing::ThrownText;

// Takes ints so that callers can pass plain literals. The casts keep the low eight bits, so
// channels must lie in 0 to 255; 256 would become 0.
std::uint32_t Pack(int r, int g, int b) {
    return PackRGB({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
}

// An engine over a /ColorSpace resource dictionary given as text; spaces are made from
// definition texts as the colour operators make them.
class Spaces {
public:
    // With no text the engine gets no resources at all. Otherwise the parsed dictionary stays in
    // resources_, because the engine is handed a bare pointer to it.
    explicit Spaces(const std::string& colorSpaces = "") {
        if (colorSpaces.empty()) return;
        resources_ = std::make_unique<PdfDirectObj>("<< /ColorSpace " + colorSpaces + " >>");
        engine_.SetResources(resources_.get());
    }

    // Keeps both the parsed definition and the space until this object ends. The returned
    // reference stays valid when more spaces are made, since the vector moves the owning pointers
    // and not the spaces. The definition must be one the engine makes a space from, as the result
    // is dereferenced unchecked.
    PdfColorSpace& Make(const std::string& definition) {
        objects_.push_back(std::make_unique<PdfDirectObj>(definition));
        spaces_.push_back(engine_.CreatePdfColorSpace(objects_.back().get(), false));
        return *spaces_.back();
    }
    // Goes through the overload that takes a name, written with its leading slash, so the space
    // can come from the resources given to the constructor.
    PdfColorSpace& Named(const std::string& name) {
        spaces_.push_back(engine_.CreatePdfColorSpace(name, false));
        return *spaces_.back();
    }

private:
    // Members are destroyed in reverse order: the spaces go first, then the definitions they were
    // made from, then the resources, and the engine last. Reordering them would leave spaces alive
    // after what they were built from.
    PdfEngine engine_;
    std::unique_ptr<PdfDirectObj> resources_;
    std::vector<std::unique_ptr<PdfDirectObj>> objects_;
    std::vector<std::unique_ptr<PdfColorSpace>> spaces_;
};

struct Case {
    const char* name;
    std::string definition;
    // The numbers used below are 1 DeviceGray, 2 CalGray, 3 DeviceCMYK, 4 DeviceRGB, 5 CalRGB, 6
    // Indexed, 7 Pattern, 8 Separation, 9 ICCBased and 10 DeviceN.
    std::int32_t family;
    // Need not match the length of the input: Pattern reports 0 components, and PatternWithBase
    // still passes three bytes.
    std::int32_t components;
    // One byte for each component, from 0 to 255; for an Indexed space it is the palette index
    // itself.
    std::vector<std::uint8_t> input;
    PdfRGB expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PdfColorSpaceToRGB : public ::testing::TestWithParam<Case> {};

// Both conversions, from component bytes and from a colour value, give the expected RGB.
TEST_P(PdfColorSpaceToRGB, ConvertsSampleColours) {
    const Case& c = GetParam();
    Spaces spaces;
    PdfColorSpace& space = spaces.Make(c.definition);
    EXPECT_EQ(space.GetFamily(), c.family);
    EXPECT_EQ(space.GetComponentCount(), c.components);
    std::vector<std::uint8_t> bytes = c.input;
    // Pads with zeros to at least 32 bytes, so a conversion that reads more components than the
    // case lists stays inside the buffer. The Pattern case lists none, and data() of an empty
    // vector may be null.
    bytes.resize(std::max<std::size_t>(bytes.size(), 32), 0);
    EXPECT_EQ(space.ToRGB(bytes.data()), c.expected);
    PdfColor color;
    // A colour value takes at most four component bytes from the input; those the case doesn't
    // list stay 0.
    for (std::size_t i = 0; i < c.input.size() && i < 4; ++i) color[i] = c.input[i];
    EXPECT_EQ(space.ColorToRGB(color), c.expected);
}

// Runs from white at tint 0 to red at tint 1. The byte 51 is a tint of 51 / 255 = 0.2, so green
// and blue are 1 - 0.2 = 0.8, which is 204. In the clamping case below, outputs of 2 and -1 become
// 255 and 0, and 0.5 becomes 127 because 127.5 is cut off.
const std::string kRedTint = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>";
// The three Domain pairs give the function three inputs, and DeviceNCountsInputs expects 3
// components from them although its space names two colorants. With N 1 the first input alone
// moves the result from C0 to C1, so {255, 0, 0} ends as full cyan.
const std::string kCyanOfFirst =
    "<< /FunctionType 2 /Domain [0 1 0 1 0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>";

// Half black gives the same RGB as half of the three other inks, and with cyan 200 and black 100,
// together over 255, red ends at 0. An index above the last entry takes the last one (7 gives
// entry 1), palette bytes missing from the lookup read as 0, and an unknown base has its three
// bytes taken as RGB. A negative hival, a missing lookup, a missing tint transform and a missing
// profile all give white. An ICC /Alternate wins over /N: N 3 with DeviceGray counts one
// component.
INSTANTIATE_TEST_SUITE_P(
    Families, PdfColorSpaceToRGB,
    ::testing::Values(
        Case{"Gray", "/DeviceGray", 1, 1, {10}, {10, 10, 10}},
        Case{"CalGray", "[/CalGray << /WhitePoint [0.95 1 1.09] >>]", 2, 1, {200}, {200, 200, 200}},
        Case{"RGB", "/DeviceRGB", 4, 3, {1, 2, 3}, {1, 2, 3}},
        Case{"CalRGB", "[/CalRGB << /WhitePoint [0.95 1 1.09] >>]", 5, 3, {1, 2, 3}, {1, 2, 3}},
        Case{"CmykWhite", "/DeviceCMYK", 3, 4, {0, 0, 0, 0}, {255, 255, 255}},
        Case{"CmykCyan", "/DeviceCMYK", 3, 4, {255, 0, 0, 0}, {0, 165, 255}},
        Case{"CmykMagenta", "/DeviceCMYK", 3, 4, {0, 255, 0, 0}, {255, 0, 255}},
        Case{"CmykYellow", "/DeviceCMYK", 3, 4, {0, 0, 255, 0}, {255, 255, 50}},
        Case{"CmykBlack", "/DeviceCMYK", 3, 4, {0, 0, 0, 255}, {0, 0, 0}},
        Case{"CmykHalfInks", "/DeviceCMYK", 3, 4, {128, 128, 128, 0}, {127, 104, 139}},
        Case{"CmykHalfBlack", "/DeviceCMYK", 3, 4, {0, 0, 0, 128}, {127, 104, 139}},
        Case{"CmykCyanAndBlackOver255", "/DeviceCMYK", 3, 4, {200, 0, 0, 100}, {0, 100, 155}},
        Case{"Pattern", "/Pattern", 7, 0, {}, {192, 192, 192}},
        Case{"PatternWithBase", "[/Pattern /DeviceRGB]", 7, 0, {5, 6, 7}, {192, 192, 192}},
        Case{"IndexedRGB", "[/Indexed /DeviceRGB 1 <ff000000ff00>]", 6, 1, {1}, {0, 255, 0}},
        Case{"IndexedAboveHival", "[/Indexed /DeviceRGB 1 <ff000000ff00>]", 6, 1, {7}, {0, 255, 0}},
        Case{"IndexedLookupShort", "[/Indexed /DeviceRGB 2 <ff0000>]", 6, 1, {1}, {0, 0, 0}},
        Case{"IndexedGrayString", "[/Indexed /DeviceGray 2 (abc)]", 6, 1, {2}, {99, 99, 99}},
        Case{"IndexedCMYK", "[/Indexed /DeviceCMYK 0 <ff000000>]", 6, 1, {0}, {0, 165, 255}},
        Case{"IndexedUnknownBase", "[/Indexed /Lab 0 <102030>]", 6, 1, {0}, {16, 32, 48}},
        Case{"IndexedHivalOver255", "[/Indexed /DeviceGray 1000 <0102>]", 6, 1, {1}, {2, 2, 2}},
        Case{"IndexedNegativeHival",
             "[/Indexed /DeviceRGB -1 <102030>]",
             6,
             1,
             {0},
             {255, 255, 255}},
        Case{"IndexedWithoutLookup", "[/Indexed /DeviceRGB 0]", 6, 1, {0}, {255, 255, 255}},
        Case{"SeparationIdentity",
             "[/Separation /Spot /DeviceCMYK /Identity]",
             8,
             1,
             {255},
             {0, 165, 255}},
        Case{"SeparationFullTint",
             "[/Separation /Spot /DeviceRGB " + kRedTint + "]",
             8,
             1,
             {255},
             {255, 0, 0}},
        Case{"SeparationNoTint",
             "[/Separation /Spot /DeviceRGB " + kRedTint + "]",
             8,
             1,
             {0},
             {255, 255, 255}},
        Case{"SeparationPartTint",
             "[/Separation /Spot /DeviceRGB " + kRedTint + "]",
             8,
             1,
             {51},
             {255, 204, 204}},
        Case{"SeparationOutputsClamped",
             "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [2 -1 "
             "0.5] /N 1 >>]",
             8,
             1,
             {255},
             {255, 0, 127}},
        Case{"SeparationWithoutTint",
             "[/Separation /Spot /DeviceRGB]",
             8,
             1,
             {255},
             {255, 255, 255}},
        Case{"DeviceNCountsInputs",
             "[/DeviceN [/A /B] /DeviceCMYK " + kCyanOfFirst + "]",
             10,
             3,
             {255, 0, 0},
             {0, 165, 255}},
        Case{"DeviceNIdentity", "[/DeviceN [/A] /DeviceGray /Identity]", 10, 1, {77}, {77, 77, 77}},
        Case{"DeviceNWithoutTint",
             "[/DeviceN [/A /B] /DeviceRGB]",
             10,
             3,
             {1, 2, 3},
             {255, 255, 255}},
        Case{"IccFourAsCMYK", "[/ICCBased << /N 4 >>]", 9, 4, {255, 0, 0, 0}, {0, 165, 255}},
        Case{"IccOneAsGray", "[/ICCBased << /N 1 >>]", 9, 1, {9}, {9, 9, 9}},
        Case{"IccAlternate",
             "[/ICCBased << /N 3 /Alternate /DeviceGray >>]",
             9,
             1,
             {40},
             {40, 40, 40}},
        Case{"IccWithoutProfile", "[/ICCBased]", 9, 1, {40}, {255, 255, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// The coloured cases fit weights of 2/8, 5/8 and 1/8 for red, green and blue, cut off to a whole
// number: (100, 150, 200) gives (200 + 750 + 200) / 8 = 143.75 and so 143. Equal channels keep
// their value. The near-grey (200, 201, 203) expects 200, although its weighted sum 1608 / 8 is
// 201, so a change to the arithmetic must keep that case.
TEST(PdfColorSpace, GreyRuleOfGraySpacesAndSeparation) {
    const struct {
        int r, g, b;
        std::uint8_t grey;
    } cases[] = {{10, 10, 10, 10}, {200, 201, 203, 200}, {255, 0, 0, 63},
                 {0, 255, 0, 159}, {0, 0, 255, 31},      {100, 150, 200, 143}};
    Spaces spaces;
    for (const char* definition :
         {"/DeviceGray", "[/CalGray << >>]", "[/Separation /S /DeviceGray /Identity]"}) {
        PdfColorSpace& space = spaces.Make(definition);
        for (const auto& c : cases) {
            // The grey goes into the first byte and the other four must be 0, since the whole
            // colour value is compared.
            EXPECT_EQ(space.RGBToColor(Pack(c.r, c.g, c.b)), (PdfColor{{c.grey, 0, 0, 0, 0}}))
                << definition << " " << c.r << "," << c.g << "," << c.b;
        }
    }
}

TEST(PdfColorSpace, RGBToColorOfTheOtherFamilies) {
    Spaces spaces;
    // The top byte of the packed value is set here and must not leak into the colour.
    EXPECT_EQ(spaces.Make("/DeviceRGB").RGBToColor(Pack(1, 2, 3) | 0xFF000000u),
              (PdfColor{{1, 2, 3, 0, 0}}));
    EXPECT_EQ(spaces.Make("[/CalRGB << >>]").RGBToColor(Pack(1, 2, 3)),
              (PdfColor{{1, 2, 3, 0, 0}}));
    EXPECT_EQ(spaces.Make("[/ICCBased << /N 3 >>]").RGBToColor(Pack(1, 2, 3)),
              (PdfColor{{1, 2, 3, 0, 0}}));
    // Without a profile the reverse step answers white, as the forward conversion does.
    EXPECT_EQ(spaces.Make("[/ICCBased]").RGBToColor(Pack(1, 2, 3)),
              (PdfColor{{255, 255, 255, 0, 0}}));
    // These spaces offer no way back from RGB and throw. An ICC space with four components throws
    // the CMYK text, which shows that it passes the call on. The texts are compared whole,
    // including whether they end in "()".
    const struct {
        const char* definition;
        const char* error;
    } throwing[] = {
        {"/DeviceCMYK", "PdfColorSpace_CMYK::RGBToColor"},
        {"/Pattern", "PdfColorSpace_Pattern::RGBToColor"},
        {"[/DeviceN [/A] /DeviceGray /Identity]", "PdfColorSpace_DeviceN::RGBToColor()"},
        {"[/ICCBased << /N 4 >>]", "PdfColorSpace_CMYK::RGBToColor"}};
    for (const auto& c : throwing) {
        PdfColorSpace& space = spaces.Make(c.definition);
        EXPECT_EQ(ThrownText([&] { space.RGBToColor(0); }), c.error) << c.definition;
    }
}

// Gray and RGB are compatible and CMYK is not. Indexed, Separation and DeviceN take the answer of
// the space they are built on, and an ICC space that of the device space its /N selects.
TEST(PdfColorSpace, RGBCompatibilityFollowsBaseAndAlternate) {
    const struct {
        const char* definition;
        bool compatible;
    } cases[] = {{"/DeviceGray", true},
                 {"/DeviceCMYK", false},
                 {"[/ICCBased << /N 4 >>]", false},
                 {"[/ICCBased << /N 3 >>]", true},
                 {"[/Indexed /DeviceCMYK 0 <00000000>]", false},
                 {"[/Indexed /DeviceRGB 0 <000000>]", true},
                 {"[/Separation /S /DeviceCMYK /Identity]", false},
                 {"[/DeviceN [/A] /DeviceCMYK /Identity]", false},
                 {"[/DeviceN [/A] /DeviceGray /Identity]", true}};
    Spaces spaces;
    for (const auto& c : cases)
        EXPECT_EQ(spaces.Make(c.definition).IsRGBCompatible(), c.compatible) << c.definition;
}

TEST(PdfColorSpace, IccProfileWithoutUsableCountThrowsOnFirstUse) {
    Spaces spaces;
    // Making the space succeeds and its family is known; the count of 2 is refused when a
    // conversion needs it. Code that makes such a space must expect the error later, at first use.
    PdfColorSpace& space = spaces.Make("[/ICCBased << /N 2 >>]");
    EXPECT_EQ(space.GetFamily(), 9);
    EXPECT_EQ(ThrownText([&] { space.ColorToRGB(PdfColor{}); }), "PdfColorSpace_ICC::Init()");
    // Asking for the component count is such a use too, here with a number where the profile
    // belongs.
    EXPECT_EQ(ThrownText([&] { spaces.Make("[/ICCBased 7]").GetComponentCount(); }),
              "PdfColorSpace_ICC::Init()");
}

// With a tint transform of six inputs a colour value still holds only four component bytes:
// the conversion reads those and takes the rest as 0.
TEST(PdfColorSpace, DeviceNColourReadsOnlyTheBytesItHolds) {
    Spaces spaces;
    PdfColorSpace& space = spaces.Make(
        "[/DeviceN [/A /B /C /D /E /F] /DeviceRGB << /FunctionType 2 /Domain [0 1 0 1 0 1 0 1 0 1 "
        "0 1] "
        "/C0 [0 0 0] /C1 [1 1 1] /N 1 >>]");
    ASSERT_EQ(space.GetComponentCount(), 6);
    auto color = std::make_unique<PdfColor>();
    (*color)[0] = 255;
    // The first input is 255 / 255 = 1, and with N 1 that alone takes the result to C1, which is
    // white.
    EXPECT_EQ(space.ColorToRGB(*color), (PdfRGB{255, 255, 255}));
}

// Spaces whose base or alternate names themselves, through a named resource or through
// references, end with an error instead of recursing until the stack runs out.
TEST(PdfColorSpace, SelfReferringSpacesAreRefused) {
    // Each entry leads back to itself by name: CS0 as its Indexed base, CS1 as the Separation
    // alternate, CS2 as the DeviceN alternate, CS3 as the ICC /Alternate.
    Spaces spaces(
        "<< /CS0 [/Indexed /CS0 1 <0001>] /CS1 [/Separation /S /CS1 /Identity] /CS2 [/DeviceN [/A] "
        "/CS2] "
        "/CS3 [/ICCBased << /Alternate /CS3 >>] >>");
    const std::string nested = "colour spaces nested too deeply";
    std::uint8_t index[1] = {1};
    // Named stands inside the lambda, so an error thrown while the space is made counts as well as
    // one thrown by its use. Each check makes a new space, so no state of a failed one carries
    // over. The text is searched for the phrase, not compared whole.
    EXPECT_NE(ThrownText([&] { spaces.Named("/CS0").ToRGB(index); }).find(nested),
              std::string::npos);
    EXPECT_NE(ThrownText([&] { spaces.Named("/CS0").IsRGBCompatible(); }).find(nested),
              std::string::npos);
    EXPECT_NE(ThrownText([&] { spaces.Named("/CS1").ToRGB(index); }).find(nested),
              std::string::npos);
    EXPECT_NE(ThrownText([&] { spaces.Named("/CS2").GetComponentCount(); }).find(nested),
              std::string::npos);
    EXPECT_NE(ThrownText([&] { spaces.Named("/CS3").ToRGB(index); }).find(nested),
              std::string::npos);

    varolis::testing::PdfFixture f = varolis::testing::PagesFixture(1, "");
    // The same loop through indirect references: space 10 names stream 11, whose /Alternate is
    // space 10 again.
    f.Add(10, "[/ICCBased 11 0 R]");
    f.AddStream(11, "/N 3 /Alternate 10 0 R", "profile");
    varolis::testing::OpenedFixture opened(f);
    PdfEngine engine;
    // Unlike the named cases, making the space has to succeed here, and the error has to come from
    // the conversion.
    std::unique_ptr<PdfColorSpace> space = engine.CreatePdfColorSpace(opened.Object(10), false);
    ASSERT_TRUE(space);
    EXPECT_NE(ThrownText([&] { space->ToRGB(index); }).find(nested), std::string::npos);
}

TEST(PdfColorSpace, IccProfileAsStreamOfADocument) {
    varolis::testing::PdfFixture f = varolis::testing::PagesFixture(1, "");
    f.Add(10, "[/ICCBased 11 0 R]");
    // /N refers to the stream itself, so it doesn't resolve to a number and the profile is
    // refused.
    f.AddStream(11, "/N 11 0 R", "profile");
    f.Add(12, "[/ICCBased 13 0 R]");
    // /N may be an indirect reference: object 14 holds 4, and the space then converts as CMYK.
    f.AddStream(13, "/N 14 0 R", "profile");
    f.Add(14, "4");
    varolis::testing::OpenedFixture opened(f);
    PdfEngine engine;
    std::unique_ptr<PdfColorSpace> broken = engine.CreatePdfColorSpace(opened.Object(10), false);
    EXPECT_EQ(ThrownText([&] { broken->GetComponentCount(); }), "PdfColorSpace_ICC::Init()");
    std::unique_ptr<PdfColorSpace> cmyk = engine.CreatePdfColorSpace(opened.Object(12), false);
    EXPECT_EQ(cmyk->GetComponentCount(), 4);
    EXPECT_EQ(cmyk->ColorToRGB(PdfColor{{255, 0, 0, 0, 0}}), (PdfRGB{0, 165, 255}));
}

// The lookup mode is static, shared by every Indexed space and so by the tests in this process. It
// is therefore put back both before and after each test.
class PdfIndexedLookup : public ::testing::Test {
protected:
    void SetUp() override { ResetCache(); }
    void TearDown() override { ResetCache(); }
    static void ResetCache() {
        // Going through mode 1 makes the second call a real change of mode even if 0 was selected
        // already. Tests start in mode 0.
        PdfColorSpace_Indexed::SelectLookupCache(1);
        PdfColorSpace_Indexed::SelectLookupCache(0);
    }
    // The cast is to a reference, so a definition that yields another kind of space throws
    // std::bad_cast instead of going on with a null pointer.
    PdfColorSpace_Indexed& Indexed(const std::string& definition) {
        return dynamic_cast<PdfColorSpace_Indexed&>(spaces_.Make(definition));
    }
    // The palette index comes back in the first byte of the colour; 255 there means that no entry
    // was found.
    static int Nearest(PdfColorSpace& space, int r, int g, int b) {
        return space.RGBToColor(Pack(r, g, b))[0];
    }

    Spaces spaces_;
};

TEST_F(PdfIndexedLookup, NearestEntryWithTiesToTheLowerIndex) {
    // Entry 1 is (20, 0, 0), so (10, 0, 0) is equally far from entries 0 and 1.
    PdfColorSpace_Indexed& space = Indexed("[/Indexed /DeviceRGB 2 <000000 140000 ff0000>]");
    EXPECT_EQ(Nearest(space, 10, 0, 0), 0);
    EXPECT_EQ(Nearest(space, 250, 0, 0), 2);
    // Same top five bits per channel as (10, 0, 0): the cell's answer, though 20 is nearer.
    EXPECT_EQ(Nearest(space, 15, 0, 0), 0);
}

// Both palettes have three entries and differ just in their order. An answer remembered for one
// must not be given for the other, so the same red has to give 2, then 0, then 2 again.
TEST_F(PdfIndexedLookup, AnotherTableOfTheSameSizeIsSearchedAfresh) {
    PdfColorSpace_Indexed& first = Indexed("[/Indexed /DeviceRGB 2 <000000 140000 ff0000>]");
    PdfColorSpace_Indexed& second = Indexed("[/Indexed /DeviceRGB 2 <ff0000 140000 000000>]");
    EXPECT_EQ(Nearest(first, 250, 0, 0), 2);
    EXPECT_EQ(Nearest(second, 250, 0, 0), 0);
    EXPECT_EQ(Nearest(first, 250, 0, 0), 2);
}

TEST_F(PdfIndexedLookup, GreyOnlyModeSkipsColouredEntries) {
    PdfColorSpace_Indexed& colours = Indexed("[/Indexed /DeviceRGB 1 <ff0000 00ff00>]");
    // Mid grey is equally far from pure red and pure green, and the tie goes to index 0.
    EXPECT_EQ(Nearest(colours, 128, 128, 128), 0);
    // The call returns the mode that was selected before it, here the 0 set by SetUp.
    EXPECT_EQ(PdfColorSpace_Indexed::SelectLookupCache(1), 0);
    // In mode 1 a grey is matched with grey entries alone. This palette has none, so the answer
    // changes from 0 to 255, while the reddish colour on the next line still finds the red entry.
    EXPECT_EQ(Nearest(colours, 128, 128, 128), 255);
    EXPECT_EQ(Nearest(colours, 200, 10, 10), 0);
    PdfColorSpace_Indexed& withGrey = Indexed("[/Indexed /DeviceRGB 1 <ff0000 808080>]");
    EXPECT_EQ(Nearest(withGrey, 250, 250, 250), 1);
    EXPECT_EQ(PdfColorSpace_Indexed::SelectLookupCache(0), 1);
}

TEST_F(PdfIndexedLookup, SetTableCopiesAReadyPalette) {
    PdfColorSpace_Indexed& source = Indexed("[/Indexed /DeviceRGB 2 <000000 140000 ff0000>]");
    PdfColorSpace_Indexed& target = Indexed("[/Indexed /DeviceGray 0 <00>]");
    // The target starts with a single grey entry and takes over all three colours. Its index 2
    // then gives red although its own base is DeviceGray, so the palette holds finished RGB
    // values.
    target.SetTable(*source.GetTable());
    const std::uint8_t index[1] = {2};
    EXPECT_EQ(target.ToRGB(index), (PdfRGB{255, 0, 0}));
    EXPECT_EQ(target.GetTable()->GetCount(), 3);
    // The copy has a serial of its own, so the two tables stay distinguishable although their
    // colours are equal.
    EXPECT_NE(target.GetTable()->GetSerial(), source.GetTable()->GetSerial());
    EXPECT_EQ(Nearest(target, 250, 0, 0), 2);
}

TEST_F(PdfIndexedLookup, NoPaletteAnswersNoEntry) {
    // A hival of -1 leaves no palette to search, and the result is the same 255 as for a grey
    // without a match.
    EXPECT_EQ(Nearest(Indexed("[/Indexed /DeviceRGB -1 <000000>]"), 1, 2, 3), 255);
}

}  // namespace
