#include "support/core/FileFault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/testing/ScratchDir.h"

namespace {

using Kind = v5r::FileFault::Kind;

TEST(FileFault, TellsTheWholePathThenWhatIsWrongOnALineOfItsOwn) {
    const v5r::FileFault fault("https://books.example.com/yel26/yellow/yellow.pdf", Kind::kChanged);
    EXPECT_STREQ(fault.what(),
                 "Unable to access data at:\n\n"
                 "https://books.example.com/yel26/yellow/yellow.pdf\n\n"
                 "The file was changed while it was open.");
    EXPECT_EQ(fault.GetKind(), Kind::kChanged);
    EXPECT_THROW(throw fault, V5R_EXCEPTION);
}

TEST(FileFault, AFileNotOpenedIsMissingOnlyWhenNothingIsThere) {
    varolis::testing::ScratchDir dir;
    const std::filesystem::path there = dir.path() / "names.map";
    std::ofstream(there) << "x";
    EXPECT_EQ(v5r::FileFault::NotOpened((dir.path() / "gone.map").string()).GetKind(),
              Kind::kMissing);
    EXPECT_EQ(v5r::FileFault::NotOpened(there.string()).GetKind(), Kind::kUnreadable);
    EXPECT_EQ(v5r::FileFault::NotOpened("http://127.0.0.1:1/gone.map").GetKind(),
              Kind::kUnreadable);
}

}  // namespace
