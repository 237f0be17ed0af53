/*
 * Checks which font file DTypeMgr substitutes for a PDF font and how loaded fonts are shared,
 * counted and removed. The tests work on the shared instance, so substitutes chosen in one test
 * stay in force for the next. Tests that install their own files therefore end by calling
 * ChooseSubstitutes with empty lists, and the loading tests use different keys so that their
 * counts don't mix. Where a test needs an installed face, it skips if the regular sans slot has no
 * path.
 */
#include "pdf/devices/DTypeMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/core/V5R_Exception.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

namespace dt = platform::dtype;
using varolis::testing::ScratchDir;
using varolis::testing::ThrownText;
using Request = DTypeMgr::FontRequest;

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The request carries no font program, so GetFont has to find a substitute from the flags.
Request Substitute(const std::string& key, std::uint32_t flags) {
    Request request;
    request.key = key;
    request.flags = flags;
    return request;
}

// Flags choose the family and style; fonts without a descriptor (the standard fonts) or with
// too few flags name their style.
TEST(DTypeMgr, TrueTypeFallbackUsesTheInstalledFacesOfTheWindowsFiles) {
    DTypeMgr* manager = DTypeMgr::Instance();
    // Empty lists bring back the installed faces, whatever a test before this one chose.
    manager->ChooseSubstitutes({}, {});
    if (manager->GetSubstitute(DTypeMgr::kSansRegular).path.empty())
        GTEST_SKIP() << "fontconfig finds no sans face";
    struct Case {
        std::uint32_t flags;
        const char* name;
        const char* file;
    };
    constexpr std::uint32_t kBold = DTypeMgr::kForceBold;
    constexpr std::uint32_t kItalic = DTypeMgr::kItalic;
    constexpr std::uint32_t kSerif = DTypeMgr::kSerif;
    constexpr std::uint32_t kMono = DTypeMgr::kFixedPitch;
    // The rows show which hint wins. Fixed pitch beats serif, and script gives the regular sans
    // face even when the flags say bold or the name says italic. Otherwise the name can add what
    // the flags lack: "Courier" alone selects the mono family, and "Times-Italic" with just the
    // serif flag becomes italic. A subset prefix such as "ABCDEF+" doesn't get in the way.
    const Case cases[] = {
        {0, "", "LiberationSans-Regular.ttf"},
        {kBold, "", "LiberationSans-Bold.ttf"},
        {DTypeMgr::kScript, "", "LiberationSans-Regular.ttf"},
        {DTypeMgr::kScript | kBold, "", "LiberationSans-Regular.ttf"},
        {kSerif, "", "LiberationSerif-Regular.ttf"},
        {kSerif | kBold, "", "LiberationSerif-Bold.ttf"},
        {kItalic, "", "LiberationSans-Italic.ttf"},
        {kItalic | kBold, "", "LiberationSans-BoldItalic.ttf"},
        {kSerif | kItalic, "", "LiberationSerif-Italic.ttf"},
        {kSerif | kItalic | kBold, "", "LiberationSerif-BoldItalic.ttf"},
        {kMono | kSerif, "", "LiberationMono-Regular.ttf"},
        {kMono | kBold, "", "LiberationMono-Bold.ttf"},
        {kMono | kItalic, "", "LiberationMono-Italic.ttf"},
        {kMono | kItalic | kBold, "", "LiberationMono-BoldItalic.ttf"},
        {0, "Helvetica-Bold", "LiberationSans-Bold.ttf"},
        {0, "Helvetica-Oblique", "LiberationSans-Italic.ttf"},
        {0, "ABCDEF+Arial,BoldItalic", "LiberationSans-BoldItalic.ttf"},
        {kSerif, "Times-Italic", "LiberationSerif-Italic.ttf"},
        {kSerif, "TimesNewRomanPS-BoldMT", "LiberationSerif-Bold.ttf"},
        {0, "Courier", "LiberationMono-Regular.ttf"},
        {0, "Courier-BoldOblique", "LiberationMono-BoldItalic.ttf"},
        {0, "DejaVuSansMono", "LiberationMono-Regular.ttf"},
        {DTypeMgr::kScript, "Zapfino-Italic", "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.name);
        const DTypeMgr::Substitute chosen = manager->GetSubstituteFor(c.flags, c.name);
        // Just the file name is compared, as the font directory differs between systems.
        EXPECT_EQ(FileName(chosen.path), c.file);
        EXPECT_EQ(chosen.format, dt::kFormatTrueType);
    }
}

TEST(DTypeMgr, MultipleMasterFilesFillTheirFamiliesAndTheEmptySlots) {
    ScratchDir scratch;
    // One letter is no valid font, so the choice can't depend on parsing the file; being there is
    // enough.
    const std::string zx = scratch.Write("Zx______.pfb", "x").string();
    const std::string zy = scratch.Write("Zy______.pfb", "y").string();
    DTypeMgr* manager = DTypeMgr::Instance();
    // The first path is never created. The manager has to pass over it and take the next candidate
    // in the same list.
    manager->ChooseSubstitutes({(scratch / "missing.pfb").string(), zx}, {zy});
    // Indexed by slot number, so a change in the order of the Slot values has to be followed here.
    // The file of the second list fills slots 1, 4, 8 and 9, and that of the first list the other
    // ten.
    const std::string expected[DTypeMgr::kSlotCount] = {zx, zy, zx, zx, zy, zx, zx,
                                                         zx, zy, zy, zx, zx, zx, zx};
    for (int slot = 0; slot < DTypeMgr::kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(manager->GetSubstitute(static_cast<DTypeMgr::Slot>(slot)).path, expected[slot]);
        EXPECT_EQ(manager->GetSubstitute(static_cast<DTypeMgr::Slot>(slot)).format,
                  dt::kFormatType1);
    }
    // The scratch files belong to this test, so the shared instance must not keep their paths.
    manager->ChooseSubstitutes({}, {});
}

TEST(DTypeMgr, MultipleMasterDesignValuesComeFromAvgWidthAndBoldness) {
    struct Case {
        double avgWidth;
        bool bold;
        std::array<std::int32_t, 4> design;
    };
    // The first pair follows the width and fits a split of 512: 333 * 256 / 500 is 170.496, which
    // leaves 341.504, and cutting both gives 170 and 341. A width of 0 still yields a usable pair,
    // 384 and 128. The second pair follows the weight, and bold swaps its two values.
    const Case cases[] = {
        {500, false, {256, 256, 384, 128}},
        {333, false, {341, 170, 384, 128}},
        {0, false, {384, 128, 384, 128}},
        {0, true, {384, 128, 128, 384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avgWidth);
        EXPECT_EQ(DTypeMgr::MultipleMasterDesign(c.avgWidth, c.bold), c.design);
    }
}

TEST(DTypeMgr, LoadsAreSharedByKeyAndTheLastReleaseRemovesTheFont) {
    DTypeMgr user;
    DTypeMgr* manager = DTypeMgr::Instance();
    if (manager->GetSubstitute(DTypeMgr::kSansRegular).path.empty())
        GTEST_SKIP() << "fontconfig finds no sans face";
    const Request request = Substitute("1:2:share", 0);
    const dt::DtId first = manager->GetFont(request);
    ASSERT_GE(first, 0);
    // The same key gives the same id, but each GetFont adds a reference and needs its own
    // ReleaseFont.
    EXPECT_EQ(manager->GetFont(request), first);
    EXPECT_EQ(manager->GetReferenceCount(request.key), 2);
    manager->ReleaseFont(request.key);
    EXPECT_EQ(manager->GetReferenceCount(request.key), 1);
    // The engine itself is asked whether the font exists: 0 while it is loaded, -1 once it is
    // gone. The first release must leave it usable for the remaining holder.
    EXPECT_EQ(dt::f_inf_fnt_dim(manager->GetEngine(), first), 0);
    manager->ReleaseFont(request.key);
    // A count of -1 means that the key is unknown. It differs from 0, which stands for a loaded
    // font that nobody holds.
    EXPECT_EQ(manager->GetReferenceCount(request.key), -1);
    EXPECT_EQ(dt::f_inf_fnt_dim(manager->GetEngine(), first), -1);
    // One release too many, for a key already gone, has to return without throwing.
    manager->ReleaseFont(request.key);
}

TEST(DTypeMgr, MatrixOfAnUncachedKeyLoadsTheFontWithoutAReference) {
    DTypeMgr* manager = DTypeMgr::Instance();
    if (manager->GetSubstitute(DTypeMgr::kSansRegular).path.empty())
        GTEST_SKIP() << "fontconfig finds no sans face";
    const Request request = Substitute("1:3:matrix", DTypeMgr::kSerif);
    // The matrix maps 1000 font units to 1, so a width of 500 becomes 0.5.
    EXPECT_EQ(manager->GetFontMatrix(request), (DTypeMgr::FontMatrix{0.001, 0, 0, 0.001}));
    // Asking for the matrix loads the font but takes no reference. The next GetFont raises the
    // count to 1, and a single release then removes the font.
    EXPECT_EQ(manager->GetReferenceCount(request.key), 0);
    manager->GetFont(request);
    EXPECT_EQ(manager->GetReferenceCount(request.key), 1);
    manager->ReleaseFont(request.key);
    EXPECT_EQ(manager->GetReferenceCount(request.key), -1);
}

TEST(DTypeMgr, EmbeddedProgramsLoadFromMemoryAndDamagedOnesThrow) {
    DTypeMgr* manager = DTypeMgr::Instance();
    const std::string path = manager->GetSubstitute(DTypeMgr::kSansRegular).path;
    if (path.empty()) GTEST_SKIP() << "fontconfig finds no sans face";
    const std::vector<std::uint8_t> program = ReadFile(path);
    Request request;
    request.key = "1:4:embedded";
    request.program = Request::Program::kTrueType;
    request.bytes = program;
    const dt::DtId id = manager->GetFont(request);
    ASSERT_GE(id, 0);
    EXPECT_EQ(manager->GetReferenceCount(request.key), 1);
    manager->ReleaseFont(request.key);

    const std::vector<std::uint8_t> garbage(100, 7);
    request.key = "1:5:garbage";
    request.bytes = garbage;
    // The text names the loading path that failed: GetFontEmb for an embedded program, GetFontSub
    // for a substitute.
    EXPECT_EQ(ThrownText([&] { manager->GetFont(request); }), "DTypeMgr::Instance()->GetFontEmb()");
    // A failed load leaves no entry behind, so the same key can be used again below.
    EXPECT_EQ(manager->GetReferenceCount(request.key), -1);
    // A Type 3 font or an unusable program takes the substitute instead.
    request.type3 = true;
    EXPECT_GE(manager->GetFont(request), 0);
    manager->ReleaseFont(request.key);
}

TEST(DTypeMgr, MissingSubstituteThrows) {
    DTypeMgr* manager = DTypeMgr::Instance();
    ScratchDir scratch;
    const std::string missing = (scratch / "gone.ttf").string();
    manager->ChooseSubstitutes({}, {});
    // This has to come after ChooseSubstitutes, which would fill the slot again. Flags of 0 and no
    // name lead to the regular sans face, so the request meets the missing file.
    manager->SetSansFont(dt::kFormatTrueType, missing);
    EXPECT_EQ(ThrownText([&] { manager->GetFont(Substitute("1:6:missing", 0)); }),
              "DTypeMgr::Instance()->GetFontSub()");
    manager->ChooseSubstitutes({}, {});
}

}  // namespace
