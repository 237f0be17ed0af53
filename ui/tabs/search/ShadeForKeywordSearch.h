#pragma once
// The keyword search panes: a keyword or phrase typed is searched in the section's free text
// and the results are shown in one tree in blocks (KeywordResultTree). ShadeForKeywordSearch
// serves yellow pages (categories, guides, business names, ad and listing text) and other
// sections (listings); ShadeForKeywordSearchWhite serves white pages (listing names of the
// section's map-file name index, listing text). When a search used an alternate term, a line
// under the results line names it.

#include <memory>
#include <string>

#include "ui/tabs/search/KeywordResultTree.h"
#include "ui/tabs/search/SearchPane.h"

namespace Tabs::View {

class KeywordSearchPane : public SearchPane {
public:
    static constexpr int kTemplate = 487;
    static constexpr int kResultsLine = 1057;
    static constexpr int kResultTree = 1078;
    static constexpr int kShortest = 2;

    explicit KeywordSearchPane(KvView& view);

    KeywordResultTree* GetResults() const { return results_.get(); }
    // The alternate line's text; empty while it is hidden.
    std::string GetAlternateText() const;

protected:
    void InitPane() override;
    void LayOut(int cx, int cy) override;
    // The start every search shares: empties the tree, reads "Results: Searching...", empties
    // the alternate line; false (with string 338) for a query shorter than two characters.
    bool BeginSearch(const std::string& query);
    void ShowResultCount(long count, bool alternate, const std::string& term);
    void Repaint();

    std::unique_ptr<KeywordResultTree> results_;
    int leftMargin_ = 0;
    int bottomMargin_ = 0;
    int alternateGap_ = 0;
};

class ShadeForKeywordSearch : public KeywordSearchPane {
public:
    using KeywordSearchPane::KeywordSearchPane;

private:
    void OnSearch() override;
    void OnTabStripPainted() override { Refresh(); }
};

class ShadeForKeywordSearchWhite : public KeywordSearchPane {
public:
    using KeywordSearchPane::KeywordSearchPane;

private:
    void OnSearch() override;
    void OnTabStripPainted() override {}
};

}  // namespace Tabs::View
