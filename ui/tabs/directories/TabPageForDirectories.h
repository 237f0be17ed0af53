#pragma once
// The tab that chooses a directory of the catalogue: the directory panes, a divider and the
// buttons of the program's optional local help pages. Built once, for the catalogue.

#include "ui/tabs/TabPage.h"

class KvView;

namespace Tabs::Directories {

class ShadeBtnForPopup;

class TabPageForDirectories : public MFC_Controls::TabPage {
public:
    static constexpr int kTemplate = 170;

    explicit TabPageForDirectories(KvView& view);

    void CreateShades();
    void LayoutShades(int cx, int cy) override { LayoutShadesCommon(cx, cy); }

protected:
    void OnInitPage() override;

private:
    // One directory-code pane per catalogue index of role 10; one community pane per index of
    // role 4 when the program's folder has "xtr/mapus.htm".
    void AddDirectorySearches();
    // A button for the help page when the program's folder has it.
    void AddHelpButton(const char* page, int normal, int other, int caption);

    KvView& view_;
};

}  // namespace Tabs::Directories
