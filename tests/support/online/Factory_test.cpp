/*
 * Checks the factory and what it creates: the current-instance pointer, a fresh cache manager's
 * settings, temporary files and the machine's hash, Escape key and screen size. The instance
 * pointer and a temporary file on disk last as long as the objects behind them. Escape and screen
 * state are set through static functions and read through an object, so they are shared, and the
 * tests put them back to rest before they end.
 */
#include "support/online/Factory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/core/Ascii.h"

namespace {

namespace fs = std::filesystem;

TEST(Factory, TheNewestFactoryIsTheInstanceUntilItGoes) {
    EXPECT_EQ(v5r::Factory::Instance(), nullptr);
    {
        v5r::Factory_for_Windows factory;
        EXPECT_EQ(v5r::Factory::Instance(), &factory);
        auto cache = factory.CreateCacheMgr();
        EXPECT_EQ(cache->Mode(), 0);
        EXPECT_EQ(cache->SizeLimit(), 0u);
        EXPECT_FALSE(cache->DirectoryExists());
    }
    EXPECT_EQ(v5r::Factory::Instance(), nullptr);
}

TEST(TempFile, NameIsStableAndTheFileGoesWithTheObject) {
    v5r::Factory_for_Windows factory;
    fs::path first;
    {
        auto a = factory.CreateTempFile("pg", ".pdf");
        auto b = factory.CreateTempFile("pg", ".pdf");
        first = a->GetName();
        EXPECT_EQ(a->GetName(), first.string());
        // Equal arguments still give separate files; they share one folder, whose mode is checked
        // below.
        EXPECT_NE(b->GetName(), a->GetName());
        EXPECT_EQ(fs::path(b->GetName()).parent_path(), first.parent_path());
        EXPECT_TRUE(first.filename().string().starts_with("pg"));
        EXPECT_EQ(first.extension(), ".pdf");
        EXPECT_TRUE(fs::exists(first));
        struct stat status {};
        ASSERT_EQ(stat(first.parent_path().c_str(), &status), 0);
        // The folder is open to its owner alone, so other users cannot list or read the temporary
        // files in it.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_FALSE(factory.CreateTempFile()->GetName().empty());
    }
    EXPECT_FALSE(fs::exists(first));
}

TEST(MachineInfo, HashIsTheDigestOfTheFirstSixHexDigits) {
    platform::shell::HardwareAddress address{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // The address comes from a function handed to the constructor, so the test can fix it and
    // expect one exact hash, whatever machine it runs on.
    v5r::MachineInfo_for_Windows info([&] { return std::optional(address); });
    EXPECT_EQ(info.GetMachineHash(), "5B0859E0152D5C79C9C464B47889EC14");
    v5r::MachineInfo_for_Windows unreadable(
        [] { return std::optional<platform::shell::HardwareAddress>(); });
    // Without a hardware address the hash is 32 zeros, so callers still get a string of the usual
    // length.
    EXPECT_EQ(unreadable.GetMachineHash(), std::string(32, '0'));
}

TEST(MachineInfo, TheMachinesOwnHashIsStableUpperCaseHex) {
    v5r::Factory_for_Windows factory;
    auto info = factory.CreateMachineInfo();
    std::string hash = info->GetMachineHash();
    ASSERT_EQ(hash.size(), 32u);
    for (char c : hash) EXPECT_TRUE(v5r::IsAsciiDigit(c) || (c >= 'A' && c <= 'F')) << hash;
    // A second object must reach the same hash, so the value cannot depend on anything made up per
    // object.
    EXPECT_EQ(factory.CreateMachineInfo()->GetMachineHash(), hash);
    EXPECT_FALSE(info->UseEncoding2());
    EXPECT_TRUE(info->UseEncoding1());
}

TEST(MachineInfo, EscapeIsSeenWhileHeldAndOnceAfterAPress) {
    v5r::MachineInfo_for_Windows info;
    EXPECT_FALSE(info.IsEscapePressed());
    v5r::MachineInfo_for_Windows::SetEscapeDown(true);
    EXPECT_TRUE(info.IsEscapePressed());
    // Asking does not use up a key that is still held: a second query gives the same answer.
    EXPECT_TRUE(info.IsEscapePressed());
    v5r::MachineInfo_for_Windows::SetEscapeDown(false);
    // The press was already seen while the key was down, so nothing is left to report after the
    // release.
    EXPECT_FALSE(info.IsEscapePressed());
    v5r::MachineInfo_for_Windows::SetEscapeDown(true);
    // Down and up with no query between: the press is remembered, reported to the first query and
    // then forgotten, so a short tap between two polls is not lost.
    v5r::MachineInfo_for_Windows::SetEscapeDown(false);
    EXPECT_TRUE(info.IsEscapePressed());
    EXPECT_FALSE(info.IsEscapePressed());
}

TEST(MachineInfo, ScreenSizeComesFromTheUserInterface) {
    v5r::MachineInfo_for_Windows info;
    v5r::MachineInfo_for_Windows::SetScreenSize(1920, 1080);
    EXPECT_EQ(info.GetScreenSize().width, 1920);
    EXPECT_EQ(info.GetScreenSize().height, 1080);
    v5r::MachineInfo_for_Windows::SetScreenSize(0, 0);
    // A size of zero does not come back as the screen size; a positive fallback does, so callers
    // can divide by it.
    EXPECT_GT(info.GetScreenSize().width, 0);
}

}  // namespace
