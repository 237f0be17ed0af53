#pragma once
// A shared handle on one article thread, possibly empty, with the article's title and the
// pages its beads lie on.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PdfArticle;

class PdfArticleRef {
public:
    PdfArticleRef() = default;
    explicit PdfArticleRef(std::shared_ptr<PdfArticle> article) : article_(std::move(article)) {}

    bool IsEmpty() const { return !article_; }
    // The title as written; empty for an empty reference.
    std::string GetTitle() const;
    // The pages of the thread's beads, ascending and without repeats. The walk follows /N
    // from the first bead and stops at a bead it has already seen, so a chain that loops back
    // into its middle ends too. A bead without /R throws the bead's V5R_EXCEPTION.
    std::vector<std::int32_t> GetPages() const;
    // The first and last of GetPages; (0, 0) when there are none.
    std::pair<std::int32_t, std::int32_t> GetPageRange() const;

private:
    std::shared_ptr<PdfArticle> article_;
};
