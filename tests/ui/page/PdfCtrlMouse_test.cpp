// The page control under the mouse and keys, as a person uses it: a click puts the caret on the
// word under it, the highlighter drag stores a highlight note in the book's notes file with the
// text it tints, up to where the button came up, each kind of link does what it should, a file
// link that leaves the book folder is refused, the link tip follows the mouse while the
// production tools are on, and the arrows move the caret. Every check after the mouse or a key
// waits for what it checks, with a deadline.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <memory>
#include <regex>
#include <string_view>

#include "book/BookFileLink.h"
#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "pdf/document/PdfLink.h"
#include "tests/testing/PdfFixture.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/page/TestPdfs.h"
#include "tests/ui/production/ScriptedHost.h"
#include "tests/ui/testing/ArrivingMouse.h"
#include "tests/ui/testing/HeldInput.h"
#include "tests/ui/testing/QueuedInput.h"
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
    // The screen point at the x of pdftotext's space on the word's line.
    wxPoint OnLine(const Word& word, double x) { return Screen(x, (word.yMin + word.yMax) / 2); }
    void Click(const wxPoint& at) { arriving.Click(at); }
    // Waits until the control has sent the message the number of times.
    void WaitForMessages(wxEventType type, std::size_t count, std::string_view what) {
        varolis::testing::PumpUntil([&] { return frame->Count(type) >= count; }, what);
    }
    // The highlighter on, storing into a notes file of its own in the scratch folder.
    void HighlightIntoNotes() {
        fs::create_directories(NotesFolder());
        PdfCtrl::NoteTarget target;
        target.notes = &notes;
        target.bookCode = "BOOK";
        target.bookYear = 2026;
        target.sectionIndex = 1;
        target.notesChanged = [this] { ++notesChanged; };
        control().SetNoteTarget(target);
        control().SetHighlighter(true);
    }
    fs::path NotesFolder() const { return scratch.path() / "notes"; }
    // The one note of the notes file as it reads back from the disk, once the control stored it.
    std::shared_ptr<Kv::StickyNote> StoredNote() {
        if (!varolis::testing::PumpUntil([&] { return notesChanged > 0; }, "the highlight note"))
            return nullptr;
        EXPECT_EQ(notesChanged, 1);
        Kv::StickyNoteList reread(NotesFolder().string(), "BOOK", 2026);
        reread.Load();
        EXPECT_EQ(reread.GetNotes().size(), 1u) << reread.GetFileName();
        return reread.GetNotes().empty() ? nullptr : reread.GetNotes().front();
    }

    varolis::testing::ScratchDir scratch;
    fs::path file;
    std::unique_ptr<OpenDocument> doc;
    FrameHolder frame;
    std::vector<Word> words;
    wxUIActionSimulator mouse;
    varolis::testing::ArrivingMouse arriving{control()};
    Kv::StickyNoteList notes{NotesFolder().string(), "BOOK", 2026};
    int notesChanged = 0;
};

TEST_F(PdfCtrlMouse, AClickPutsTheCaretOnTheWordUnderIt) {
    Click(Centre(Find(words, "Oak")));
    WaitForMessages(PAGECTRL_MESSAGE_SELECTION_V5R, 1, "the caret's message");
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
    WaitForMessages(PAGECTRL_MESSAGE_SELECTION_V5R, 1, "the caret's message");
    std::string before;
    control().GetCaretWordText(before);
    control().SetFocus();
    mouse.Char(WXK_DOWN);
    WaitForMessages(PAGECTRL_MESSAGE_SELECTION_V5R, 2, "the moved caret's message");
    std::string after;
    control().GetCaretWordText(after);
    EXPECT_NE(before, after);
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_SELECTION_V5R), 2u);
    control().ClearCaret();
    control().SetZoom(2.0);
    std::int32_t h = 0, v = 0;
    control().GetScrollPos(h, v);
    mouse.Char(WXK_DOWN);
    std::int32_t h2 = 0, v2 = 0;
    varolis::testing::PumpUntil(
        [&] {
            control().GetScrollPos(h2, v2);
            return v2 != v;
        },
        "the scroll of the key");
    EXPECT_EQ(v2, v + MFC_Controls::PageCtrl::kLineStep);
}

TEST_F(PdfCtrlMouse, TheHighlighterStoresAHighlightNoteInTheBooksNotesFile) {
    HighlightIntoNotes();
    const Word& from = Find(words, "Baker");
    const Word& to = Find(words, "Oak");
    const wxPoint oak = control().ScreenToClient(Centre(to));
    const wxColour oakBefore =
        varolis::testing::PixelAt(page_testing::Grab(control()), oak.x, oak.y - 6);
    arriving.MoveTo(OnLine(from, from.xMin));
    arriving.Down();
    arriving.MoveTo(OnLine(from, (from.xMax + to.xMin) / 2));
    arriving.MoveTo(OnLine(to, to.xMax - 1));
    ASSERT_TRUE(varolis::testing::PumpUntil(
        [&] {
            return varolis::testing::PixelAt(page_testing::Grab(control()), oak.x, oak.y - 6) !=
                   oakBefore;
        },
        "the drag to tint the last word"));
    varolis::testing::SaveForInspection(page_testing::Grab(control()), "highlighter_drag");
    arriving.Up();
    const std::shared_ptr<Kv::StickyNote> note = StoredNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetKind(), Kv::StickyNote::kHighlight);
    EXPECT_NE(note->GetTitle().find("Baker Bill 34 Oak"), std::string::npos) << note->GetTitle();
    EXPECT_EQ(note->GetTitle().find("Abbott"), std::string::npos) << note->GetTitle();
    EXPECT_EQ(note->GetTitle().find("Carter"), std::string::npos) << note->GetTitle();
    EXPECT_EQ(note->GetLocation().GetSectionIndex(), 1);
    EXPECT_EQ(note->GetLocation().GetPageIndex(), 0);
    ASSERT_EQ(note->GetLocation().GetRectangles().size(), 1u);
    const v5r::Rect rect = note->GetLocation().GetRectangles().front();
    EXPECT_NEAR(rect.x, from.xMin, 1.0);
    const wxImage picture = page_testing::Grab(control());
    varolis::testing::SaveForInspection(picture, "highlight_stored");
    const wxPoint bill = control().ScreenToClient(Centre(Find(words, "Bill")));
    const wxColour tinted = varolis::testing::PixelAt(picture, bill.x, bill.y - 6);
    EXPECT_GT(tinted.Red(), 200);
    EXPECT_LT(tinted.Blue(), 200) << "the stored highlight stays on screen in yellow";
}

// A drag begun inside a line's first letter tints that letter, and the note keeps it: the
// notes file, and the export that writes its text, hold the line from its first letter.
TEST_F(PdfCtrlMouse, AHighlightBegunInsideTheFirstLetterKeepsThatLetter) {
    HighlightIntoNotes();
    const Word& first = Find(words, "Abbott");
    const Word& last = Find(words, "555-0101");
    // Right of the middle of the "A" (Helvetica's is 0.667 of the 14 point size wide).
    const double inside = first.xMin + 0.7 * 0.667 * 14;
    arriving.MoveTo(OnLine(first, inside));
    arriving.Down();
    arriving.MoveTo(OnLine(first, (first.xMax + last.xMin) / 2));
    arriving.MoveTo(OnLine(last, last.xMax - 1));
    arriving.Up();
    const std::shared_ptr<Kv::StickyNote> note = StoredNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetTitle(), "Abbott Anna 12 Main Street 555-0101");
    EXPECT_EQ(note->GetTextForExport(), "Abbott Anna 12 Main Street 555-0101");
    // The paper of the letter's right half shows the highlight's yellow.
    const wxImage picture = page_testing::Grab(control());
    const wxPoint left = control().ScreenToClient(Screen(inside, first.yMin));
    const wxPoint right = control().ScreenToClient(Screen(first.xMin + 0.667 * 14, first.yMax));
    int yellow = 0;
    for (int y = left.y; y < right.y; ++y) {
        for (int x = left.x + 1; x < right.x; ++x) {
            const wxColour pixel = varolis::testing::PixelAt(picture, x, y);
            yellow += pixel.Red() > 200 && pixel.Green() > 200 && pixel.Blue() < 150;
        }
    }
    EXPECT_GT(yellow, 0) << varolis::testing::SaveForInspection(picture, "first_letter_highlight");
}

// A fast drag: the pointer runs over the words and the button comes up on the last one while
// the window is busy, so its moves and the release arrive together (the toolkit then hands on
// only the first of the moves). The release's place ends the drag.
TEST_F(PdfCtrlMouse, AFastHighlighterDragEndsWhereTheButtonComesUp) {
    varolis::testing::QueuedInput queued;
    ASSERT_TRUE(queued.Ready()) << "no XTest on the display";
    HighlightIntoNotes();
    const Word& from = Find(words, "Baker");
    const Word& to = Find(words, "Oak");
    arriving.MoveTo(OnLine(from, from.xMin));
    arriving.Down();
    queued.Move(OnLine(from, (from.xMax + to.xMin) / 2)).Move(OnLine(to, to.xMax - 1)).Release();
    queued.Send();
    const std::shared_ptr<Kv::StickyNote> note = StoredNote();
    ASSERT_NE(note, nullptr);
    EXPECT_NE(note->GetTitle().find("Baker Bill 34 Oak"), std::string::npos) << note->GetTitle();
    EXPECT_EQ(note->GetTitle().find("Avenue"), std::string::npos) << note->GetTitle();
}

// What a test stopped between the press and the release of a drag holds is let go before its
// windows go: the button comes up, no window keeps the mouse, and a click works again.
TEST_F(PdfCtrlMouse, ADragLeftHeldIsLetGoOf) {
    HighlightIntoNotes();
    const Word& from = Find(words, "Baker");
    arriving.MoveTo(OnLine(from, from.xMin));
    arriving.Down();
    ASSERT_TRUE(control().HasCapture());
    varolis::testing::LetGoOfHeldInput();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_FALSE(wxGetMouseState().LeftIsDown());
    control().SetHighlighter(false);
    Click(Screen(122, 792 - 735));
    WaitForMessages(PAGECTRL_MESSAGE_GOTO_V5R, 1, "the go-to link's message");
}

TEST_F(PdfCtrlMouse, AGoToLinkTurnsToItsPageAtItsFit) {
    Click(Screen(122, 792 - 735));
    WaitForMessages(PAGECTRL_MESSAGE_GOTO_V5R, 1, "the go-to link's message");
    ASSERT_NE(control().GetShownPage(), nullptr);
    EXPECT_EQ(control().GetShownPage()->GetPageIndex(), 1);
    EXPECT_EQ(control().GetZoom(), 0.0) << "FitH switches to fit width";
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_GOTO_V5R), 1u);
}

TEST_F(PdfCtrlMouse, AMapLinkArrivesWithTheMapLinkBase) {
    control().SetMapLinkBase("https://maps.example.org/find");
    Click(Screen(242, 792 - 735));
    WaitForMessages(PAGECTRL_MESSAGE_URL_V5R, 1, "the map link's message");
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
    WaitForMessages(PAGECTRL_MESSAGE_GOTOR_V5R, 1, "the other file's link message");
    ASSERT_EQ(frame->Count(PAGECTRL_MESSAGE_GOTOR_V5R), 1u);
    EXPECT_NE(frame->messages.back().link, nullptr);
    Click(Screen(482, 792 - 735));
    WaitForMessages(PAGECTRL_MESSAGE_LAUNCH_V5R, 1, "the launch link's message");
    ASSERT_EQ(frame->Count(PAGECTRL_MESSAGE_LAUNCH_V5R), 1u);
    EXPECT_EQ(outcome, "The link names a file outside the book's folder; it is not opened.");
}

TEST_F(PdfCtrlMouse, WithTheProductionToolsOnTheLinkTipFollowsTheMouseOverAWebLink) {
    arriving.MoveTo(Screen(220, 792 - 735));
    WaitForMessages(PAGECTRL_MESSAGE_FLYOVER_V5R, 1, "the web link's flyover message");
    EXPECT_EQ(control().GetLinkTip(), nullptr) << "no tip without the production tools";
    arriving.MoveTo(Screen(300, 792 - 400));
    ScriptedHost host;
    host.toolsOn = true;
    control().SetProductionHost(&host);
    const auto tipAt = [&](const wxPoint& mouse) {
        const MFC_Controls::LinkTipWindow* tip = control().GetLinkTip();
        return tip && tip->IsShown() &&
               tip->GetPosition() == mouse + wxPoint(MFC_Controls::LinkTipWindow::kOffset,
                                                     MFC_Controls::LinkTipWindow::kOffset);
    };
    const wxPoint first = Screen(220, 792 - 735);
    arriving.MoveTo(first);
    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return tipAt(first); },
                                            "the link tip beside the mouse over the link"));
    EXPECT_EQ(control().GetLinkTip()->GetText(), kMapLink);
    const wxPoint second = Screen(260, 792 - 740);
    arriving.MoveTo(second);
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return tipAt(second); },
                                            "the link tip to follow the mouse"));
    EXPECT_GE(frame->Count(PAGECTRL_MESSAGE_FLYOVER_V5R), 3u);
    arriving.MoveTo(Screen(300, 792 - 400));
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return !control().GetLinkTip()->IsShown(); },
                                            "the link tip to go once the mouse left the link"));
    control().SetProductionHost(nullptr);
}

}  // namespace
