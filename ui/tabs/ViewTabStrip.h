#pragma once
// The main view's tabs as the tab strip and the six tab page classes make them, each page
// handed the view. Install puts its maker into ViewTabs and the brochure export sheet into the
// view's page export button (the program's main and the test programs call it).

#include <array>
#include <functional>
#include <memory>

#include "ui/view/ViewTabs.h"

namespace MFC_Controls {
class TabCtrl;
class TabPage;
}  // namespace MFC_Controls
class wxNotifyEvent;

namespace Tabs {

class ViewTabStrip : public ViewTabs {
public:
    ViewTabStrip(KvView& view, int stripId);
    ~ViewTabStrip() override;

    static void Install();

    wxWindow& GetStrip() override;
    void SetBkColor(const wxColour& colour) override;
    void SetItemSize(const wxSize& size) override;
    int AddTab(Kind kind, const wxColour& page, const wxColour& frame) override;
    void RemoveTab(Kind kind) override;
    int IndexOf(Kind kind) const override;
    Kind KindAt(int index) const override;
    int GetCount() const override;
    int GetCurSel() const override;
    void Select(int index) override;
    wxColour GetPageColour(int index) const override;
    void DisableStrip(bool dropBitmaps) override;
    void SetSelectionHandlers(std::function<void()> changing,
                              std::function<void()> changed) override;
    void CreateSectionShades(int sectionIndex) override;
    void UpdateSectionCombo() override;
    void RefreshNotes() override;
    void ProductionClear() override;
    void ProductionCheckAll() override;
    void ProductionNext() override;
    std::string GetProductionReport() override;

    MFC_Controls::TabCtrl& GetTabCtrl() { return *strip_; }
    MFC_Controls::TabPage* GetPage(Kind kind) const { return pages_[kind].get(); }

private:
    void OnChanging(wxNotifyEvent& event);
    void OnChanged(wxNotifyEvent& event);

    KvView& view_;
    MFC_Controls::TabCtrl* strip_;
    std::array<std::unique_ptr<MFC_Controls::TabPage>, kKindCount> pages_;
    std::function<void()> changing_;
    std::function<void()> changed_;
};

}  // namespace Tabs
