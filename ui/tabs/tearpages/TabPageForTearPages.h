#pragma once
// The tab of the tear pages: the brochures pane.

#include <vector>

#include "ui/tabs/PaneRow.h"
#include "ui/tabs/TabPage.h"

class KvView;

namespace Tabs::TearPages {

class ShadeForBrochures;

class TabPageForTearPages : public MFC_Controls::TabPage {
public:
    static constexpr int kTemplate = 396;

    // The rows in stacking order.
    static const std::vector<PaneRow>& PaneTable();

    explicit TabPageForTearPages(KvView& view);

    void CreateShades();
    void LayoutShades(int cx, int cy) override { LayoutShadesCommon(cx, cy); }
    // The brochures pane lists the tear-pages catalogue again.
    void RefreshBrochures();
    // Shown again: the catalogue may have changed meanwhile (an export adds tear pages).
    void OnTabSelected() override;
    ShadeForBrochures* GetBrochures() const;

protected:
    void OnInitPage() override;

private:
    KvView& view_;
};

}  // namespace Tabs::TearPages
