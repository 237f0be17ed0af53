/*
 * Answers the title and the pages of an article it may or may not hold, with empty results when it
 * holds none.
 */
#include "book/sections/PdfArticleRef.h"

#include <algorithm>
#include <set>

#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfBead.h"

std::string PdfArticleRef::GetTitle() const {
    std::string title;
    if (article_) article_->GetTitle(title, false);
    return title;
}

std::vector<std::int32_t> PdfArticleRef::GetPages() const {
    std::vector<std::int32_t> pages;
    if (!article_) return pages;
    std::set<const PdfDirectObj*> seen;
    // The insert fails for a bead object met before, which ends the walk.
    for (std::unique_ptr<PdfBead> bead = article_->GetFirstBead();
         bead && seen.insert(bead->GetObject()).second; bead = bead->GetNext()) {
        pages.push_back(bead->GetPageNumber());
    }
    // unique removes only neighbouring repeats, so the sort comes first: 5, 3, 5 becomes 3, 5.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

std::pair<std::int32_t, std::int32_t> PdfArticleRef::GetPageRange() const {
    const std::vector<std::int32_t> pages = GetPages();
    if (pages.empty()) return {0, 0};
    return {pages.front(), pages.back()};
}
