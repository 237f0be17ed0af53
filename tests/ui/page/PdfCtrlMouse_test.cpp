// The page control under the mouse and keys, as a person uses it: a click puts the caret on the
// word under it, the highlighter drag stores a highlight note in the book's notes file, each
// kind of link does what it should, a file link that leaves the book folder is refused, the
// link tip follows the mouse while the production tools are on, and the arrows move the caret.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <regex>

#include "book/BookFileLink.h"
#include "book/StickyNoteList.h"
#include "pdf/document/PdfLink.h"
#include "tests/testing/PdfFixture.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/page/TestPdfs.h"
#include "tests/ui/production/ScriptedHost.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/page/LinkTipWindow.h"

namespace {

using namespace page_testing;

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;  // pdftotext's box: points from the top-left corner
};

std::vector<Word> WordsOf(const fs::path& file) {
    const std::string html = varolis::testing::RunTool(
        "pdftotext -bbox -f 1 -l 1 " + varolis::testing::ShellQuote(file.string()) + " -");
    const std::regex word(
        R"rx(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)rx");
    std::vector<Word> words;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it) {
        words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4])});
    }
    return words;
}

const Word& Find(const std::vector<Word>& words, const std::string& text) {
    for (const Word& word : words) {
        if (word.text == text) return word;
    }
    ADD_FAILURE() << "no word " << text;
    return words.front();
}

class PdfCtrlMouse : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(scratch.path() / "BOOK26");
        std::ofstream(scratch.path() / "outside.txt") << "not the book's\n";
        file = WriteLinkPages(scratch.path() / "BOOK26");
        doc = std::make_unique<OpenDocument>(file);
        control().SetPage(doc->Page(0));
        control().SetZoom(1.0);
        page_testing::Grab(control());
        words = WordsOf(file);
    }
    void TearDown() override { control().SetPage(nullptr); }

    PdfCtrl& control() { return *frame->control; }
    // The screen point of a point of pdftotext's space on the first page.
    wxPoint Screen(double x, double yFromTop) {
        const v5r::Point client = control().PageToDevicePoint({x, 792 - yFromTop});
        return control().ClientToScreen(
            wxPoint(static_cast<int>(client.x), static_cast<int>(client.y)));
    }
    wxPoint Centre(const Word& word) {
        return Screen((word.xMin + word.xMax) / 2, (word.yMin + word.yMax) / 2);
    }
    void Click(const wxPoint& at) {
        mouse.MouseMove(at);
        PageFrame::Settle();
        mouse.MouseClick();
        PageFrame::Settle();
    }

    varolis::testing::ScratchDir scratch;
    fs::path file;
    std::unique_ptr<OpenDocument> doc;
    FrameHolder frame;
    std::vector<Word> words;
    wxUIActionSimulator mouse;
};

TEST_F(PdfCtrlMouse, AClickPutsTheCaretOnTheWordUnderIt) {
    Click(Centre(Find(words, "Oak")));
    ASSERT_TRUE(control().HasSelection());
    std::string text;
    EXPECT_EQ(control().GetCaretWordText(text), 1);
    EXPECT_NE(text.find("Oak"), std::string::npos) << text;
    EXPECT_EQ(text.find("Abbott"), std::string::npos) << text;
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_SELECTION_V5R), 1u);
    const wxImage picture = page_testing::Grab(control());
    varolis::testing::SaveForInspection(picture, "caret_on_oak");
    // The caret's line is tinted toward the highlight colour (red by default): the white
    // beside the word turns pink, the line above stays white.
    const wxPoint oak = control().ScreenToClient(Centre(Find(words, "Oak")));
    const Word& above = Find(words, "Abbott");
    const wxPoint line =
        control().ScreenToClient(Screen(above.xMin, (above.yMin + above.yMax) / 2));
    EXPECT_EQ(varolis::testing::PixelAt(picture, oak.x, oak.y - 7), wxColour(255, 192, 192));
    EXPECT_EQ(varolis::testing::PixelAt(picture, line.x - 3, line.y), *wxWHITE);
}

TEST_F(PdfCtrlMouse, DownMovesTheCaretAndWithoutACaretScrolls) {
    Click(Centre(Find(words, "Baker")));
    std::string before;
    control().GetCaretWordText(before);
    control().SetFocus();
    mouse.Char(WXK_DOWN);
    PageFrame::Settle();
    std::string after;
    control().GetCaretWordText(after);
    EXPECT_NE(before, after);
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_SELECTION_V5R), 2u);
    control().ClearCaret();
    control().SetZoom(2.0);
    std::int32_t h = 0, v = 0;
    control().GetScrollPos(h, v);
    mouse.Char(WXK_DOWN);
    PageFrame::Settle();
    std::int32_t h2 = 0, v2 = 0;
    control().GetScrollPos(h2, v2);
    EXPECT_EQ(v2, v + MFC_Controls::PageCtrl::kLineStep);
}

TEST_F(PdfCtrlMouse, TheHighlighterStoresAHighlightNoteInTheBooksNotesFile) {
    const fs::path notesFolder = scratch.path() / "notes";
    fs::create_directories(notesFolder);
    Kv::StickyNoteList notes(notesFolder.string(), "BOOK", 2026);
    int changed = 0;
    PdfCtrl::NoteTarget target;
    target.notes = &notes;
    target.bookCode = "BOOK";
    target.bookYear = 2026;
    target.sectionIndex = 1;
    target.notesChanged = [&changed] { ++changed; };
    control().SetNoteTarget(target);
    control().SetHighlighter(true);
    const Word& from = Find(words, "Baker");
    const Word& to = Find(words, "Oak");
    const wxPoint oak = control().ScreenToClient(Centre(to));
    const wxColour oakBefore =
        varolis::testing::PixelAt(page_testing::Grab(control()), oak.x, oak.y - 6);
    mouse.MouseMove(Screen(from.xMin, (from.yMin + from.yMax) / 2));
    PageFrame::Settle();
    mouse.MouseDown();
    PageFrame::Settle();
    mouse.MouseMove(Screen((from.xMax + to.xMin) / 2, (from.yMin + from.yMax) / 2));
    PageFrame::Settle();
    mouse.MouseMove(Screen(to.xMax - 1, (to.yMin + to.yMax) / 2));
    // The release must come after the control has followed the pointer to the last word, which
    // a busy machine may deliver late.
    ASSERT_TRUE(varolis::testing::PumpUntil(
        [&] {
            return varolis::testing::PixelAt(page_testing::Grab(control()), oak.x, oak.y - 6) !=
                   oakBefore;
        },
        "the drag to reach the last word"));
    varolis::testing::SaveForInspection(page_testing::Grab(control()), "highlighter_drag");
    mouse.MouseUp();
    PageFrame::Settle();
    EXPECT_EQ(changed, 1);
    Kv::StickyNoteList reread(notesFolder.string(), "BOOK", 2026);
    reread.Load();
    ASSERT_EQ(reread.GetNotes().size(), 1u) << reread.GetFileName();
    const Kv::StickyNote& note = *reread.GetNotes().front();
    EXPECT_EQ(note.GetKind(), Kv::StickyNote::kHighlight);
    EXPECT_NE(note.GetTitle().find("Baker Bill 34 Oak"), std::string::npos) << note.GetTitle();
    EXPECT_EQ(note.GetTitle().find("Abbott"), std::string::npos) << note.GetTitle();
    EXPECT_EQ(note.GetTitle().find("Carter"), std::string::npos) << note.GetTitle();
    EXPECT_EQ(note.GetLocation().GetSectionIndex(), 1);
    EXPECT_EQ(note.GetLocation().GetPageIndex(), 0);
    ASSERT_EQ(note.GetLocation().GetRectangles().size(), 1u);
    const v5r::Rect rect = note.GetLocation().GetRectangles().front();
    EXPECT_NEAR(rect.x, from.xMin, 1.0);
    const wxImage picture = page_testing::Grab(control());
    varolis::testing::SaveForInspection(picture, "highlight_stored");
    const wxPoint bill = control().ScreenToClient(Centre(Find(words, "Bill")));
    const wxColour tinted = varolis::testing::PixelAt(picture, bill.x, bill.y - 6);
    EXPECT_GT(tinted.Red(), 200);
    EXPECT_LT(tinted.Blue(), 200) << "the stored highlight stays on screen in yellow";
}

TEST_F(PdfCtrlMouse, AGoToLinkTurnsToItsPageAtItsFit) {
    Click(Screen(122, 792 - 735));
    ASSERT_NE(control().GetShownPage(), nullptr);
    EXPECT_EQ(control().GetShownPage()->GetPageIndex(), 1);
    EXPECT_EQ(control().GetZoom(), 0.0) << "FitH switches to fit width";
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_GOTO_V5R), 1u);
}

TEST_F(PdfCtrlMouse, AMapLinkArrivesWithTheMapLinkBase) {
    control().SetMapLinkBase("https://maps.example.org/find");
    Click(Screen(242, 792 - 735));
    ASSERT_EQ(frame->Count(PAGECTRL_MESSAGE_URL_V5R), 1u);
    EXPECT_EQ(frame->messages.back().text, "https://maps.example.org/find?q=Main+Street");
    EXPECT_EQ(control().MapLinkAddress("https://other.example.org/geomaps"),
              "https://other.example.org/geomaps");
}

TEST_F(PdfCtrlMouse, LinksToOtherFilesGoToTheParentAndAFileOutsideTheBookIsRefused) {
    std::string outcome = "not asked";
    frame->panel->Bind(PAGECTRL_MESSAGE_LAUNCH_V5R, [&](RegisteredMessageEvent& event) {
        auto& link = const_cast<PdfLink&>(*event.link);
        std::string path;
        link.GetFileSpec().GetPath(path);
        outcome = Kv::BookFileLink::Open(path, (scratch.path() / "BOOK26").string(),
                                         [](const std::string&) { return true; });
        event.Skip();
    });
    Click(Screen(362, 792 - 735));
    ASSERT_EQ(frame->Count(PAGECTRL_MESSAGE_GOTOR_V5R), 1u);
    EXPECT_NE(frame->messages.back().link, nullptr);
    Click(Screen(482, 792 - 735));
    ASSERT_EQ(frame->Count(PAGECTRL_MESSAGE_LAUNCH_V5R), 1u);
    EXPECT_EQ(outcome, "The link names a file outside the book's folder; it is not opened.");
}

TEST_F(PdfCtrlMouse, WithTheProductionToolsOnTheLinkTipFollowsTheMouseOverAWebLink) {
    mouse.MouseMove(Screen(220, 792 - 735));
    PageFrame::Settle();
    EXPECT_EQ(control().GetLinkTip(), nullptr) << "no tip without the production tools";
    mouse.MouseMove(Screen(300, 792 - 400));
    PageFrame::Settle();
    ScriptedHost host;
    host.toolsOn = true;
    control().SetProductionHost(&host);
    const wxPoint first = Screen(220, 792 - 735);
    mouse.MouseMove(first);
    PageFrame::Settle();
    ASSERT_NE(control().GetLinkTip(), nullptr);
    EXPECT_TRUE(control().GetLinkTip()->IsShown());
    EXPECT_EQ(control().GetLinkTip()->GetText(), kMapLink);
    EXPECT_EQ(control().GetLinkTip()->GetPosition(),
              first + wxPoint(MFC_Controls::LinkTipWindow::kOffset,
                              MFC_Controls::LinkTipWindow::kOffset));
    const wxPoint second = Screen(260, 792 - 740);
    mouse.MouseMove(second);
    PageFrame::Settle();
    EXPECT_EQ(control().GetLinkTip()->GetPosition(),
              second + wxPoint(MFC_Controls::LinkTipWindow::kOffset,
                               MFC_Controls::LinkTipWindow::kOffset));
    EXPECT_GE(frame->Count(PAGECTRL_MESSAGE_FLYOVER_V5R), 2u);
    mouse.MouseMove(Screen(300, 792 - 400));
    varolis::testing::PumpUntil([&] { return !control().GetLinkTip()->IsShown(); },
                                "the link tip to go once the mouse left the link");
    control().SetProductionHost(nullptr);
}

}  // namespace
