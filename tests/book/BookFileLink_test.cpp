// Files named by page links: only plain documents (not programs, not other kinds) inside the
// book folder open, and only after the user agreed. A document is one by its name and by its
// content: real documents made by public tools open, a program or a script under a document's
// name, or a name the desktop would type by its content (a final dot or blank), does not.
#include "book/BookFileLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Kv::BookFileLink;
using Verdict = Kv::BookFileLink::Verdict;

class BookFileLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(book / "maps");
        Write(book / "maps" / "plan.txt");
        Write(scratch.path() / "secret.txt");
        Write(book / "tool.sh");
        Write(book / "run.desktop");
        for (const char* name : {"setup.msi", "app.jnlp", "app.flatpakref", "tool.deb",
                                 "run.desktop ", "evil.sh.", "evil.sh. . ", ".pdf", "README"}) {
            Write(book / name);
        }
        std::ofstream(book / "page.html") << "<html><body>page</body></html>\n";
        MakeDocuments();
        Write(book / "plain");
        fs::permissions(book / "plain", fs::perms::owner_exec, fs::perm_options::add);
        fs::create_symlink(scratch.path() / "secret.txt", book / "escape.txt");
    }
    static void Write(const fs::path& path) { std::ofstream(path) << "x\n"; }
    // A PDF by qpdf, pictures by ImageMagick, an office document (a zip archive) by Python.
    void MakeDocuments() {
        VAROLIS_REQUIRE_PROGRAMS("qpdf", "convert", "python3");
        using varolis::testing::RunProgram;
        ASSERT_EQ(RunProgram({"qpdf", "--empty", (book / "Plan.PDF").string()}), 0);
        ASSERT_EQ(
            RunProgram({"convert", "-size", "8x8", "xc:white", (book / "photo.jpeg").string()}), 0);
        ASSERT_EQ(RunProgram({"convert", "-size", "8x8", "xc:white", (book / "map.png").string()}),
                  0);
        Write(scratch.path() / "document.xml");
        ASSERT_EQ(RunProgram({"python3", "-m", "zipfile", "-c", (book / "letter.docx").string(),
                              (scratch.path() / "document.xml").string()}),
                  0);
    }

    varolis::testing::ScratchDir scratch;
    fs::path book = scratch.path() / "BOOK26";
};

TEST_F(BookFileLinkTest, DecidesEachKindOfFile) {
    struct Case {
        std::string file;
        Verdict verdict;
    };
    const Case cases[] = {
        {"maps/plan.txt", Verdict::kOpen},
        {(fs::path("maps") / ".." / "maps" / "plan.txt").string(), Verdict::kOpen},
        {"../secret.txt", Verdict::kOutsideBook},
        {(scratch.path() / "secret.txt").string(), Verdict::kOutsideBook},
        {"escape.txt", Verdict::kOutsideBook},
        {"tool.sh", Verdict::kNotADocument},
        {"run.desktop", Verdict::kNotADocument},
        {"setup.msi", Verdict::kNotADocument},
        {"app.jnlp", Verdict::kNotADocument},
        {"app.flatpakref", Verdict::kNotADocument},
        {"tool.deb", Verdict::kNotADocument},
        {"run.desktop ", Verdict::kNotADocument},
        {"evil.sh.", Verdict::kNotADocument},
        {"evil.sh. . ", Verdict::kNotADocument},
        {".pdf", Verdict::kNotADocument},
        {"README", Verdict::kNotADocument},
        {"Plan.PDF", Verdict::kOpen},
        {"photo.jpeg", Verdict::kOpen},
        {"letter.docx", Verdict::kOpen},
        {"map.png", Verdict::kOpen},
        {"page.html", Verdict::kOpen},
        {"plain", Verdict::kProgram},
        {"maps", Verdict::kMissing},
        {"nothing.txt", Verdict::kMissing},
        {"", Verdict::kMissing},
    };
    for (const Case& c : cases) {
        std::string resolved;
        EXPECT_EQ(BookFileLink::Check(c.file, book.string(), resolved), c.verdict) << c.file;
    }
}

// A name the desktop has no kind for, or content that is not the document the name says, makes
// the desktop type the file by its content: a Windows program (MZ), a Linux program (ELF) or a
// script would then be run by whatever handles that type.
TEST_F(BookFileLinkTest, ADocumentIsOneByItsNameAndByItsContent) {
    const std::string pdf = varolis::testing::ScratchDir::Read(book / "Plan.PDF");
    const std::string png = varolis::testing::ScratchDir::Read(book / "map.png");
    const std::string elf = varolis::testing::ScratchDir::Read("/bin/true");
    ASSERT_TRUE(elf.starts_with("\177ELF"));
    const std::string mz = std::string("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff", 14) +
                           std::string(48, '\0') + "This program cannot be run in DOS mode.\r\n";
    const struct {
        const char* name;
        std::string content;
        Verdict verdict;
    } cases[] = {
        {"shell.pdf.", pdf, Verdict::kNotADocument},
        {"report.pdf ", pdf, Verdict::kNotADocument},
        {"report.pdf\t", pdf, Verdict::kNotADocument},
        {"setup.exe.pdf..", mz, Verdict::kNotADocument},
        {"setup.exe.pdf", mz, Verdict::kNotADocument},
        {"setup.txt", mz, Verdict::kNotADocument},
        {"true.pdf", elf, Verdict::kNotADocument},
        {"true.doc", elf, Verdict::kNotADocument},
        {"notes.txt", "#!/bin/sh\nrm -rf ~\n", Verdict::kNotADocument},
        {"index.html", "#!/usr/bin/env python3\nprint(1)\n", Verdict::kNotADocument},
        {"picture.png", pdf, Verdict::kNotADocument},
        {"scan.jpg", png, Verdict::kNotADocument},
        {"empty.pdf", "", Verdict::kNotADocument},
        {"copy.pdf", pdf, Verdict::kOpen},
        {"picture.PNG", png, Verdict::kOpen},
        {"empty.txt", "", Verdict::kOpen},
        {"late header.pdf", std::string(100, ' ') + pdf, Verdict::kOpen},
    };
    for (const auto& c : cases) {
        std::ofstream(book / c.name, std::ios::binary) << c.content;
        std::string resolved;
        EXPECT_EQ(BookFileLink::Check(c.name, book.string(), resolved), c.verdict) << c.name;
    }
    fs::create_symlink("shell.pdf.", book / "alias.pdf");
    std::string resolved;
    EXPECT_EQ(BookFileLink::Check("alias.pdf", book.string(), resolved), Verdict::kNotADocument)
        << "the name the link leads to is the one the desktop types";
}

TEST_F(BookFileLinkTest, AFolderOfTheSameBeginningIsOutside) {
    fs::create_directories(scratch.path() / "BOOK26x");
    Write(scratch.path() / "BOOK26x" / "a.txt");
    std::string resolved;
    EXPECT_EQ(BookFileLink::Check("../BOOK26x/a.txt", book.string(), resolved), Verdict::kOutsideBook);
}

TEST_F(BookFileLinkTest, RefusalsNeverAskAndARefusedAnswerOpensNothing) {
    bool asked = false;
    const auto agree = [&](const std::string&) { return asked = true; };
    EXPECT_EQ(BookFileLink::Open("../secret.txt", book.string(), agree),
              "The link names a file outside the book's folder; it is not opened.");
    EXPECT_EQ(BookFileLink::Open("tool.sh", book.string(), agree),
              "The link names a file that is not a document; it is not opened.");
    EXPECT_EQ(BookFileLink::Open("plain", book.string(), agree),
              "The link names a program; programs are never run from a page.");
    EXPECT_FALSE(asked);
    std::string askedFor;
    EXPECT_EQ(BookFileLink::Open("maps/plan.txt", book.string(),
                                 [&](const std::string& path) {
                                     askedFor = path;
                                     return false;
                                 }),
              "The file was not opened.");
    EXPECT_EQ(askedFor, fs::canonical(book / "maps" / "plan.txt").string());
}

}  // namespace
