#include "support/core/FileFault.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

// A catalogue kept behind a password is named without it, in the text and in the fault.
TEST(FileFault, AnAddressIsNamedWithoutItsUserNameAndPassword) {
    const v5r::FileFault fault("https://reader:s3cret@books.example.com/yel26/yel26.kvb",
                               Kind::kDamaged);
    EXPECT_STREQ(fault.what(),
                 "Unable to access data at:\n\n"
                 "https://books.example.com/yel26/yel26.kvb\n\n"
                 "The file is damaged.");
    EXPECT_EQ(fault.GetPath(), "https://books.example.com/yel26/yel26.kvb");
    EXPECT_EQ(v5r::FileFault::Text("http://reader:s3cret@127.0.0.1:8080/books/_bksinst.kva",
                                   Kind::kUnreadable)
                  .find("s3cret"),
              std::string::npos);
}

// Every form the program takes for an address is told as an address: the way the program asks
// for it, without what libcurl reads as its user name and password, and as a file that cannot
// be read (not opened) or is damaged (not read), never as a missing local file.
TEST(FileFault, EveryFormOfAnAddressIsToldAsTheProgramAsksForIt) {
    const char* const shown = "http://127.0.0.1:8080/books/nothere.kva";
    for (const char* address : {"http://user:secret@127.0.0.1:8080/books/nothere.kva",
                                "http:/user:secret@127.0.0.1:8080/books/nothere.kva",
                                "HTTP:///user:secret@127.0.0.1:8080/books/nothere.kva",
                                "http:\\\\user:secret@127.0.0.1:8080\\books\\nothere.kva",
                                "http:\\user:it's@127.0.0.1:8080\\books/nothere.kva"}) {
        SCOPED_TRACE(address);
        const v5r::FileFault opened = v5r::FileFault::NotOpened(address);
        EXPECT_EQ(opened.GetKind(), Kind::kUnreadable);
        EXPECT_EQ(opened.GetPath(), shown);
        EXPECT_EQ(std::string(opened.what()), "Unable to access data at:\n\n" + std::string(shown) +
                                                  "\n\nThe file cannot be read.");
        EXPECT_EQ(v5r::FileFault::NotRead(address).GetKind(), Kind::kDamaged);
    }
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

// A file that did not read is damaged only when it is a file that opens: a folder in its
// place, or a file the user may not read, cannot be read.
TEST(FileFault, AFileNotReadIsDamagedOnlyWhenItOpens) {
    varolis::testing::ScratchDir dir;
    const std::filesystem::path there = dir.path() / "names.map";
    std::ofstream(there) << "x";
    const std::filesystem::path folder = dir.path() / "folder.map";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(v5r::FileFault::NotRead((dir.path() / "gone.map").string()).GetKind(),
              Kind::kMissing);
    EXPECT_EQ(v5r::FileFault::NotRead(there.string()).GetKind(), Kind::kDamaged);
    EXPECT_EQ(v5r::FileFault::NotRead(folder.string()).GetKind(), Kind::kUnreadable);
    EXPECT_EQ(v5r::FileFault::NotRead("http://127.0.0.1:1/names.map").GetKind(), Kind::kDamaged);
    // Taking the right to read away binds every user but the superuser.
    if (::geteuid() == 0) return;
    std::filesystem::permissions(there, std::filesystem::perms::none);
    EXPECT_EQ(v5r::FileFault::NotRead(there.string()).GetKind(), Kind::kUnreadable);
}

}  // namespace
