/*
 * Checks how a file specification in a PDF object becomes a path, and which paths may be reached
 * from a document. GetPath_Win turns the object into text, with an empty path on failure and an
 * exception for an absolute path. ResolveRelative then joins such text to the document's own
 * folder, on disk or under a URL, and refuses a result outside it.
 */
#include "pdf/document/PdfFileSpec.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;
namespace fs = std::filesystem;

TEST(PdfFileSpec, GivesPathsWithEscapesRemovedAndSlashesKept) {
    struct SpecCase {
        const char* text;
        bool found;
        const char* path;
    };
    // Four backslashes in the C++ literal are two in the PDF text, which PDF string syntax reads
    // as one. GetPath_Win drops that one, so a\b.pdf gives ab.pdf.
    const SpecCase cases[] = {
        {"(dir/sub/file.pdf)", true, "dir/sub/file.pdf"},
        {"<< /Type /Filespec /F (a.pdf) >>", true, "a.pdf"},
        {"(a\\\\b.pdf)", true, "ab.pdf"},
        {"(abc\\\\)", true, "abc"},
        {"()", false, ""},
        {"<< /UF (a.pdf) >>", false, ""},
        {"5", false, ""},
    };
    for (const SpecCase& c : cases) {
        SCOPED_TRACE(c.text);
        PdfDirectObj object{std::string_view(c.text)};
        // A non-empty start value shows that a failed call clears the path instead of leaving it
        // alone.
        std::string path = "junk";
        EXPECT_EQ(PdfFileSpec(&object).GetPath_Win(path), c.found);
        EXPECT_EQ(path, c.path);
    }
    PdfDirectObj absolute{std::string_view("(/etc/passwd)")};
    std::string path;
    try {
        PdfFileSpec(&absolute).GetPath_Win(path);
        ADD_FAILURE() << "an absolute path was accepted";
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "PdfFileSpec::GetPath_Win()");
    }
    EXPECT_FALSE(PdfFileSpec(&absolute).GetFullPath("/books/b.pdf", path));
}

TEST(PdfFileSpec, ResolvesOnlyInsideTheDocumentFolder) {
    ScratchDir scratch;
    const fs::path folder = fs::canonical(scratch.path());
    fs::create_directory(folder / "books");
    // The link lies inside books but leads out of it, so out/x.pdf passes a comparison of names
    // and is refused only when links are followed.
    fs::create_directory_symlink("/tmp", folder / "books" / "out");
    const std::string document = (folder / "books" / "b.pdf").string();
    struct ResolveCase {
        const char* relative;
        bool inside;
        fs::path path;
    };
    // In docs/../../b.pdf the first .. cancels docs and the second leaves books. Neither docs nor
    // the PDFs are created, so resolving must not depend on their existence.
    const ResolveCase cases[] = {
        {"docs/a.pdf", true, folder / "books" / "docs" / "a.pdf"},
        {"docs\\a.pdf", true, folder / "books" / "docs" / "a.pdf"},
        {"docs/../a.pdf", true, folder / "books" / "a.pdf"},
        {"../b.pdf", false, {}},
        {"docs/../../b.pdf", false, {}},
        {"docs\\..\\..\\b.pdf", false, {}},
        {"out/x.pdf", false, {}},
        {".", false, {}},
        {"", false, {}},
        {"/books/a.pdf", false, {}},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.relative);
        std::string out;
        EXPECT_EQ(PdfFileSpec::ResolveRelative(document, c.relative, out), c.inside);
        if (c.inside) EXPECT_EQ(out, c.path.string());
    }
}

TEST(PdfFileSpec, ResolvesInsideTheFolderOfAUrl) {
    // The expected URLs have scheme and host in lower case and carry no query.
    const std::string document = "HTTP://Host.Example/books/b.pdf?session=1";
    struct ResolveCase {
        const char* relative;
        const char* url;
    };
    const ResolveCase cases[] = {
        {"docs/a.pdf", "http://host.example/books/docs/a.pdf"},
        {"docs/./a.pdf", "http://host.example/books/docs/a.pdf"},
        {"docs\\a.pdf", "http://host.example/books/docs/a.pdf"},
        {"docs/../a.pdf", "http://host.example/books/a.pdf"},
        {"../a.pdf", nullptr},
        {"%2e%2e/a.pdf", nullptr},
        {"docs/%2E%2E/%2e%2E/a.pdf", nullptr},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.relative);
        std::string out;
        EXPECT_EQ(PdfFileSpec::ResolveRelative(document, c.relative, out), c.url != nullptr);
        if (c.url) EXPECT_EQ(out, c.url);
    }
}

}  // namespace
