#pragma once
// The main view's toolbar row: every skinned button (each made, hidden, and skinned when the
// resource module's switches want it), the page box between the page buttons and the two
// count labels of the Reverse Search tab; which of them the selected tab shows and where they
// stand in the row; the buttons' looks (zoom mode, facing, title view, tabs pane, comment
// kind); the logo button's picture (the skin's or the book's cover) and the logo's and the
// cart's links. The controls are children of the view and go with it.

#include <wx/font.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/view/ViewIds.h"
#include "ui/view/ViewTabs.h"

class ViewHost;
class wxTextCtrl;
class wxWindow;
namespace Kv {
class Book;
}
namespace MFC_Controls {
class KvLabel;
class SkinButtonCtrl;
}

class ViewToolbar : private ViewIds {
public:
    // What the row shows: the selected tab's kind and what the shown book and section allow.
    struct Inputs {
        ViewTabs::Kind kind = ViewTabs::kView;
        bool bookTab = false;
        bool pdfSection = true;
        bool facing = true;
        bool titleView = false;
        bool pdfCover = false;
        bool history = true;
        bool bookTypeTab = false;
        bool catalogType = false;
        // The row starts right of the logo; without it, or on a narrow screen, here.
        int left = 0;
        // The first tab is selected: the right-aligned buttons stand further left.
        bool firstTab = false;
    };

    // Makes the controls, all hidden but the logo; typed runs with the page box's text when
    // Enter is pressed in it.
    ViewToolbar(wxWindow& view, ViewHost& app, bool titleViewOn,
                std::function<void(const std::string&)> typed);
    ViewToolbar(const ViewToolbar&) = delete;
    ViewToolbar& operator=(const ViewToolbar&) = delete;

    // Whether the resource module's switch reads the value (in capitals).
    static bool SwitchIs(int id, const char* value);
    MFC_Controls::SkinButtonCtrl* GetButton(int id) const;
    wxTextCtrl* GetPageBox() const { return pageBox_; }
    // The Reverse Search tab's labels: 0 the row count, 1 the selected count.
    MFC_Controls::KvLabel* GetCountLabel(int which) const {
        return countLabels_.at(static_cast<std::size_t>(which));
    }
    const std::string& GetLogoLink() const { return logoLink_; }
    const std::string& GetCartLink() const { return cartLink_; }
    // A skin whose back button is narrower than 53 pixels: it has the tabs-pane, cart and close
    // buttons.
    bool IsSmallSkin() const;
    // Logos are allowed on this screen and the resource module does not switch the logo off.
    bool IsLogoAllowed() const;

    // Hides every button but the logo, then shows the buttons the inputs want and places them
    // in the row, the close, help and cart buttons at the right edge for the view's width.
    void Arrange(const Inputs& in, int width);
    // The close, help and cart buttons right-aligned for the view's width.
    void PlaceRightButtons(int width, bool firstTab);
    // The section's page labels: the page box's font is made small enough for the widest.
    void MeasureLabels(const std::vector<std::string>& labels);
    // The logo button shows the book's cover fitted into the skin's logo (the skin's picture
    // for none, or when the book has no readable cover); drawn again only when the book
    // changes.
    void ShowLogoFor(Kv::Book* book);

    // The zoom buttons' looks: the button of the zoom (fit page, fit width, optimal) pressed in,
    // the others normal.
    void ShowZoomMode(double zoom);
    // The facing button pressed in while facing pages are on.
    void ShowFacingLook(bool on);
    void ShowTitleViewLook(bool on);
    void ShowTabsPaneLook(bool hidden);
    // The chosen comment kind's button shows pressed; the others normal.
    void ShowCommentKind(int kind);

private:
    struct Row {
        int top = 0;
        int x = 0;
        bool narrow = false;
        bool smallScreen = false;
    };
    void Create(bool titleViewOn, std::function<void(const std::string&)> typed);
    bool WantsButton(int id, int setUp, bool notes, bool highlights);
    void ShowButton(int id, bool show);
    void SetButtonLook(int id, const std::array<int, 3>& look);
    void SetLogoButton(Kv::Book* book);
    bool ShowCoverOnLogo(Kv::Book& book, MFC_Controls::SkinButtonCtrl& logo);
    void ArrangeRow(const Inputs& in);
    void ArrangeReverseSearchRow();
    void ArrangePageRow(const Inputs& in);
    void PlacePageBox(int left);
    wxFont PageBoxFontFor(int width) const;
    void PlaceInRow(int id);
    void PlaceInRowUnlessNarrow(int id);

    wxWindow& view_;
    ViewHost& app_;
    std::map<int, MFC_Controls::SkinButtonCtrl*> buttons_;
    std::set<int> skinned_;
    wxTextCtrl* pageBox_ = nullptr;
    std::array<MFC_Controls::KvLabel*, 2> countLabels_{};
    Row row_;
    std::string logoLink_;
    std::string cartLink_;
    // The book whose cover the logo button shows; null while it shows the skin's picture.
    Kv::Book* logoBook_ = nullptr;
    // The widest of the section's labels in the box's full-size font.
    std::string widestLabel_;
};
