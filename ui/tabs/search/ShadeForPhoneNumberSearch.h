#pragma once
// The phone-number search pane: a number typed in three boxes (area code, exchange, line
// number) is searched in the section's phone index (role 9), and the hits are listed in a
// tree grouped by their number; choosing a listing reports a page view and moves the view to
// it. At most 500 hits are shown; more raise the too-many message.

#include <vector>

#include "book/sections/IndexHit.h"
#include "ui/tabs/search/SearchPane.h"

namespace Kv {
class Index;
}

namespace Tabs::View {

class ShadeForPhoneNumberSearch : public SearchPane {
public:
    static constexpr int kTemplate = 464;
    static constexpr int kAreaCode = 1015;
    static constexpr int kExchange = 1016;
    static constexpr int kLineNumber = 1017;
    static constexpr int kResultsLine = 1057;
    static constexpr int kResultTree = 1078;
    static constexpr std::size_t kMostShown = 500;

    explicit ShadeForPhoneNumberSearch(KvView& view);
    ~ShadeForPhoneNumberSearch() override;

    MFC_Controls::CCherryTree* GetResultTree() const { return tree_; }
    const std::vector<Kv::IndexHit>& GetHits() const { return hits_; }
    // The number as a hit shows it: area code, exchange and line joined by '-', four blanks
    // in place of a missing area code and its dash.
    static std::string DisplayNumber(const std::string& area, const std::string& exchange,
                                     const std::string& line);
    void ActivateItem(MFC_Controls::HTREEITEM item);

private:
    void InitPane() override;
    void OnSearch() override;
    void LayOut(int cx, int cy) override;
    int FocusId() const override { return kExchange; }
    void FillResultTree(Kv::Index& index);
    void AddHit(Kv::Index& index, std::size_t g, std::int32_t sectionType);
    void Report(Kv::Index& index, const Kv::IndexHit& hit, bool move);
    Kv::Index* PhoneIndex() const;
    // Ends the running fill's access to the index, however the fill ends.
    void ReleaseAccess();

    MFC_Controls::CCherryTree* tree_ = nullptr;
    // The index a running fill reads, held open for it; null when no fill runs. The section
    // that owns it outlives the fill: the book does not switch while a list fills.
    Kv::Index* accessed_ = nullptr;
    std::vector<Kv::IndexHit> hits_;
    bool exact_ = false;
    bool tooMany_ = false;
    int leftMargin_ = 0;
    int bottomMargin_ = 0;
    MFC_Controls::HTREEITEM group_ = 0;
    std::string groupKey_;
};

}  // namespace Tabs::View
