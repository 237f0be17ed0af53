#pragma once
// The tab of catalog books: the section's smart bookmarks as picture buttons, a title, an
// HTML page (the section's popular-headings file) and the panes of the pane table under it.
// Its panes and buttons are rebuilt on every section change and every resize.

#include <string>
#include <vector>

#include "book/sections/Section.h"
#include "ui/tabs/PaneRow.h"
#include "ui/tabs/TabPage.h"

class KvView;

namespace MFC_Controls {
class HtmlCtrl;
class SkinShadePage;
}  // namespace MFC_Controls

namespace Tabs::Catalog {

class ShadeBtnForSmartBookmark;

class TabPageForCatalog : public MFC_Controls::TabPage {
public:
    static constexpr int kTemplate = 463;
    static constexpr int kTitle = 1145;
    static constexpr int kHtmlPlaceholder = 1085;

    // The rows in stacking order.
    static const std::vector<PaneRow>& PaneTable();

    explicit TabPageForCatalog(KvView& view);
    ~TabPageForCatalog() override;

    void CreateShades();
    void LayoutShades(int cx, int cy) override;

    const std::vector<ShadeBtnForSmartBookmark*>& GetBookmarkButtons() const { return buttons_; }
    MFC_Controls::HtmlCtrl* GetHtml() const { return html_; }
    int GetNotesPosition() const { return notesPosition_; }
    // The notes pane, when there is one, lists the section's notes anew.
    void RefreshNotes();

protected:
    void OnInitPage() override;

private:
    void DestroyButtons();
    void ShowPopularHeadings(const std::string& file);
    void MakeBookmarkButtons(Kv::Section& section);

    KvView& view_;
    MFC_Controls::HtmlCtrl* html_ = nullptr;
    std::vector<Kv::Section::SmartBookmark> bookmarks_;
    std::vector<ShadeBtnForSmartBookmark*> buttons_;
    int notesPosition_ = 0;
    bool building_ = false;
};

}  // namespace Tabs::Catalog
