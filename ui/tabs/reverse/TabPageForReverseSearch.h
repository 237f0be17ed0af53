#pragma once
// The tab of the reverse search: the reverse search pane and, where the map template and the
// country allow, a map pane. Made again for every book that has a database.

#include "ui/tabs/TabPage.h"

class KvView;

namespace Tabs::ReverseSearch {

class TabPageForReverseSearch : public MFC_Controls::TabPage {
public:
    static constexpr int kTemplate = 439;

    explicit TabPageForReverseSearch(KvView& view);

    void CreateShades();
    void LayoutShades(int cx, int cy) override { LayoutShadesCommon(cx, cy); }

protected:
    void OnInitPage() override;

private:
    // The US form for the country "usa", the Canadian for "canada", when string 208 holds an
    // http address.
    void AddMapPane();

    KvView& view_;
};

}  // namespace Tabs::ReverseSearch
