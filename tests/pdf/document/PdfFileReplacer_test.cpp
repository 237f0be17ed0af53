// The replacer of saved PDF files: temporaries of earlier saves that were killed are removed
// on the next save of the same file, never one that a live save holds.
#include "pdf/document/PdfFileReplacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

void MakeOld(const fs::path& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

TEST(PdfFileReplacer, ASaveRemovesTheTemporariesOfKilledSaves) {
    ScratchDir dir;
    dir.Write("book.pdf", "old");
    dir.Write(".book.pdf.Ab12Cd.tmp", "left by a killed save");
    MakeOld(dir / ".book.pdf.Ab12Cd.tmp");
    // Not ours: another file's temporary, and names of another shape.
    for (const char* name : {".other.pdf.Ab12Cd.tmp", ".book.pdf.toolong1.tmp", "book.pdf.tmp"}) {
        dir.Write(name, "keep");
        MakeOld(dir / name);
    }
    PdfFileReplacer live((dir / "book.pdf").string(), "live save");
    MakeOld(live.TemporaryPath());
    {
        PdfFileReplacer save((dir / "book.pdf").string(), "save");
        save.Out() << "new";
        save.Commit();
    }
    EXPECT_EQ(ScratchDir::Read(dir / "book.pdf"), "new");
    EXPECT_FALSE(fs::exists(dir / ".book.pdf.Ab12Cd.tmp"));
    EXPECT_TRUE(fs::exists(live.TemporaryPath())) << "a save in progress keeps its file";
    for (const char* name : {".other.pdf.Ab12Cd.tmp", ".book.pdf.toolong1.tmp", "book.pdf.tmp"}) {
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
}

}  // namespace
