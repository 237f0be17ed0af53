#pragma once
// A hand-written fixture written to a scratch folder and opened as a document.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

class OpenedFixture {
public:
    explicit OpenedFixture(PdfFixture& fixture, const std::string& name = "doc.pdf")
        : path_(scratch_.Write(name, fixture.Build())) {
        opened_ = document_.Init(path_.string(), false, 4);
        EXPECT_TRUE(opened_);
    }

    PdfDocument& document() { return document_; }
    const std::filesystem::path& path() const { return path_; }
    const ScratchDir& scratch() const { return scratch_; }
    PdfDirectObj* Object(int number) { return document_.GetXrefTable().FetchObject(number, 0); }

private:
    ScratchDir scratch_;
    std::filesystem::path path_;
    PdfDocument document_;
    bool opened_ = false;
};

// Three pages (objects 3, 4 and 5) under the page tree root 2; the catalogue 1 takes extra
// entries.
inline PdfFixture ThreePageFixture(const std::string& catalogEntries = "",
                                   const std::string& firstPageEntries = "") {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R " + firstPageEntries + " >>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R >>");
    f.Add(5, "<< /Type /Page /Parent 2 0 R >>");
    f.SetTrailer("/Root 1 0 R");
    return f;
}

}  // namespace varolis::testing

namespace varolis::testing {

// A flat tree of count pages (objects 100 and up) under the root 2; the catalogue 1 takes extra
// entries; numbers 10 to 99 are free for the test's own objects.
inline PdfFixture PagesFixture(int count, const std::string& catalogEntries) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
    std::string kids;
    for (int i = 0; i < count; ++i) {
        kids += std::to_string(100 + i) + " 0 R ";
        f.Add(100 + i, "<< /Type /Page /Parent 2 0 R >>");
    }
    f.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
                 " /MediaBox [0 0 612 792] >>");
    f.SetTrailer("/Root 1 0 R");
    return f;
}

}  // namespace varolis::testing
