// The production tools in the program's own window, on a copy of the sample catalogue: with
// production tools and URL mode switched on, an area dragged over the shown page asks for a
// URL in the program's prompt, and the typed URL becomes a link of that page in its PDF file,
// as qpdf reads it back. In clean-up logging the three logging buttons choose what a click or
// a drag logs (a comment typed into the comment dialog, a link, an area to rasterize); in
// continuous URL mode Escape asks for the URL of the links placed, on a page or a spread. A
// tool whose change cannot be saved (the disk full) tells it naming the PDF file, which stays
// as it was with nothing left beside it; the change is gone from the window too, so the next
// change saved does not carry it.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/dialogs/KvCommentStrDlg.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::ClickMiddleOf;
using varolis::testing::ModalAnswers;

// Drags the mouse over the window's page control between two points given as fractions of its
// width and height, over its middle unless told.
void DragOverThePage(MFC_Controls::PdfCtrl& control, wxRealPoint from = {1.0 / 3, 1.0 / 3},
                     wxRealPoint to = {0.5, 0.5}) {
    const wxRect area = control.GetScreenRect();
    const auto at = [&area](wxRealPoint fraction) {
        return wxPoint(area.GetLeft() + static_cast<int>(area.GetWidth() * fraction.x),
                       area.GetTop() + static_cast<int>(area.GetHeight() * fraction.y));
    };
    wxUIActionSimulator mouse;
    mouse.MouseMove(at(from));
    PageFrame::Settle();
    mouse.MouseDown();
    PageFrame::Settle();
    mouse.MouseMove(at(to));
    PageFrame::Settle();
    mouse.MouseUp();
    PageFrame::Settle();
}

// Escape typed into the page in continuous URL mode, and the prompt for the links placed
// answered.
void EscapeToTheUrlPrompt(MFC_Controls::PdfCtrl& control) {
    control.SetFocus();
    PageFrame::Settle();
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    varolis::testing::PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; },
                                "the dialog answered");
}

void PressHotKey(MFC_Controls::PdfCtrl& control, char letter, bool message);

// The prompt "Enter URL:" answered with the URL; then, when given, what happens as it closes.
void ExpectUrlPrompt(const char* url, const std::function<void()>& then = {}) {
    ModalAnswers::Instance().ExpectShown([url, then](wxDialog& d) {
        auto* edit = dynamic_cast<wxTextCtrl*>(d.FindWindow(1184));
        ASSERT_NE(edit, nullptr);
        edit->ChangeValue(wxString::FromUTF8(url));
        if (then) then();
        ModalAnswers::Click(d, 1);
    });
}

// The colour and border of the file's link annotation to the URL, as qpdf reads them: "[C]
// [Border]".
std::string LinkFrameOf(const fs::path& pdf, const std::string& url) {
    const std::string script =
        "import json,sys\n"
        "objects=json.load(sys.stdin)['qpdf'][1]\n"
        "for o in objects.values():\n"
        "    v=o.get('value')\n"
        "    if isinstance(v,dict) and isinstance(v.get('/A'),dict) and "
        "v['/A'].get('/URI')==sys.argv[1]:\n"
        "        print(json.dumps(v.get('/C')),json.dumps(v.get('/Border')),end='')\n";
    return varolis::testing::RunTool("qpdf --json=2 --json-key=qpdf " +
                                     varolis::testing::ShellQuote(pdf.string()) + " | python3 -c " +
                                     varolis::testing::ShellQuote(script) + " " +
                                     varolis::testing::ShellQuote("u:" + url));
}

// The indexes of the pages whose annotations hold a link to the URL, as qpdf reads them.
std::string PagesLinkingTo(const fs::path& pdf, const std::string& url) {
    const std::string script =
        "import json,sys\n"
        "d=json.load(sys.stdin)\n"
        "objs=d['qpdf'][1]\n"
        "def value(v):\n"
        "    return objs['obj:'+v]['value'] if isinstance(v,str) else v\n"
        "found=[]\n"
        "for i,p in enumerate(d['pages']):\n"
        "    for a in value(value(p['object']).get('/Annots',[])):\n"
        "        action=value(a).get('/A')\n"
        "        if isinstance(action,dict) and action.get('/URI')==sys.argv[1]: found.append(str(i))\n"
        "print(' '.join(found),end='')\n";
    return varolis::testing::RunTool("qpdf --json=2 " + varolis::testing::ShellQuote(pdf.string()) +
                                     " | python3 -c " + varolis::testing::ShellQuote(script) + " " +
                                     varolis::testing::ShellQuote("u:" + url));
}

// The names in a folder, to see that a tool left nothing behind.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A tool whose change cannot be saved, the disk full from the last answer the user gives it:
// the message names the PDF file in the program's words, the file and its folder are as they
// were, and the window goes on. A link placed afterwards is saved without the lost change.
TEST(ProductionView, AToolWhoseChangeCannotBeSavedTellsItNamingThePdfAndChangesNothing) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    const struct {
        const char* name;
        ProductionModes::Flag mode;
        // The change is saved after the URL prompt (else after the tool's question), which
        // continuous URL mode shows on Escape.
        bool asksUrl;
        bool escape;
    } cases[] = {
        {"a link", ProductionModes::kUrl, true, false},
        {"links placed in continuous URL mode", ProductionModes::kContinuousUrl, true, true},
        {"a rasterized area", ProductionModes::kRasterize, false, false},
    };
    for (const auto& c : cases) {
        varolis::testing::CopiedSample sample;
        ASSERT_TRUE(sample.Open()) << c.name;
        KvApp& app = KvApp::Get();
        KvView& view = *sample.frame->GetView();
        MFC_Controls::PdfCtrl& control = *view.GetPageControl();
        // A page of listings, whose articles the continuous links meet.
        ASSERT_TRUE(view.SetPage(4)) << c.name;
        PageFrame::Settle();
        const fs::path pdf = sample.YellowPdf();
        const std::string original = varolis::testing::ScratchDir::Read(pdf);
        const std::vector<std::string> before = NamesIn(pdf.parent_path());
        app.Production().ClearAll();
        app.Production().ToggleTools();
        app.Production().ToggleMode(c.mode);

        std::optional<varolis::testing::FileSizeLimit> full;
        const auto fill = [&full] { full.emplace(4096); };
        std::string told;
        const auto expectTold = [&] {
            ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK, [&](wxDialog& d) {
                full.reset();
                if (auto* box = dynamic_cast<KvAskTellDlg*>(&d)) told = box->GetText();
            });
        };
        if (c.asksUrl) {
            if (c.escape) ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
            if (!c.escape) ExpectUrlPrompt("https://example.com/not-saved", fill);
        } else {
            ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK,
                                                    [&fill](wxDialog&) { fill(); });
        }
        if (!c.escape) expectTold();
        DragOverThePage(control);
        if (c.escape) {
            ExpectUrlPrompt("https://example.com/not-saved", fill);
            expectTold();
            EscapeToTheUrlPrompt(control);
        }
        varolis::testing::PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; },
                                    "the tool's dialogs answered");
        full.reset();
        EXPECT_EQ(told, "The PDF file " + pdf.string() +
                            " could not be saved, so the change was not made.")
            << c.name;
        EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf), original) << c.name;
        EXPECT_EQ(NamesIn(pdf.parent_path()), before) << c.name;
        EXPECT_TRUE(sample.frame->IsShown()) << c.name;

        // The disk has room again: a link placed now is saved, and nothing of the lost change.
        app.Production().ClearAll();
        app.Production().ToggleTools();
        app.Production().ToggleMode(ProductionModes::kUrl);
        ExpectUrlPrompt("https://example.com/saved");
        DragOverThePage(control, {0.6, 0.6}, {0.7, 0.7});
        varolis::testing::PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; },
                                    "the URL prompt answered");
        const std::string saved = varolis::testing::ScratchDir::Read(pdf);
        EXPECT_TRUE(saved.starts_with(original)) << c.name;
        EXPECT_TRUE(varolis::testing::QpdfChecks(pdf)) << c.name;
        const std::string objects = varolis::testing::RunTool(
            "qpdf --json=2 " + varolis::testing::ShellQuote(pdf.string()));
        EXPECT_NE(objects.find("https://example.com/saved"), std::string::npos) << c.name;
        EXPECT_EQ(objects.find("https://example.com/not-saved"), std::string::npos) << c.name;
        EXPECT_EQ(Occurrences(saved, "/Image"), Occurrences(original, "/Image")) << c.name;
    }
}

TEST(ProductionView, TheLoggingButtonsChooseWhatAClickOrADragLogs) {
    varolis::testing::CopiedSample sample;
    ASSERT_TRUE(sample.Open());
    KvApp& app = KvApp::Get();
    KvView& view = *sample.frame->GetView();
    MFC_Controls::PdfCtrl& control = *view.GetPageControl();
    const fs::path pdf = sample.YellowPdf();
    const std::string original = varolis::testing::ScratchDir::Read(pdf);
    app.SetProductionMode(5, nullptr);
    const fs::path log = sample.scratch / "sample" / "production.log";
    const fs::path comments = sample.scratch / "sample" / "production.cmt";
    app.Production().logPath = log.string();
    app.Production().commentPath = comments.string();
    for (int id : {KvView::kCommentKind0, KvView::kCommentKind1, KvView::kCommentKind2}) {
        ASSERT_TRUE(view.GetButton(id)->IsShownOnScreen()) << id;
    }
    EXPECT_EQ(view.GetProduction().GetHost().GetLoggingChoice(), 0);
    const int page = view.GetPageIndex() + 1;

    // Comments: a click on the page opens the comment dialog; its text, line breaks and all,
    // goes into the comment file.
    ClickMiddleOf(*view.GetButton(KvView::kCommentKind2));
    EXPECT_EQ(view.GetProduction().GetHost().GetLoggingChoice(), 2);
    ModalAnswers::Instance().ExpectShown([](wxDialog& d) {
        auto* box = dynamic_cast<wxTextCtrl*>(
            d.FindWindow(MFC_Application_Framework::KvCommentStrDlg::kCommentBox));
        ASSERT_NE(box, nullptr);
        box->ChangeValue(wxS("Ad on the left is cut off"));
        ModalAnswers::Click(d, MFC_Application_Framework::KvCommentStrDlg::IDOK);
    });
    ClickMiddleOf(control);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(varolis::testing::ScratchDir::Read(comments),
              "Page: " + std::to_string(page) + " - Ad on the left is cut off\n");

    // Links: a drag asks for the URL and logs it, the PDF untouched.
    ClickMiddleOf(*view.GetButton(KvView::kCommentKind1));
    EXPECT_EQ(view.GetProduction().GetHost().GetLoggingChoice(), 1);
    ExpectUrlPrompt("https://example.com/logged");
    DragOverThePage(control);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);

    // Areas to rasterize: a drag asks, and the area is logged.
    ClickMiddleOf(*view.GetButton(KvView::kCommentKind0));
    EXPECT_EQ(view.GetProduction().GetHost().GetLoggingChoice(), 0);
    std::string question;
    ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK, [&question](wxDialog& d) {
        question = dynamic_cast<KvAskTellDlg&>(d).GetText();
    });
    DragOverThePage(control);
    EXPECT_EQ(question, "Do you wish to log this selection to be rasterized?");

    const std::string lines = varolis::testing::ScratchDir::Read(log);
    const std::size_t url = lines.find("|URL|");
    const std::size_t ras = lines.find("|RAS|");
    ASSERT_NE(url, std::string::npos) << lines;
    ASSERT_NE(ras, std::string::npos) << lines;
    EXPECT_LT(url, ras);
    EXPECT_NE(
        lines.find("/C [0 0 1] /Border [0 0 1] /A << /S /URI /URI (https://example.com/logged) >>"),
        std::string::npos)
        << lines;
    EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf), original);
}

TEST(ProductionView, EscapeInContinuousUrlModeAsksForTheUrlOfThePlacedLinks) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    varolis::testing::CopiedSample sample;
    ASSERT_TRUE(sample.Open());
    KvApp& app = KvApp::Get();
    MFC_Controls::PdfCtrl& control = *sample.frame->GetView()->GetPageControl();
    app.Production().ClearAll();
    app.Production().ToggleTools();
    app.Production().ToggleMode(ProductionModes::kContinuousUrl);
    // On a page of listings the area meets their articles: the link goes in all the same.
    ASSERT_TRUE(sample.frame->GetView()->SetPage(4));
    PageFrame::Settle();
    ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
    DragOverThePage(control);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    ASSERT_TRUE(control.HasPendingLinks());

    ExpectUrlPrompt("https://example.com/continued");
    EscapeToTheUrlPrompt(control);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_FALSE(control.HasPendingLinks());
    EXPECT_TRUE(varolis::testing::QpdfChecks(sample.YellowPdf()));
    EXPECT_NE(varolis::testing::RunTool("qpdf --json=2 " +
                                        varolis::testing::ShellQuote(sample.YellowPdf().string()))
                  .find("https://example.com/continued"),
              std::string::npos);
    EXPECT_EQ(LinkFrameOf(sample.YellowPdf(), "https://example.com/continued"),
              "[0, 0, 1] [0, 0, 1]");
}

// Continuous URL mode on a spread: a link placed over its right page, turned on and given its
// address with the keys a person uses, is a link with that address of the right page's file.
TEST(ProductionView, ContinuousUrlModeOnASpreadSavesTheTypedAddress) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf", "python3");
    varolis::testing::CopiedSample sample;
    ASSERT_TRUE(sample.Open());
    KvView& view = *sample.frame->GetView();
    MFC_Controls::PdfCtrl& control = *view.GetPageControl();
    PressHotKey(control, 'P', true);
    PressHotKey(control, 'W', true);
    ASSERT_TRUE(KvApp::Get().IsContinuousUrlMode());
    ClickMiddleOf(*view.GetButton(KvView::kFacing));
    ASSERT_NE(control.GetPage(), nullptr);
    ASSERT_TRUE(control.GetPage()->IsDoubleTruck());
    const std::int32_t right = control.GetPage()->GetPageIndex() + 1;

    // Over the right page, away from the middle where the two pages meet; the area meets the
    // listings' articles, and the link goes in all the same.
    ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
    DragOverThePage(control, {0.6, 0.25}, {0.8, 1.0 / 3});
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    ASSERT_TRUE(control.HasPendingLinks());

    ExpectUrlPrompt("https://example.com/on-the-spread");
    EscapeToTheUrlPrompt(control);
    EXPECT_FALSE(control.HasPendingLinks());
    EXPECT_TRUE(varolis::testing::QpdfChecks(sample.YellowPdf()));
    EXPECT_EQ(PagesLinkingTo(sample.YellowPdf(), "https://example.com/on-the-spread"),
              std::to_string(right));
}

TEST(ProductionView, AUrlTypedIntoThePromptBecomesALinkOfTheShownPage) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    varolis::testing::CopiedSample sample;
    ASSERT_TRUE(sample.Open());
    KvApp& app = KvApp::Get();
    MFC_Controls::PdfCtrl& control = *sample.frame->GetView()->GetPageControl();
    ASSERT_NE(control.GetShownPage(), nullptr);
    const fs::path pdf = control.GetShownPage()->GetDocument()->GetPath();
    ASSERT_EQ(pdf, sample.YellowPdf());
    const fs::path log = sample.scratch / "sample" / "production.log";
    app.Production().ClearAll();
    app.Production().ToggleTools();
    app.Production().ToggleMode(ProductionModes::kUrl);
    app.Production().logPath = log.string();

    ExpectUrlPrompt("https://example.com/from-the-view");
    DragOverThePage(control);
    varolis::testing::PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; },
                                "the dialog answered");
    PageFrame::Settle();
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);

    EXPECT_TRUE(varolis::testing::QpdfChecks(pdf));
    EXPECT_NE(
        varolis::testing::RunTool("qpdf --json=2 " + varolis::testing::ShellQuote(pdf.string()))
            .find("https://example.com/from-the-view"),
        std::string::npos);
    EXPECT_EQ(LinkFrameOf(pdf, "https://example.com/from-the-view"), "[0, 0, 1] [0, 0, 1]");
}

// Ctrl+Shift and the letter typed into the page; a message the key shows is answered.
void PressHotKey(MFC_Controls::PdfCtrl& control, char letter, bool message) {
    if (message) ModalAnswers::Instance().ExpectAnswered(wxID_OK);
    control.SetFocus();
    PageFrame::Settle();
    wxUIActionSimulator keys;
    keys.Char(letter, wxMOD_CONTROL | wxMOD_SHIFT);
    PageFrame::Settle();
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << letter;
}

// The pixels of the page as painted that show the listings page's paper, RGB(255,245,184).
std::size_t PaperPixels(MFC_Controls::PdfCtrl& control, const std::string& name) {
    const wxImage picture = page_testing::Grab(control);
    varolis::testing::SaveForInspection(picture, name);
    std::size_t paper = 0;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            paper += picture.GetRed(x, y) == 255 && picture.GetGreen(x, y) == 245 &&
                     picture.GetBlue(x, y) == 184;
        }
    }
    return paper;
}

TEST(ProductionView, TheTextOverlayKeyDrawsThePageWithoutItsTextAndTheCaretLayerOff) {
    varolis::testing::CopiedSample sample;
    ASSERT_TRUE(sample.Open());
    KvView& view = *sample.frame->GetView();
    MFC_Controls::PdfCtrl& control = *view.GetPageControl();
    for (int turn = 0; turn < 3; ++turn) ClickMiddleOf(*view.GetButton(KvView::kNextPage));
    ASSERT_EQ(view.GetPageIndex(), 3);
    const std::size_t withText = PaperPixels(control, "overlay-off");
    ASSERT_GT(withText, 10000u);
    PressHotKey(control, 'P', true);
    PressHotKey(control, 'T', false);
    ASSERT_TRUE(KvApp::Get().Production().Get(ProductionModes::kOverlayB));
    // The words gone, their place shows paper.
    const std::size_t withoutText = PaperPixels(control, "overlay-b");
    EXPECT_GT(withoutText, withText + withText / 10) << "the text is still drawn";
    // No click puts the caret on a word while the overlay is on.
    const wxRect area = control.GetScreenRect();
    wxUIActionSimulator mouse;
    for (int step = 4; step < 40; step += 6) {
        mouse.MouseMove(area.GetLeft() + area.GetWidth() * (1 + step % 3) / 5,
                        area.GetTop() + area.GetHeight() * step / 40);
        PageFrame::Settle();
        mouse.MouseClick();
        PageFrame::Settle();
        EXPECT_FALSE(control.HasSelection());
    }
    PressHotKey(control, 'T', false);
    EXPECT_EQ(PaperPixels(control, "overlay-off-again"), withText);
    PressHotKey(control, 'P', true);
}

}  // namespace
