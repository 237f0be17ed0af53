#pragma once
// The tab of the tear pages: the brochures pane.

#include "ui/tabs/TabPage.h"

namespace Tabs::TearPages {

class TabPageForTearPages : public MFC_Controls::TabPage {
public:
    static constexpr int kTemplate = 396;

    TabPageForTearPages();

    void CreateShades();
    void LayoutShades(int cx, int cy) override { LayoutShadesCommon(cx, cy); }

protected:
    void OnInitPage() override;
};

}  // namespace Tabs::TearPages
