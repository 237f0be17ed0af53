#pragma once
// The Directories tab's panes that find a directory through one of the catalogue's directory
// indexes: by VEDAR code (role 10) and by community (role 4). Both search the index with the
// query, list the hits in a tree grouped by the hit text's first field (code) or by community,
// and open the directory of a chosen hit by its book code, from the catalogue or from its
// parent catalogue. The community pane marks where each directory can be found and, when the
// directory web site is set (string 192), sends what cannot be opened there.
//
// A hit text has five fields separated by '|' (A to E); D is the directory's book code.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "book/sections/IndexHit.h"
#include "ui/controls/lists/CCherryTree.h"
#include "ui/tabs/search/SearchPane.h"

class wxListCtrl;

namespace Kv {
class Index;
}

namespace Tabs {
class HitFields;
}

namespace Tabs::Directories {

class ShadeForDirectorySearch : public Tabs::SearchPane {
public:
    using HTREEITEM = MFC_Controls::HTREEITEM;

    static constexpr int kQuery = 1015;
    static constexpr int kHint = 1132;
    static constexpr int kSearch = 1055;
    static constexpr int kResults = 1104;
    static constexpr int kTree = 1078;
    // Pictures of the tree (bitmap 343, 16 by 16 each).
    static constexpr int kOpenGroup = 0;
    static constexpr int kClosedGroup = 1;
    static constexpr int kWebSite = 2;
    static constexpr int kFoundLocally = 3;
    static constexpr int kFoundLive = 4;
    static constexpr int kCodeResult = 6;
    // Item data of a result that stands for the directory web site, not for a hit.
    static constexpr std::intptr_t kWebSiteItem = -1;

    // A click on the item's label or picture: a group opens or closes, a result opens its
    // directory.
    void OnTreeClick(HTREEITEM item);

    MFC_Controls::CCherryTree* GetTree() const { return tree_; }
    std::string GetResultsText() const;
    const std::vector<Kv::IndexHit>& GetHits() const { return hits_; }
    // The catalogue's first index of the pane's role; null when it has none.
    Kv::Index* FindIndex() const;
    // The picture an item shows first, -1 for none.
    int GetItemImage(HTREEITEM item) const;

protected:
    ShadeForDirectorySearch(KvView& view, int templateId, int roleId, int hintString);

    void InitPane() override;
    void OnSearch() override;
    void LayOut(int cx, int cy) override;
    void OnPaneShown() override;

    // The results line and the tree for the hits the search found.
    void ShowHits(bool exact, bool truncated);
    // The tree of the hits: groups by GroupText, each hit's result by AddHitResult, then
    // EndTree's own items.
    void BuildTree();
    virtual std::string GroupText(const HitFields& fields) const = 0;
    virtual void AddHitResult(HTREEITEM group, const HitFields& fields, std::size_t hit) = 0;
    virtual void EndTree() {}
    // A result whose directory neither catalogue holds, and the web site's own result.
    virtual void OnNotOpened() = 0;
    // Places the tree (and the community pane's legend) for the pane's size.
    virtual void LayoutLower(int width, int height) = 0;

    HTREEITEM AddGroup(const std::string& text);
    HTREEITEM AddResult(HTREEITEM group, const std::string& text, int image, std::intptr_t data);
    // Expands the groups, deletes the empty ones and selects the first.
    void FinishTree();
    // Opens the directory of the book code from the catalogue or its parent catalogue.
    bool OpenByCode(const std::string& code);
    static wxBitmap Picture(int image);
    int Margin() const { return margin_; }
    int BottomMargin() const { return bottomMargin_; }

    MFC_Controls::CCherryTree* tree_ = nullptr;
    std::vector<Kv::IndexHit> hits_;

private:
    void SetPicture(HTREEITEM item, int image);

    int roleId_;
    int hintString_;
    int margin_ = 0;
    int bottomMargin_ = 0;
    // Per item: the picture shown and the id the tree gave it.
    struct Shown {
        int image = -1;
        int pictureId = 0;
    };
    std::map<HTREEITEM, Shown> pictures_;
};

class ShadeForVEDARSearch final : public ShadeForDirectorySearch {
public:
    static constexpr int kTemplate = 498;

    explicit ShadeForVEDARSearch(KvView& view);

protected:
    void InitPane() override;
    std::string GroupText(const HitFields& fields) const override;
    void AddHitResult(HTREEITEM group, const HitFields& fields, std::size_t hit) override;
    void OnNotOpened() override;
    void LayoutLower(int width, int height) override;
};

class ShadeForCommunitySearch final : public ShadeForDirectorySearch {
public:
    static constexpr int kTemplate = 185;
    static constexpr int kLegendLabel = 1084;
    static constexpr int kLegend = 1083;

    explicit ShadeForCommunitySearch(KvView& view);

    // The directory web site's address (string 192 when it holds "http://"), else empty.
    const std::string& GetWebSite() const { return webSite_; }

protected:
    void InitPane() override;
    std::string GroupText(const HitFields& fields) const override;
    void AddHitResult(HTREEITEM group, const HitFields& fields, std::size_t hit) override;
    void EndTree() override;
    void OnNotOpened() override;
    void LayoutLower(int width, int height) override;

private:
    void FillLegend();
    // The picture of a result by its book code, -1 when the result is not listed.
    int ResultImage(const std::string& code) const;

    std::string webSite_;
};

}  // namespace Tabs::Directories
