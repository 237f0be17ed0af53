#pragma once
// The tab of textbooks, without collapsible panes, top to bottom: the section's smart bookmarks
// as picture buttons, a search part over one index of the section (its first of role 1, a term
// index whose hits name their chapter, or of role 8, the free-text index) and, in the lower
// half when the notes or highlights switch is on, a notes part under its header picture: the
// section's sticky notes and highlights with their sort buttons and export button. Term hits
// are listed under their chapters; free-text hits as listing groups with their pages. Choosing
// a hit moves the view to it. The buttons and the search index are rebuilt, and the notes
// listed anew, on every section change.

#include <memory>
#include <vector>

#include "book/sections/IndexHit.h"
#include "book/sections/Section.h"
#include "ui/controls/lists/CCherryTree.h"
#include "ui/tabs/TabPage.h"
#include "ui/tabs/catalog/NotesList.h"
#include "ui/tabs/search/ResultsLine.h"
#include "ui/tabs/search/SteppedFill.h"

class KvView;

namespace Kv {
class Index;
}

namespace Tabs {
class KeywordResultTree;
namespace Catalog {
class ShadeBtnForSmartBookmark;
}
}  // namespace Tabs

namespace Tabs::Textbook {

class TabPageForTextBook : public MFC_Controls::TabPage {
public:
    static constexpr int kTemplate = 508;
    static constexpr int kSearchHeader = 1056;
    static constexpr int kQueryBox = 1015;
    static constexpr int kSearchButton = 1042;
    static constexpr int kResultsLine = 1057;
    static constexpr int kResultTree = 1078;
    static constexpr int kNotesHeader = 1061;

    explicit TabPageForTextBook(KvView& view);
    ~TabPageForTextBook() override;

    // Rebuilds the search index choice, the header pictures and the bookmark buttons for the
    // view's section, lists its notes by page, empties the query and the results and lays the
    // page out.
    void CreateControls();
    // Lists the section's notes anew.
    void RefreshNotes() { notes_.Refresh(); }
    void LayoutShades(int cx, int cy) override;

    // The search, as the Search button and Enter in the query box run it. Without a search
    // index it ends at once as a search without hits.
    void Search();
    // What a click on the item's label does.
    void ActivateItem(MFC_Controls::HTREEITEM item);

    Kv::Index* GetSearchIndex() const { return index_; }
    MFC_Controls::CCherryTree* GetResultTree() const { return tree_; }
    ResultsLine& Results() { return results_; }
    SteppedFill& Fill() { return fill_; }
    const std::vector<Catalog::ShadeBtnForSmartBookmark*>& GetBookmarkButtons() const {
        return buttons_;
    }
    const std::vector<Kv::IndexHit>& GetHits() const { return hits_; }
    const Catalog::NotesList& Notes() const { return notes_; }

protected:
    void OnInitPage() override;

private:
    void DestroyButtons();
    void MakeBookmarkButtons(Kv::Section& section);
    // The notes part from the split line down; the result tree's bottom.
    int LayoutNotes(int cx, int cy, int split);
    void SearchTerms(Kv::Index& index, const std::string& query);
    void SearchText(const std::string& query);
    void FillTermTree(Kv::Index& index, bool exact, bool tooMany, const std::string& query);
    void AddTerm(Kv::Index& index, std::size_t i);
    void GoToTerm(Kv::Index& index, const Kv::IndexHit& hit);

    KvView& view_;
    Kv::Index* index_ = nullptr;
    MFC_Controls::CCherryTree* tree_ = nullptr;
    std::unique_ptr<KeywordResultTree> keywords_;
    ResultsLine results_{nullptr};
    SteppedFill fill_;
    std::vector<Kv::IndexHit> hits_;
    std::vector<Kv::Section::SmartBookmark> bookmarks_;
    std::vector<Catalog::ShadeBtnForSmartBookmark*> buttons_;
    Catalog::NotesList notes_;
    MFC_Controls::HTREEITEM chapter_ = 0;
    std::string chapterName_;
};

}  // namespace Tabs::Textbook
