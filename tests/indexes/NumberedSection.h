/*
 * Stands in for a section where page labels are what matters. The section makes its document once,
 * in the constructor, and hands out that same object through a shared pointer on each GetDocument
 * call. The other overrides give fixed answers or return the link unchanged.
 */
#pragma once
// A section without pages of its own whose document labels page index i as i + 1, for the
// group builders that title items with page labels.

#include <memory>
#include <string>

#include "book/sections/Section.h"

namespace varolis::testing {

class NumberedDocument : public Kv::Document {
public:
    bool IsPageDescription() override { return false; }
    // The label is written through the reference: page index 41 gives "42". No upper bound is
    // checked here.
    std::int32_t GetPageLabel(std::int32_t pageIndex, std::string& label) override {
        label = std::to_string(pageIndex + 1);
        return 1;
    }
    std::int32_t FindPageByLabel(const std::string&, std::int32_t&) override { return 0; }
    // Large enough for page indexes taken from big listings, but GetPage still answers null below
    // this count.
    std::int32_t GetPageCount() override { return 1'000'000; }
    Kv::Page* GetPage(std::int32_t) override { return nullptr; }
};

class NumberedSection : public Kv::Section {
public:
    explicit NumberedSection(std::int32_t type) : Section("Listings", type, nullptr) {
        document_ = std::make_shared<NumberedDocument>();
    }
    std::shared_ptr<PdfArticle> GetArticleAt(const Kv::PageLocation&, bool) override {
        return nullptr;
    }
    bool HasArticles() override { return false; }
    bool MatchesLinkKey(const std::string&) override { return false; }
    std::string MakeLinkKey(const std::string& link) override { return link; }
    std::string ResolveRelativeLink(const std::string& link) override { return link; }
    bool IsDefaultSection() override { return false; }
    bool IsAggregate() override { return false; }
    std::shared_ptr<Kv::Document> GetDocument(bool) override { return document_; }
};

}  // namespace varolis::testing
