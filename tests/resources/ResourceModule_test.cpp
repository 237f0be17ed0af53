#include "resources/ResourceModule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "book/BookFactory.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;
namespace fs = std::filesystem;

// Runs with the scratch folder as the current folder, where the support log is written.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : old_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST(ResourceModule, TheBuiltInCopyHoldsTheProgramsTexts) {
    const Kv::ResourceModule module;
    EXPECT_EQ(module.GetString(1000), "5.0.14");
    EXPECT_EQ(module.GetString(57344), "Varolis");
    EXPECT_EQ(module.GetString(261), "The application encountered the following error:\n\n");
    EXPECT_EQ(module.GetString(200),
              "The name cannot contain the following characters:\n \\ / : * ? \"\" < > |");
    EXPECT_FALSE(module.GetString(999999));
    EXPECT_TRUE(module.GetBitmap(159)->starts_with("\x89PNG"));
    EXPECT_NE(module.GetDialog(392)->find("IDD_392"), std::string::npos);
    EXPECT_FALSE(module.GetDialog(1));
}

// The switches and lists whose texts the program's own table gives: no logo link, the Tear Pages
// tab kept ("NO" is not "OFF"), the provinces in the table's order; the sample publisher's
// module gives the logo its publisher's page.
TEST(ResourceModule, TheSwitchesReadAsTheProgramsTableAndTheSamplesModuleGiveThem) {
    const Kv::ResourceModule own;
    EXPECT_EQ(own.GetString(143), "NONE");
    EXPECT_EQ(own.GetString(271), "NO");
    EXPECT_EQ(own.GetString(204), "AB,BC,MB,NB,NL,NT,NS,NU,ON,PE,QC,SK,YT");
    ScratchDir dir;
    InFolder inside(dir.path());
    const Kv::ResourceModule sample(varolis::testing::SourceDir() / "tools" / "sample" / "program" / "extres");
    EXPECT_EQ(sample.GetString(143), "https://www.harbourcity.example/directories/");
}

TEST(ResourceModule, AnOverrideFolderReplacesEntriesAndDamagedOnesFallBackWithALogLine) {
    ScratchDir dir;
    InFolder here(dir.path());
    dir.Write("extres/strings.txt",
              "1000\t6.1.2\n"
              "178\tRGB(1,2,3)\r\n"
              "no number here\n"
              "362\tbad escape \\q\n"
              "363\t\xff\xfe not text\n");
    dir.Write("extres/bitmaps/159.png", "GIF89a not a png");
    dir.Write("extres/dialogs/IDD_392.xrc", "<resource>override</resource>");
    const Kv::ResourceModule module(dir / "extres");
    EXPECT_TRUE(module.HasOverrides());
    EXPECT_EQ(module.GetString(1000), "6.1.2");
    EXPECT_EQ(module.GetString(178), "RGB(1,2,3)");
    EXPECT_EQ(module.GetString(362), "OK");
    EXPECT_EQ(module.GetString(363), "Continue Anyway");
    EXPECT_EQ(module.GetString(57344), "Varolis");
    EXPECT_TRUE(module.GetBitmap(159)->starts_with("\x89PNG"));
    EXPECT_EQ(module.GetDialog(392), "<resource>override</resource>");
    EXPECT_NE(module.GetDialog(392, true)->find("IDD_392"), std::string::npos);

    const std::string log = ScratchDir::Read(dir / "v5rlog.txt");
    EXPECT_NE(log.find("strings.txt line 3 is damaged"), std::string::npos) << log;
    EXPECT_NE(log.find("strings.txt line 4 is damaged"), std::string::npos) << log;
    EXPECT_NE(log.find("strings.txt line 5 is damaged"), std::string::npos) << log;
    EXPECT_NE(log.find("159.png is damaged"), std::string::npos) << log;
}

TEST(ResourceModule, AMissingOverrideFolderLeavesTheBuiltInCopy) {
    ScratchDir dir;
    const Kv::ResourceModule module(dir / "extres");
    EXPECT_FALSE(module.HasOverrides());
    EXPECT_EQ(module.GetString(1000), "5.0.14");
}

TEST(SkinMgrForWindows, ReadsItsSkinFromTheStringTable) {
    const Kv::ResourceModule module;
    Kv::Factory_for_Windows factory([&](int id) { return module.GetString(id); });
    const auto skin = factory.CreateSkinMgr();
    EXPECT_EQ(skin->GetDefaultColor(), (std::array<std::uint8_t, 3>{100, 145, 204}));
    EXPECT_EQ(skin->GetImageFitMode(), "SHRINK");
    EXPECT_EQ(skin->GetCountryCode(), "us");
}

TEST(SkinMgrForWindows, AMissingOrMalformedColourIsBlackAndMissingTextsAreEmpty) {
    Kv::SkinMgr_for_Windows missing([](int) { return std::optional<std::string>(); });
    EXPECT_EQ(missing.GetDefaultColor(), (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(missing.GetImageFitMode(), "");
    EXPECT_EQ(missing.GetCountryCode(), "");
    Kv::SkinMgr_for_Windows partial([](int) { return std::optional<std::string>("RGB(7,x"); });
    EXPECT_EQ(partial.GetDefaultColor(), (std::array<std::uint8_t, 3>{7, 0, 0}));
    EXPECT_EQ(Kv::SkinMgr_for_Windows::ParseColor("RGB(257,1,2)"),
              (std::array<std::uint8_t, 3>{1, 1, 2}));
}

}  // namespace
