// Private book fonts: system faces are only recorded, private faces are copied into "4kv" files
// of the private temporary folder and added to the application fonts once, removed and
// re-added on deactivation and activation, and deleted at cleanup.
#include "book/FontInstaller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/gdi/ApplicationFonts.h"
#include "platform/shell/TempFiles.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::size_t CountOf(const std::string& file) {
    const auto files = gdi::ApplicationFonts::Files();
    return static_cast<std::size_t>(std::count(files.begin(), files.end(), file));
}

std::size_t FilesWithPrefix(const std::filesystem::path& folder) {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind("4kv", 0) == 0) ++count;
    }
    return count;
}

class FontInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFontFile)) GTEST_SKIP() << "no DejaVu Sans font file";
        Kv::FontInstaller::Cleanup();
    }
    void TearDown() override { Kv::FontInstaller::Cleanup(); }
};

TEST_F(FontInstallerTest, SystemFaceIsOnlyRecorded) {
    EXPECT_EQ(Kv::FontInstaller::Register("DejaVu Sans", "/nonexistent/font.ttf"), 1);
    EXPECT_EQ(Kv::FontInstaller::CountEntries(), 1U);
    EXPECT_TRUE(Kv::FontInstaller::IsAdded("DejaVu Sans"));
    EXPECT_TRUE(Kv::FontInstaller::CopyOf("DejaVu Sans").empty());
    EXPECT_TRUE(gdi::ApplicationFonts::Files().empty());
    EXPECT_FALSE(Kv::FontInstaller::IsInstalled());
}

TEST_F(FontInstallerTest, PrivateFaceIsCopiedAndAddedOnceAndRegisteredOnce) {
    ScratchDir dir;
    std::filesystem::copy_file(kFontFile, dir / "book.ttf");
    const std::string face = "Varolis Book Face";
    ASSERT_EQ(Kv::FontInstaller::Register(face, (dir / "book.ttf").string()), 1);
    const std::string copy = Kv::FontInstaller::CopyOf(face);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(std::filesystem::path(copy).filename().string().rfind("4kv", 0), 0U) << copy;
    EXPECT_EQ(std::filesystem::path(copy).parent_path(), platform::shell::ProcessTempFolder());
    EXPECT_EQ(std::filesystem::status(platform::shell::ProcessTempFolder()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(CountOf(copy), 1U);
    EXPECT_TRUE(Kv::FontInstaller::IsInstalled());

    EXPECT_EQ(Kv::FontInstaller::Register(face, (dir / "book.ttf").string()), 1);
    EXPECT_EQ(Kv::FontInstaller::CountEntries(), 1U);
    EXPECT_EQ(CountOf(copy), 1U);
}

TEST_F(FontInstallerTest, DeactivationRemovesAndActivationAddsEachFontOnce) {
    ScratchDir dir;
    std::filesystem::copy_file(kFontFile, dir / "a.ttf");
    std::filesystem::copy_file(kFontFile, dir / "b.ttf");
    ASSERT_EQ(Kv::FontInstaller::Register("Varolis Face A", (dir / "a.ttf").string()), 1);
    ASSERT_EQ(Kv::FontInstaller::Register("Varolis Face B", (dir / "b.ttf").string()), 1);
    ASSERT_EQ(Kv::FontInstaller::Register("DejaVu Sans", ""), 1);
    const std::string a = Kv::FontInstaller::CopyOf("Varolis Face A");
    const std::string b = Kv::FontInstaller::CopyOf("Varolis Face B");
    for (int round = 0; round < 2; ++round) {
        Kv::FontInstaller::UninstallAll();
        EXPECT_FALSE(Kv::FontInstaller::IsInstalled());
        EXPECT_EQ(CountOf(a), 0U);
        EXPECT_EQ(CountOf(b), 0U);
        EXPECT_FALSE(Kv::FontInstaller::IsAdded("Varolis Face A"));
        EXPECT_TRUE(Kv::FontInstaller::IsAdded("DejaVu Sans"));
        Kv::FontInstaller::InstallAll();
        Kv::FontInstaller::InstallAll();
        EXPECT_TRUE(Kv::FontInstaller::IsInstalled());
        EXPECT_EQ(CountOf(a), 1U);
        EXPECT_EQ(CountOf(b), 1U);
    }
}

TEST_F(FontInstallerTest, CleanupLeavesNoCopies) {
    ScratchDir dir;
    std::filesystem::copy_file(kFontFile, dir / "a.ttf");
    ASSERT_EQ(Kv::FontInstaller::Register("Varolis Face A", (dir / "a.ttf").string()), 1);
    const std::filesystem::path folder = platform::shell::ProcessTempFolder();
    EXPECT_EQ(FilesWithPrefix(folder), 1U);
    Kv::FontInstaller::Cleanup();
    EXPECT_EQ(FilesWithPrefix(folder), 0U);
    EXPECT_EQ(Kv::FontInstaller::CountEntries(), 0U);
    EXPECT_FALSE(Kv::FontInstaller::IsInstalled());
    EXPECT_TRUE(gdi::ApplicationFonts::Files().empty());
}

TEST_F(FontInstallerTest, UnreadableFontFileLeavesNoEntryAndNoFile) {
    ScratchDir dir;
    dir.Write("not-a-font.ttf", "plain text");
    EXPECT_EQ(Kv::FontInstaller::Register("Varolis Missing", (dir / "absent.ttf").string()), 0);
    EXPECT_EQ(Kv::FontInstaller::Register("Varolis Broken", (dir / "not-a-font.ttf").string()), 0);
    EXPECT_EQ(Kv::FontInstaller::CountEntries(), 0U);
    EXPECT_EQ(FilesWithPrefix(platform::shell::ProcessTempFolder()), 0U);
}

// A font file larger than any font (here a real font followed by zeros, which would still read
// as a font) is neither copied nor used.
TEST_F(FontInstallerTest, AFontFileLargerThanAnyFontIsNotCopied) {
    ScratchDir dir;
    std::filesystem::copy_file(kFontFile, dir / "large.ttf");
    std::filesystem::resize_file(dir / "large.ttf", Kv::FontInstaller::kMaxFileBytes + 1);
    EXPECT_EQ(Kv::FontInstaller::Register("Varolis Large", (dir / "large.ttf").string()), 0);
    EXPECT_EQ(Kv::FontInstaller::CountEntries(), 0U);
    EXPECT_EQ(FilesWithPrefix(platform::shell::ProcessTempFolder()), 0U);
}

}  // namespace
