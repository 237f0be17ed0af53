// Files named by page links: only plain documents (not programs, not other kinds) inside the
// book folder open, and only after the user agreed.
#include "book/BookFileLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
                                 "run.desktop ", "evil.sh.", "evil.sh. . ", ".pdf", "README",
                                 "Plan.PDF", "photo.jpeg", "letter.docx", "page.html"}) {
            Write(book / name);
        }
        Write(book / "plain");
        fs::permissions(book / "plain", fs::perms::owner_exec, fs::perm_options::add);
        fs::create_symlink(scratch.path() / "secret.txt", book / "escape.txt");
    }
    static void Write(const fs::path& path) { std::ofstream(path) << "x\n"; }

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
