// The view menu's entries and commands and the highlighter button of the main view on the
// sample catalogue.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <memory>
#include <string>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/Document.h"
#include "book/sections/Section.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/view/KvView.h"

namespace {

using page_testing::PageFrame;
using varolis::testing::ModalAnswers;

// Each test drives the view of the frame its base class opens, by command, by click or by direct
// call, then reads the outcome back from a freshly built view menu, the live history entry, the
// toolbar buttons or the highlighter.
class ViewCommands : public varolis::testing::YellowPagesFrame {
protected:
    // The expected dialogs sit in one shared instance, so an expectation left by a test that
    // stopped early would otherwise reach the next test.
    void TearDown() override {
        ModalAnswers::Instance().Clear();
        YellowPagesFrame::TearDown();
    }
    // The labels of the menu's entries, separators as "-", each followed by "*" when checked
    // and "~" when disabled.
    static std::string Entries(wxMenu& menu) {
        // The marks follow the label in a fixed order, star before tilde, so a checked entry that
        // is disabled reads "Fit Page*~". The expected strings depend on that order.
        std::string text;
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (!text.empty()) text += "|";
            text += item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string();
            if (item->IsCheckable() && item->IsChecked()) text += "*";
            if (!item->IsSeparator() && !item->IsEnabled()) text += "~";
        }
        return text;
    }
    // The menu is built anew on every call, so the text shows the view's state at that moment. The
    // temporary owner keeps the menu alive until Entries returns.
    std::string MenuNow() { return Entries(*view().MakeViewMenu()); }
};

TEST_F(ViewCommands, TheViewMenuChecksTheLiveZoomAndRunsTheChosenEntry) {
    // A numbered page must show first: on the yellow pages' picture cover the zoom commands are
    // disabled.
    ASSERT_TRUE(view().SetPage(0));
    view().RunCommand(KvView::kMenuFitPage);
    const bool facing = view().GetSection()->IsFacingPagesAllowed();
    // The facing entry brings its own separator and appears when the section allows facing pages,
    // so both go into the expected text together or not at all.
    const std::string head = facing ? "Facing|-|" : "";
    EXPECT_EQ(MenuNow(), head + "Fit Page*|Fit Width|-|Zoom In|Zoom Out~");
    view().RunCommand(KvView::kMenuFitWidth);
    EXPECT_EQ(view().GetHistory().Live().zoom, KvView::kFitWidthZoom);
    EXPECT_EQ(MenuNow(), head + "Fit Page|Fit Width*|-|Zoom In|Zoom Out");
    view().RunCommand(KvView::kMenuZoomIn);
    // Zooming in leaves fit width for an explicit scale above zero, so neither fit entry keeps its
    // star in the next check.
    EXPECT_GT(view().GetHistory().Live().zoom, 0.0);
    EXPECT_EQ(MenuNow(), head + "Fit Page|Fit Width|-|Zoom In|Zoom Out");
    // The program's own strings leave the optimal size out of the menu.
    EXPECT_EQ(MenuNow().find("Optimal"), std::string::npos);
}

// The optimal-size switch is read in capitals, as the toolbar reads it: "no" in any letter case
// leaves the optimal size out of the menu, "yes" puts it in.
TEST_F(ViewCommands, TheOptimalSwitchIsReadInCapitals) {
    using varolis::testing::ResourceOverride;
    for (const char* value : {"NO", "no", "No"}) {
        // The override lives for one pass of the loop, and the menu is built within that pass. For
        // "no" the string table holds the line "301\tno\n".
        const ResourceOverride strings(ResourceOverride::Strings{std::string("301\t") + value + "\n"});
        EXPECT_EQ(MenuNow().find("Optimal"), std::string::npos) << value;
    }
    const ResourceOverride strings(ResourceOverride::Strings{"301\tyes\n"});
    EXPECT_NE(MenuNow().find("Optimal"), std::string::npos);
}

// A toolbar button and its view-menu entry run one command: on the book's cover, on a page at
// its fit, zoomed in, and on a web page, each button is enabled exactly when its entry is.
TEST_F(ViewCommands, EveryButtonIsEnabledExactlyWhenItsMenuEntryIs) {
    const auto expectAgreement = [&](const std::string& where) {
        PageFrame::Settle();
        const std::unique_ptr<wxMenu> menu = view().MakeViewMenu();
        int compared = 0;
        for (const ViewCommandTable::Command& command : ViewCommandTable::Table()) {
            // A command without a button or without a menu entry has nothing to compare.
            if (command.id == 0 || command.menuId == 0) continue;
            // The table's menuId includes kMenuIdBase while the menu's own items are numbered
            // without it, so the base comes off before the lookup.
            wxMenuItem* entry = menu->FindItem(command.menuId - KvView::kMenuIdBase);
            // An entry may be left out of the menu, as facing pages are where the section does not
            // allow them.
            if (!entry) continue;
            EXPECT_EQ(view().GetButton(command.id)->IsEnabled(), entry->IsEnabled())
                << where << ": " << entry->GetItemLabelText().utf8_string();
            ++compared;
        }
        // Skipped commands could let the loop pass without comparing anything. The two fits and
        // the two zoom steps already make four.
        EXPECT_GE(compared, 4) << where;
    };
    // No SetPage comes before this, so the walk relies on the frame opening on the cover.
    expectAgreement("the cover");
    Click(*view().GetButton(KvView::kNextPage));
    ASSERT_GE(view().GetHistory().Live().pageIndex, 0);
    Click(*view().GetButton(KvView::kFitPage));
    ASSERT_EQ(view().GetHistory().Live().zoom, KvView::kFitPageZoom);
    // Zoom Out is disabled here and enabled after the zoom in below, so the agreement is checked
    // for both states of the same button.
    ASSERT_FALSE(view().GetButton(KvView::kZoomOut)->IsEnabled());
    expectAgreement("a page at its fit");
    Click(*view().GetButton(KvView::kZoomIn));
    ASSERT_TRUE(view().GetButton(KvView::kZoomOut)->IsEnabled());
    expectAgreement("a page zoomed in");
    Click(*view().GetButton(KvView::kHelp));
    ASSERT_EQ(view().GetHistory().Live().displayKind, KvView::kShowsWebPage);
    expectAgreement("a web page");
}

TEST_F(ViewCommands, OnAWebPageEveryZoomEntryIsGrayed) {
    view().ShowHtmlPage("about:blank");
    PageFrame::Settle();
    const std::string head = view().GetSection()->IsFacingPagesAllowed() ? "Facing~|-|" : "";
    // The star stays on Fit Page although the entry is grayed: the check mark follows the zoom,
    // not whether the entry can be chosen.
    EXPECT_EQ(MenuNow(), head + "Fit Page*~|Fit Width~|-|Zoom In~|Zoom Out~");
}

TEST_F(ViewCommands, APageDescriptionSectionOffersOnlyTheZoomSteps) {
    Kv::Archive& catalogue = *view().GetCurrentCatalogue();
    std::int32_t bookIndex = -1;
    std::string name;
    // Both loops stop once a name is found, so bookIndex and name belong to the first matching
    // section.
    for (std::size_t b = 0; b < catalogue.GetBookCount() && name.empty(); ++b) {
        Kv::Book& book = *catalogue.GetBook(b);
        for (std::size_t i = 0; i < book.GetSectionCount() && name.empty(); ++i) {
            auto* section = dynamic_cast<Kv::Section*>(book.GetSection(i));
            // A section of another type gives a null cast, and a section may have no document;
            // both are passed over.
            const auto shown = section ? section->GetDocument(false) : nullptr;
            if (!shown || !shown->IsPageDescription()) continue;
            name = section->GetName();
            bookIndex = static_cast<std::int32_t>(b);
        }
    }
    ASSERT_FALSE(name.empty()) << "the sample has page-description pages";
    ASSERT_TRUE(view().OpenBookSection(nullptr, bookIndex, name, 0));
    const std::string menu = MenuNow();
    // "Zoom In" is seven characters long. Finding it at the very start also shows that no
    // separator is left over from the missing entries.
    EXPECT_EQ(menu.substr(0, 7), "Zoom In") << menu;
    EXPECT_EQ(menu.find("Fit"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Facing"), std::string::npos) << menu;
}

TEST_F(ViewCommands, TheHighlighterTogglesOnAPageAndIsRefusedOnACover) {
    ASSERT_TRUE(view().SetPage(KvView::kBookCover));
    bool told = false;
    // The answer must be registered before Toggle, because a modal dialog holds up the call that
    // shows it until it is closed.
    ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        told = true;
        ModalAnswers::Click(dialog, 1);
    });
    view().GetHighlighter().Toggle();
    EXPECT_TRUE(told) << "highlights cannot go on a cover";
    EXPECT_FALSE(view().GetHighlighter().IsOn());
    ASSERT_TRUE(view().SetPage(0));
    view().GetHighlighter().Toggle();
    EXPECT_TRUE(view().GetHighlighter().IsOn());
    // The highlighter and the page control each report the state, so both are checked after each
    // switch on this page.
    EXPECT_TRUE(view().GetPageControl()->IsHighlighterOn());
    view().GetHighlighter().Toggle();
    EXPECT_FALSE(view().GetHighlighter().IsOn());
    EXPECT_FALSE(view().GetPageControl()->IsHighlighterOn());
}

}  // namespace
