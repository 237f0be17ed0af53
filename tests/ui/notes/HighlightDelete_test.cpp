// A highlight made with the highlighter on a listing page of the sample's yellow pages and
// deleted again through the page's context menu, as a person does it: the menu offers
// "Delete Highlight" only over the highlighted words, and choosing it takes the highlight off
// the page and out of the book's notes file.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <cmath>
#include <string>
#include <vector>

#include "pdf/devices/PdfDevice_InteractiveText.h"
#include "tests/ui/notes/NotesFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/skin/SkinButtonCtrl.h"

namespace {

using notes_testing::NotesFrame;
using page_testing::PageFrame;

// A line of an article on the shown page, in the page control's client pixels.
struct Line {
    std::string text;
    v5r::Rect box;
};

class HighlightDelete : public NotesFrame {
protected:
    // Front pages i, ii and iii, then Y-1, a page of listings.
    static constexpr std::int32_t kY1 = 3;

    void SetUp() override {
        NotesFrame::SetUp();
        ASSERT_TRUE(view().SetPage(kY1));
        PageFrame::Settle();
        page().Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            if (event.GetMenu()) menuShown = Entries(*event.GetMenu());
            event.Skip();
        });
    }

    static std::string Entries(wxMenu& menu) {
        std::string text;
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (!text.empty()) text += "|";
            text += item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string();
        }
        return text;
    }

    // The lines of the page's articles that are long enough to drag over, top to bottom.
    std::vector<Line> ArticleLines() {
        MFC_Controls::PdfScreenDevice& device = page().GetDevice();
        PdfDevice_InteractiveText& text = device.GetTextDevice();
        std::vector<Line> lines;
        for (auto it = text.Begin(); it != text.End(); ++it) {
            const v5r::Rect box = it->second.GetBox(0, -1);
            const v5r::Point centre = box.GetCenter();
            if (box.width < 40 || !device.IsArticleAt(centre.x, centre.y)) continue;
            lines.push_back({it->second.GetText(), box});
        }
        return lines;
    }

    wxPoint Screen(double x, double y) {
        return page().ClientToScreen(
            wxPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
    }

    // Pixels of the line's box that show the highlighter's yellow over the white paper.
    int YellowIn(const v5r::Rect& box) {
        const wxImage picture = page_testing::Grab(page());
        int count = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
                const wxColour pixel = varolis::testing::PixelAt(picture, x, y);
                if (pixel.Red() > 200 && pixel.Green() > 200 && pixel.Blue() < 150) ++count;
            }
        }
        return count;
    }

    // Right-clicks at the point and answers the context menu with the keys once it is up
    // (a loaded machine may take a second to show it); the menu's entries are kept.
    void RightClickAnswering(const wxPoint& screen, std::vector<int> keys) {
        menuShown.clear();
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [this, keys](wxTimerEvent&) {
            for (int key : keys) mouse.Char(key);
        });
        MoveTo(screen);
        answer.StartOnce(1200);
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        PageFrame::Settle();
        ASSERT_TRUE(WaitFor([&] { return !menuShown.empty() && !answer.IsRunning(); }));
        PageFrame::Settle();
    }

    std::size_t HighlightsInFile() {
        std::size_t count = 0;
        for (const auto& note : ReadFile()) {
            if (note->GetKind() == Kv::StickyNote::kHighlight) ++count;
        }
        return count;
    }

    std::string menuShown;
};

TEST_F(HighlightDelete, TheContextMenuDeletesTheHighlightUnderThePointOnly) {
    const std::vector<Line> lines = ArticleLines();
    ASSERT_GE(lines.size(), 3u);
    const Line& marked = lines[0];
    const Line& other = lines[2];
    const double middle = marked.box.y + marked.box.height / 2;
    ASSERT_EQ(YellowIn(marked.box), 0) << "the paper under the line is white";

    ClickAt(Centre(*view().GetButton(KvView::kAddHighlight)));
    ASSERT_TRUE(view().GetHighlighter().IsOn());
    Drag(Screen(marked.box.x + 1, middle), Screen(marked.box.x + marked.box.width - 1, middle));
    ASSERT_EQ(HighlightsInFile(), 1u) << marked.text;
    // The drag began and ended inside the line's first and last letters, which the tint covers:
    // the note keeps the line's text whole.
    for (const auto& note : ReadFile()) {
        if (note->GetKind() == Kv::StickyNote::kHighlight) EXPECT_EQ(note->GetTitle(), marked.text);
    }
    const int yellow = YellowIn(marked.box);
    EXPECT_GT(yellow, marked.box.width * marked.box.height / 4) << "the highlight shows";

    // Away from the highlight the menu has no delete entry; the right-click has switched the
    // highlighter off.
    RightClickAnswering(Screen(other.box.x + other.box.width / 2, other.box.y + other.box.height / 2),
                        {WXK_ESCAPE});
    EXPECT_EQ(menuShown.find("Delete Highlight"), std::string::npos) << menuShown;
    EXPECT_FALSE(view().GetHighlighter().IsOn());
    EXPECT_FALSE(page().IsHighlighterOn());
    EXPECT_EQ(HighlightsInFile(), 1u);

    RightClickAnswering(Screen(marked.box.x + marked.box.width / 2, middle), {WXK_DOWN, WXK_RETURN});
    EXPECT_EQ(menuShown.rfind("Delete Highlight|-|", 0), 0u) << menuShown;
    EXPECT_EQ(HighlightsInFile(), 0u);
    EXPECT_TRUE(view().GetNotes()->GetNotes().empty());
    PageFrame::Settle();
    EXPECT_EQ(YellowIn(marked.box), 0) << "the highlight is gone from the page";
}

}  // namespace
