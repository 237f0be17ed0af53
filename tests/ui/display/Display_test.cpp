// The main view's page area on the sample catalogue, driven with the mouse and the keyboard:
// covers, facing pages and page-description pages as they paint (against pdftoppm and the
// page's own drawing), the optimal zoom, and every kind of link on the guide's links page,
// with what goes out to the desktop caught by the shell layer's launcher.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "book/sections/SectionPDF.h"
#include "book/sections/kvf/KVFDocument.h"
#include "book/sections/kvf/KvPage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfLink.h"
#include "platform/shell/OpenLink.h"
#include "support/online/WebLog.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/page/KvfCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::ModalAnswers;

const fs::path kBooks = fs::path(VAROLIS_SAMPLE_DIR) / "books";
const fs::path kGuide = kBooks / "Guide" / "COM26" / "guide";

class Display : public ::testing::Test {
protected:
    void Open(const std::string& book, const std::string& section) {
        frame = varolis::testing::ShowSampleFrame(document, book, section);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(view().GetSection(), nullptr);
    }
    void SetUp() override {
        platform::shell::SetLauncher([this](const std::vector<std::string>& arguments) {
            launched.push_back(arguments);
            return true;
        });
    }
    void TearDown() override {
        platform::shell::SetLauncher({});
        ModalAnswers::Instance().Clear();
        if (!frame) return;
        frame->Destroy();
        PageFrame::Settle();
    }

    KvView& view() { return *frame->GetView(); }
    Kv::KvStateItem& live() { return view().GetHistory().Live(); }
    std::string Box() { return view().GetPageBox()->GetValue().utf8_string(); }
    void ClickAt(const wxPoint& screen) {
        mouse.MouseMove(screen);
        PageFrame::Settle();
        mouse.MouseClick();
        PageFrame::Settle();
    }
    void Key(int key) {
        mouse.Char(key);
        PageFrame::Settle();
    }
    // Clicks the middle of a link rectangle of the PDF page shown (page units, y upward).
    void ClickPdf(double x, double y) {
        MFC_Controls::PdfCtrl& pdf = *view().GetPageControl();
        const v5r::Point client = pdf.PageToDevicePoint({x, y});
        ClickAt(
            pdf.ClientToScreen(wxPoint(static_cast<int>(client.x), static_cast<int>(client.y))));
    }
    // What the dialog of the program's message box said, answered with OK.
    void CatchTold() {
        ModalAnswers::Instance().ExpectShown([this](wxDialog& dialog) {
            if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096))) {
                told = label->GetText();
            }
            ModalAnswers::Click(dialog, 1);
        });
    }

    std::unique_ptr<KvDoc> document;
    KvFrame* frame = nullptr;
    wxUIActionSimulator mouse;
    std::vector<std::vector<std::string>> launched;
    std::string told;
};

// The phone numbers of the yellow pages' ads are links: a click, never the pointer passing
// over one, gives the number to the desktop's opener as it stands.
TEST_F(Display, APhoneNumberOfAnAdGoesToTheDesktopOnAClickOnly) {
    Open("yel", "Yellow Pages");
    ClickAt(view().GetPageBox()->GetScreenRect().GetPosition() + wxPoint(8, 8));
    mouse.Text("Y-14");
    Key(WXK_RETURN);
    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return Box() == "Y-14"; }, "page Y-14"));
    MFC_Controls::PdfCtrl& pdf = *view().GetPageControl();
    PdfPage* page = pdf.GetShownPage();
    ASSERT_NE(page, nullptr);
    PdfLink* phone = nullptr;
    for (std::int32_t i = 0; i < page->GetLinkCount() && !phone; ++i) {
        PdfLink* link = page->GetLink(i);
        if (link->GetActionType() == PdfLink::kURI && link->GetURI().starts_with("tel:"))
            phone = link;
    }
    ASSERT_NE(phone, nullptr) << "the ads of Y-14 carry their phone numbers as links";
    const std::string number = phone->GetURI();
    const v5r::Point middle = phone->GetRect().GetCenter();
    const v5r::Point client = pdf.PageToDevicePoint(middle);
    mouse.MouseMove(
        pdf.ClientToScreen(wxPoint(static_cast<int>(client.x), static_cast<int>(client.y))));
    PageFrame::Settle();
    EXPECT_TRUE(launched.empty()) << "the pointer over the number only";
    varolis::testing::SaveForInspection(varolis::testing::GrabWindow(*frame), "phone-link");
    mouse.MouseClick();
    PageFrame::Settle();
    const std::vector<std::vector<std::string>> expected = {{"xdg-open", number}};
    EXPECT_EQ(launched, expected);
}

// The part of the page control's view area from x (page-image pixels) that is width wide,
// against pdftoppm's picture of the file's page at the control's scale.
void ExpectAreaLikePdftoppm(MFC_Controls::PageCtrl& control, const fs::path& file, int page,
                            int fromX, int width, const std::string& name) {
    const wxImage window = page_testing::Grab(control);
    const MFC_Controls::PageLayout& layout = control.GetLayout();
    std::int32_t h = 0;
    std::int32_t v = 0;
    control.GetScrollPos(h, v);
    const int height = std::min(layout.viewArea.Height(), layout.imageHeight - v);
    const int left = fromX - h;
    ASSERT_GE(left, 0);
    ASSERT_LE(left + width, layout.viewArea.Width());
    varolis::testing::ScratchDir scratch;
    const fs::path prefix = scratch.path() / "theirs";
    char resolution[32];
    std::snprintf(resolution, sizeof resolution, "%.6f", 72.0 * layout.scale);
    ASSERT_EQ(varolis::testing::RunProgram(
                  {"pdftoppm", "-r", resolution, "-f", std::to_string(page + 1), "-l",
                   std::to_string(page + 1), "-x", "0", "-y", std::to_string(v), "-W",
                   std::to_string(width), "-H", std::to_string(height), "-singlefile",
                   file.string(), prefix.string()}),
              0);
    const auto theirs = varolis::testing::images::ReadPnm(prefix.string() + ".ppm");
    const wxImage ours =
        window.GetSubImage(wxRect(layout.viewArea.left + left, layout.viewArea.top, width, height));
    varolis::testing::SaveForInspection(ours, name);
    const int w = std::min(theirs.width, width);
    const int hh = std::min(theirs.height, height);
    const std::vector<std::uint8_t> ourSamples(
        ours.GetData(), ours.GetData() + static_cast<std::size_t>(width) * height * 3);
    const std::vector<std::uint8_t> theirSamples(theirs.samples.begin(), theirs.samples.end());
    const auto d = raster_testing::pictures::Compare(
        raster_testing::pictures::Crop(ourSamples, width, w, hh),
        raster_testing::pictures::Crop(theirSamples, theirs.width, w, hh));
    EXPECT_LT(d.meanChannel, 3.0) << name;
    EXPECT_LT(d.farShare, 0.01) << name;
}

TEST_F(Display, FacingPagesShowTwoNeighboursAsOneSpreadLikeTheirPrintedPages) {
    Open("yel", "Yellow Pages");
    view().GetPageControl()->SetFocus();
    Key(WXK_F6);
    ASSERT_EQ(view().GetPageIndex(), 1);
    view().OnFacing();
    PageFrame::Settle();
    EXPECT_EQ(live().facingPages, 1);
    EXPECT_DOUBLE_EQ(live().zoom, KvView::kFitWidthZoom);
    MFC_Controls::PdfCtrl& pdf = *view().GetPageControl();
    pdf.SetLinkFrameStyle('.', '.');
    Kv::Page* spread = pdf.GetPage();
    ASSERT_NE(spread, nullptr);
    ASSERT_TRUE(spread->IsDoubleTruck());
    const int left = spread->GetPageIndex();
    const auto* section = dynamic_cast<Kv::SectionPDF*>(view().GetSection());
    const int half = static_cast<int>(612 * pdf.GetScale());
    ExpectAreaLikePdftoppm(pdf, section->GetPdfPath(), left, 0, half - 2, "facing_left");
    ExpectAreaLikePdftoppm(pdf, section->GetPdfPath(), left + 1, half + 2, half - 4,
                           "facing_right");
    view().OnFacing();
    PageFrame::Settle();
    EXPECT_EQ(live().facingPages, 0);
    ASSERT_NE(pdf.GetPage(), nullptr);
    EXPECT_FALSE(pdf.GetPage()->IsDoubleTruck());
}

// A spread shown from either of its pages turns to the page after its right page, never to
// its own right page (which would show the same spread again).
TEST_F(Display, TheNextPageAfterASpreadFollowsItsRightPage) {
    Open("yel", "Yellow Pages");
    view().GetPageControl()->SetFocus();
    Key(WXK_F6);
    view().OnFacing();
    PageFrame::Settle();
    MFC_Controls::PdfCtrl& pdf = *view().GetPageControl();
    ASSERT_NE(pdf.GetPage(), nullptr);
    ASSERT_TRUE(pdf.GetPage()->IsDoubleTruck());
    const int left = pdf.GetPage()->GetPageIndex();
    Key(WXK_F6);
    PageFrame::Settle();
    ASSERT_NE(pdf.GetPage(), nullptr);
    EXPECT_EQ(pdf.GetPage()->GetPageIndex(), left + 2);
    EXPECT_EQ(view().GetPageIndex(), left + 2);
    view().OnFacing();
    PageFrame::Settle();
}

// A spread shown from its right page turns back to the page before its left page, never to
// its own left page (which would show the same spread again).
TEST_F(Display, ThePreviousPageBeforeASpreadPrecedesItsLeftPage) {
    Open("yel", "Yellow Pages");
    view().GetPageControl()->SetFocus();
    for (int turn = 0; turn < 3; ++turn) Key(WXK_F6);
    const wxRect facing = view().GetButton(KvView::kFacing)->GetScreenRect();
    ClickAt(facing.GetPosition() + wxPoint(facing.width / 2, facing.height / 2));
    ASSERT_EQ(live().facingPages, 1);
    MFC_Controls::PdfCtrl& pdf = *view().GetPageControl();
    ASSERT_NE(pdf.GetPage(), nullptr);
    ASSERT_TRUE(pdf.GetPage()->IsDoubleTruck());
    const int left = pdf.GetPage()->GetPageIndex();
    ASSERT_EQ(view().GetPageIndex(), left + 1) << "the spread is shown from its right page";
    Key(WXK_F5);
    ASSERT_NE(pdf.GetPage(), nullptr);
    EXPECT_EQ(view().GetPageIndex(), left - 1);
    EXPECT_NE(pdf.GetPage()->GetPageIndex(), left);
}

// The shown page as the screen shows it, inside its edges (without the control's margins and
// label).
wxImage ShownPage(MFC_Controls::PdfCtrl& control, const std::string& name) {
    const wxImage shown = varolis::testing::GrabWindow(control);
    const v5r::Rect box = control.GetPage()->GetPageRect();
    const v5r::Point topLeft = control.PageToDevicePoint({box.x, box.y + box.height});
    const v5r::Point bottomRight = control.PageToDevicePoint({box.x + box.width, box.y});
    wxRect inside(wxPoint(static_cast<int>(std::ceil(topLeft.x)) + 2,
                          static_cast<int>(std::ceil(topLeft.y)) + 2),
                  wxPoint(static_cast<int>(std::floor(bottomRight.x)) - 2,
                          static_cast<int>(std::floor(bottomRight.y)) - 2));
    inside.Intersect(wxRect(shown.GetSize()));
    const wxImage page = shown.GetSubImage(inside);
    varolis::testing::SaveForInspection(page, name);
    return page;
}

// The pixels of the picture that are nearly white: the page's white letters.
long WhitePixels(const wxImage& picture) {
    long white = 0;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            white += picture.GetRed(x, y) > 200 && picture.GetGreen(x, y) > 200 &&
                     picture.GetBlue(x, y) > 200;
        }
    }
    return white;
}

// The quick reference shows the yellow pages' file with the section's device flag 3, which
// rounds the drawing to whole pixels: its first page shows as the yellow pages show theirs,
// text and pictures and all, not only its boxes and rules.
TEST_F(Display, ASectionsDeviceFlagKeepsThePagesTextAndPictures) {
    Open("yel", "Yellow Pages");
    ASSERT_EQ(view().GetSection()->GetAlternateRenderFlags(), 0);
    const std::int32_t page = view().GetPageIndex();
    const wxImage plain = ShownPage(*view().GetPageControl(), "yellow-pages-first-page");
    frame->Destroy();
    frame = nullptr;
    PageFrame::Settle();
    Open("yel", "Quick Reference");
    ASSERT_EQ(view().GetSection()->GetAlternateRenderFlags(), 3);
    ASSERT_EQ(view().GetPageIndex(), page);
    const wxImage flagged = ShownPage(*view().GetPageControl(), "quick-reference-first-page");
    const varolis::testing::PictureDifference d = varolis::testing::ComparePictures(flagged, plain);
    ASSERT_TRUE(d.sameSize);
    EXPECT_LT(d.differingFraction, 0.012) << "mean " << d.meanDifference;
    // Whole pixels thin the white letters somewhat; without them there are none.
    EXPECT_GT(WhitePixels(flagged), WhitePixels(plain) / 2);
}

TEST_F(Display, APdfBookCoverShowsAtFitPageAndTheNextPageTakesTheOptimalZoom) {
    Open("WHP", "White Pages");
    // The options' default zoom "Section Default": the page after a cover takes the section's.
    KvApp::Get().GetPreferences().SetZoomLevel(2);
    view().GetHistory().BeginChange();
    ASSERT_TRUE(view().SetPage(KvView::kBookCover));
    view().GetHistory().EndChange();
    PageFrame::Settle();
    EXPECT_EQ(live().displayKind, KvView::kShowsPage);
    EXPECT_EQ(Box(), "");
    EXPECT_DOUBLE_EQ(live().zoom, KvView::kOptimalZoom);
    MFC_Controls::PdfCtrl& pdf = *view().GetPageControl();
    EXPECT_DOUBLE_EQ(pdf.GetZoom(), KvView::kFitPageZoom);
    ASSERT_NE(view().GetShownDocument(), nullptr);
    EXPECT_NE(view().GetShownDocument(), view().GetSectionDocument());
    std::vector<fs::path> covers;
    for (const auto& entry : fs::directory_iterator(kBooks / "WHP26" / "banners")) {
        if (entry.path().extension() == ".pdf" || entry.path().extension() == ".PDF")
            covers.push_back(entry.path());
    }
    ASSERT_EQ(covers.size(), 1u);
    pdf.SetLinkFrameStyle('.', '.');
    const auto d = page_testing::PaintedAgainstPdftoppm(pdf, covers.front(), 0, "cover_pdf");
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
    pdf.SetFocus();
    Key(WXK_F6);
    EXPECT_EQ(live().pageIndex, 0);
    EXPECT_EQ(view().GetShownDocument(), view().GetSectionDocument());
    EXPECT_FALSE(Box().empty());
    // Optimal: a PDF section designed for no particular width fits the width.
    EXPECT_DOUBLE_EQ(live().zoom, KvView::kOptimalZoom);
    EXPECT_DOUBLE_EQ(pdf.GetZoom(), KvView::kFitWidthZoom);
}

TEST_F(Display, APictureCoverShowsInTheWebControlAndBackReturnsToThePage) {
    Open("yel", "Yellow Pages");
    view().GetHistory().BeginChange();
    ASSERT_TRUE(view().SetPage(KvView::kBookCover));
    view().GetHistory().EndChange();
    PageFrame::Settle();
    EXPECT_EQ(live().displayKind, KvView::kShowsWebPage);
    ASSERT_NE(view().GetWebControl(), nullptr);
    EXPECT_TRUE(view().GetWebControl()->IsShown());
    EXPECT_FALSE(view().GetPageControl()->IsShown());
    EXPECT_EQ(view().GetShownDocument(), nullptr);
    EXPECT_FALSE(live().text.empty());
    EXPECT_TRUE(fs::exists(live().text)) << live().text;
    EXPECT_EQ(Box(), "");
    view().OnBack();
    PageFrame::Settle();
    EXPECT_EQ(live().pageIndex, 0);
    EXPECT_EQ(live().displayKind, KvView::kShowsPage);
    EXPECT_TRUE(view().GetPageControl()->IsShown());
    EXPECT_FALSE(view().GetWebControl()->IsShown());
}

TEST_F(Display, EveryPageShownIsReportedToTheLogHostButNoCover) {
    Open("WHP", "White Pages");
    std::vector<std::string> requests;
    view().GetPageViews().SetSender(
        [&requests](v5r::WebLogParams& pairs, const std::string& host, std::int32_t port) {
            requests.push_back(host + ":" + std::to_string(port) + " " + pairs.TakeRequest());
        });
    view().GetHistory().BeginChange();
    ASSERT_TRUE(view().SetPage(KvView::kBookCover));
    view().GetHistory().EndChange();
    EXPECT_TRUE(requests.empty());
    view().GetPageControl()->SetFocus();
    Key(WXK_F6);
    Key(WXK_F6);
    std::string label;
    view().GetSectionDocument()->GetPageLabel(1, label);
    for (std::size_t blank = label.find(' '); blank != std::string::npos; blank = label.find(' ')) {
        label.replace(blank, 1, "%20");
    }
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("127.0.0.1:80 ", 0), 0u) << requests[1];
    EXPECT_NE(requests[1].find("bookid=WHP"), std::string::npos) << requests[1];
    EXPECT_NE(requests[1].find("page=" + label), std::string::npos) << requests[1];
    EXPECT_NE(requests[1].find("type=0"), std::string::npos) << requests[1];
}

TEST_F(Display, ASectionWithoutItsOwnCoverFallsBackToItsOpeningPage) {
    Open("COM", "Guide Links");
    view().GetHistory().BeginChange();
    ASSERT_TRUE(view().SetPage(KvView::kBookCover));
    view().GetHistory().EndChange();
    EXPECT_EQ(live().pageIndex, 0);
    EXPECT_EQ(live().displayKind, KvView::kShowsPage);
    EXPECT_EQ(view().GetShownDocument(), view().GetSectionDocument());
}

TEST_F(Display, TheOptimalZoomFollowsTheSectionsZoomKindAndDesignWidth) {
    Open("yel", "Yellow Pages");
    Kv::Section& section = *view().GetSection();
    const double width = view().GetPageControl()->GetPage()->GetPageRect().width;
    const struct {
        std::int32_t kind;
        std::int32_t designWidth;
        float ratio;
        double zoom;
    } cases[] = {
        {1, 0, 0, KvView::kFitWidthZoom},
        {2, 0, 0, KvView::kFitPageZoom},
        {3, 0, 0, -3},
        {4, 0, 0, 1.0},
        {7, 0, 0, KvView::kFitWidthZoom},
        {0, 0, 0, KvView::kFitWidthZoom},
        {0, 2, 0, KvView::kFitWidthZoom},
        {0, 1520, 0, 760 * 760 / width},
        {0, 1200, 1.5F, 800 * 760 / width},
    };
    for (const auto& c : cases) {
        section.SetZoomKind(c.kind);
        section.SetDesignSize(c.designWidth, c.ratio);
        EXPECT_NEAR(view().GetSectionDefaultZoom(), c.zoom, 1e-9) << c.kind << " " << c.designWidth;
    }
    section.SetZoomKind(0);
    section.SetDesignSize(1520, 0);
    view().OnOptimalZoom();
    EXPECT_DOUBLE_EQ(live().zoom, KvView::kOptimalZoom);
    EXPECT_NEAR(view().GetPageControl()->GetScale(), 760 * 760 / width, 1e-9);
    section.SetDesignSize(0, 0);
}

// The links page of the guide: each row's rectangle, from the top (tools/sample_guide.py).
v5r::Point LinkRow(int row) { return {236, 700.0 - 30 * row + 5}; }

class Links : public Display {
protected:
    void SetUp() override {
        Display::SetUp();
        Open("COM", "Guide Links");
        view().GetLinks().SetFileQuestion([this](const std::string& path) {
            asked.push_back(path);
            return true;
        });
        view().GetPageControl()->SetLinkFrameStyle('.', '.');
    }
    void Follow(int row) {
        const v5r::Point at = LinkRow(row);
        ClickPdf(at.x, at.y);
    }
    std::vector<std::string> asked;
};

TEST_F(Links, AnInBookLinkTurnsToItsPage) {
    Follow(0);
    EXPECT_EQ(view().GetSection()->GetName(), "Guide Links");
    EXPECT_EQ(live().pageIndex, 1);
    EXPECT_EQ(Box(), "2");
    EXPECT_TRUE(launched.empty());
}

TEST_F(Links, AnInBookLinkReportsThePageItReachedToTheLogHost) {
    std::vector<std::string> requests;
    view().GetPageViews().SetSender(
        [&requests](v5r::WebLogParams& pairs, const std::string&, std::int32_t) {
            requests.push_back(pairs.TakeRequest());
        });
    Follow(0);
    ASSERT_EQ(live().pageIndex, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("type=2"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("bookid=COM"), std::string::npos) << requests[0];
}

TEST_F(Links, ALinkToAnotherPdfOfTheBookOpensItsSectionAtThePage) {
    Follow(1);
    EXPECT_EQ(view().GetSection()->GetName(), "Community Guide");
    EXPECT_EQ(live().pageIndex, 2);
    EXPECT_DOUBLE_EQ(view().GetPageControl()->GetZoom(), KvView::kFitPageZoom);
}

TEST_F(Links, AnAppLinkToABookOpensItsPageDescriptionPages) {
    Follow(2);
    EXPECT_EQ(view().GetSection()->GetBook()->GetCode(), "KVF");
    EXPECT_EQ(view().GetCurrentPageControl(), view().GetKvfControl());
    EXPECT_TRUE(view().GetKvfControl()->IsShown());
    EXPECT_FALSE(view().GetPageControl()->IsShown());
    EXPECT_EQ(live().pageIndex, 0);
    ASSERT_NE(view().GetKvfControl()->GetPage(), nullptr);
}

TEST_F(Links, AnAppLinkToASectionAndLabelOpensThatPage) {
    Follow(3);
    EXPECT_EQ(view().GetSection()->GetName(), "Community Guide");
    std::int32_t expected = -1;
    ASSERT_TRUE(view().GetSectionDocument()->FindPageByLabel("2", expected));
    EXPECT_EQ(live().pageIndex, expected);
    std::string label;
    view().GetSectionDocument()->GetPageLabel(expected, label);
    EXPECT_EQ(Box(), label);
}

TEST_F(Links, WebLinksGoToTheBrowserWrappedByTheCataloguesRedirector) {
    Follow(4);
    Follow(5);
    ASSERT_EQ(launched.size(), 2u);
    for (const auto& arguments : launched) {
        ASSERT_EQ(arguments.size(), 2u);
        EXPECT_EQ(arguments[0], "xdg-open");
        EXPECT_EQ(arguments[1].rfind("http://127.0.0.1/redirect?", 0), 0u) << arguments[1];
    }
    EXPECT_NE(launched[0][1].find("www.harbourcity.example/events"), std::string::npos);
    EXPECT_NE(launched[1][1].find("news.harbourcity.example/today"), std::string::npos);
    EXPECT_EQ(view().GetSection()->GetName(), "Guide Links");
}

TEST_F(Links, AMailLinkGoesToTheMailProgramAsItStands) {
    Follow(6);
    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", "mailto:editor@harbourcity.example?subject=Guide"}};
    EXPECT_EQ(launched, expected);
}

TEST_F(Links, ATextMessageLinkGoesToTheDesktopAsAMailLinkDoes) {
    Follow(12);
    const std::vector<std::vector<std::string>> expected = {{"xdg-open", "sms:+15550142"}};
    EXPECT_EQ(launched, expected);
    EXPECT_TRUE(asked.empty());
}

TEST_F(Links, AnAddressOfASchemeTheProgramDoesNotOpenIsToldAsSuch) {
    CatchTold();
    Follow(11);
    EXPECT_EQ(told,
              "The program does not open links of the kind \"ftp:\":\n\n"
              "ftp://ftp.harbourcity.example/timetables.zip");
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(asked.empty());
}

TEST_F(Links, AFileOfTheBookOpensOnlyAfterTheUserAgreed) {
    const std::string ferry = fs::canonical(kGuide / "timetables" / "ferry.txt").string();
    Follow(7);
    EXPECT_EQ(asked, std::vector<std::string>{ferry});
    const std::vector<std::vector<std::string>> expected = {{"xdg-open", ferry}};
    EXPECT_EQ(launched, expected);
    view().GetLinks().SetFileQuestion([](const std::string&) { return false; });
    Follow(7);
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(Links, AFileWithAQueryGoesToTheBrowserAsItsAddressNeverThroughAScriptPage) {
    const std::string ferry = fs::canonical(kGuide / "timetables" / "ferry.txt").string();
    Follow(8);
    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", platform::shell::FileAddress(ferry) + "?day=mon"}};
    EXPECT_EQ(launched, expected);
    EXPECT_EQ(asked, std::vector<std::string>{ferry});
}

TEST_F(Links, AFileOutsideTheBookFolderIsRefusedAndTold) {
    CatchTold();
    Follow(9);
    EXPECT_EQ(told, "The link names a file outside the book's folder; it is not opened.");
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(asked.empty());
}

TEST_F(Links, AMapLinkGoesToTheMapSiteOfTheProgramsStringTable) {
    Follow(10);
    ASSERT_EQ(launched.size(), 1u) << told;
    EXPECT_EQ(launched[0][0], "xdg-open");
    EXPECT_NE(launched[0][1].find("www.varolis.com/geomaps"), std::string::npos) << launched[0][1];
    EXPECT_TRUE(asked.empty());
}

TEST(LinkParam, TakesOneKeysValueAndKeepsTheFirstBlankAmpersandBlank) {
    const struct {
        const char* query;
        const char* key;
        const char* value;
    } cases[] = {
        {"app:book=yel&page=3", "book", "yel"},
        {"app:book=yel&page=3", "page", "3"},
        {"app:heading=Bed & Breakfast&page=4", "heading", "Bed & Breakfast"},
        {"app:heading=Bed & Breakfast&page=4", "page", "4"},
        {"app:book=yel", "point", ""},
        {"app:point=10,20", "point", "10,20"},
    };
    for (const auto& c : cases) EXPECT_EQ(ViewLinks::GetLinkParam(c.query, c.key), c.value) << c.query;
}

// The yellow pages' page-description pages: the first has a web link and a picture link.
KVF::KVFDocument::Settings YellowPageDescriptions() {
    KVF::KVFDocument::Settings settings;
    const fs::path folder = kBooks / "yel26" / "s00";
    settings.prefix = folder.string() + "/";
    settings.headerPath = (folder / "wp.fnt").string();
    settings.fontFolder = folder.string() + "/";
    settings.firstOffset = 1;
    settings.pageCount = 2;
    return settings;
}

TEST_F(Display, PageDescriptionPagesPaintAsThePageDrawsItselfAndListingsAreSelectedByMouseAndKeys) {
    Open("KVF", "Residence");
    MFC_Controls::KvfCtrl& kvf = *view().GetKvfControl();
    ASSERT_EQ(view().GetCurrentPageControl(), &kvf);
    auto* page = dynamic_cast<KVF::KvPage*>(kvf.GetPage());
    ASSERT_NE(page, nullptr);
    // The page drawn by itself at the control's zoom and origin, against what the control paints.
    const wxImage painted = page_testing::Grab(kvf);
    const wxSize size = kvf.GetClientSize();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.GetWidth(), size.GetHeight());
    {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        auto dc = gdi::DeviceContext::CreateForSurface(surface);
        page->Draw(*dc);
    }
    cairo_surface_flush(surface);
    const MFC_Controls::PageBox& area = kvf.GetViewArea();
    std::size_t differing = 0;
    std::size_t inked = 0;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = area.top; y < area.bottom; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = area.left; x < area.right; ++x) {
            const int red = static_cast<int>(row[x] >> 16 & 0xFF);
            inked += red < 128 ? 1 : 0;
            differing += std::abs(red - painted.GetRed(x, y)) > 85 ? 1 : 0;
        }
    }
    cairo_surface_destroy(surface);
    EXPECT_GT(inked, 1000u);
    EXPECT_EQ(differing, 0u);
    varolis::testing::SaveForInspection(painted, "kvf_page");
    // A click on a listing line selects it; the view keeps its place.
    const KVF::PageItem* first = page->FirstListing();
    ASSERT_NE(first, nullptr);
    const wxPoint client(first->x + 20 + page->GetDrawOffset().x,
                         first->y - 3 + page->GetDrawOffset().y);
    ClickAt(kvf.ClientToScreen(client));
    ASSERT_NE(kvf.GetSelectedItem(), nullptr);
    const KVF::PageItem* clicked = kvf.GetSelectedItem();
    EXPECT_EQ(clicked->y, first->y);
    EXPECT_DOUBLE_EQ(live().pointY, clicked->y + page->GetDrawOffset().y);
    std::string text;
    EXPECT_EQ(kvf.GetCaretWordText(text), 1);
    EXPECT_FALSE(text.empty());
    Key(WXK_DOWN);
    EXPECT_EQ(kvf.GetSelectedItem(), page->NextItem(*clicked));
    EXPECT_GT(kvf.GetSelectedItem()->y, clicked->y);
    Key(WXK_UP);
    EXPECT_EQ(kvf.GetSelectedItem(), clicked);
    Key(WXK_RIGHT);
    EXPECT_EQ(kvf.GetSelectedItem(), page->ItemInNextColumn(*clicked));
    EXPECT_GT(kvf.GetSelectedItem()->x, clicked->x);
}

TEST_F(Display, ALinkOnAPageDescriptionPageGoesOutThroughTheView) {
    Open("KVF", "Residence");
    KVF::KVFDocument yellow(YellowPageDescriptions());
    MFC_Controls::KvfCtrl& kvf = *view().GetKvfControl();
    kvf.SetPage(yellow.GetPage(0));
    page_testing::Grab(kvf);
    auto* page = dynamic_cast<KVF::KvPage*>(kvf.GetPage());
    ASSERT_NE(page, nullptr);
    const KVF::PageLink* web = nullptr;
    for (const KVF::PageLink& link : page->GetLinks()) {
        if (link.target.rfind("http:", 0) == 0 && link.rect[0] != -1) web = &link;
    }
    ASSERT_NE(web, nullptr);
    const wxPoint client((web->rect[0] + web->rect[2]) / 2 + page->GetDrawOffset().x,
                         (web->rect[1] + web->rect[3]) / 2 + page->GetDrawOffset().y);
    ClickAt(kvf.ClientToScreen(client));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0][1].rfind("http://127.0.0.1/redirect?", 0), 0u) << launched[0][1];
    kvf.SetPage(nullptr);
}

}  // namespace
