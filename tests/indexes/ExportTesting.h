#pragma once
// Helpers of the index export tests: the expected files under tests/indexes/expected, the
// files an export left in its folder, and a section whose document a test can hold back.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "book/sections/Section.h"

namespace varolis::testing {

// The checked-in expected export file.
std::string ExpectedExport(const std::string& name);

// Compares an export file with its expected file. With VAROLIS_UPDATE_EXPECTED set in the
// environment the expected file is written from the export instead (to refresh it after a
// deliberate change of the format; review the difference before committing it).
void ExpectExportAsExpected(const std::filesystem::path& file, const std::string& expected);

// The names of the files in a folder.
std::set<std::string> FilesIn(const std::filesystem::path& folder);

// Forwards to another section; GetDocument waits, once Hold was called, until Release.
class GatedSection : public Kv::Section {
public:
    explicit GatedSection(Kv::Section& inner)
        : Section(inner.GetName(), inner.GetSectionType(), nullptr), inner_(inner) {}

    std::shared_ptr<PdfArticle> GetArticleAt(const Kv::PageLocation& location,
                                             bool searchEarlier) override {
        return inner_.GetArticleAt(location, searchEarlier);
    }
    bool HasArticles() override { return inner_.HasArticles(); }
    bool MatchesLinkKey(const std::string& key) override { return inner_.MatchesLinkKey(key); }
    std::string MakeLinkKey(const std::string& link) override { return inner_.MakeLinkKey(link); }
    std::string ResolveRelativeLink(const std::string& link) override {
        return inner_.ResolveRelativeLink(link);
    }
    bool IsDefaultSection() override { return inner_.IsDefaultSection(); }
    bool IsAggregate() override { return inner_.IsAggregate(); }
    std::shared_ptr<Kv::Document> GetDocument(bool classicRead) override;

    void Hold();
    void Release();
    // Waits until an export asked for the document while it was held.
    void WaitForRequest();

private:
    Kv::Section& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool requested_ = false;
};

}  // namespace varolis::testing
