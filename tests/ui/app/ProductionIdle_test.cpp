// The view's idle step in the program's window on a copy of the sample catalogue. Double-truck
// tagging (the yellow pages replaced by pages of full-page display ads) asks about the spread,
// notes and crops its two pages and asks the crop question once. Image clean-up of a
// production file of damaged page areas shows and asks about each "RAS" line, rasterizes an
// accepted area into the PDF (which stays whole for qpdf), writes a repair the user refuses to
// the ".err" log and passes other lines over. Each run ends once with its message, production
// mode off ("COMPLETE" in the production file after a clean-up); a clean-up without its file
// says why and writes nothing. Link logging ends past its range with the page shown whole.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/PdfFixture.h"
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
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::CopiedSample;
using varolis::testing::ModalAnswers;

// Four letter pages; pages 2 and 3 (a left and a right page) each hold one display ad over
// nearly all of the page, page 4 one over half of it.
std::string SpreadAdPages() {
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [20 0 R 22 0 R 24 0 R] >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
    const char* beads[] = {"", " /B [21 0 R]", " /B [23 0 R]", " /B [25 0 R]"};
    for (int i = 0; i < 4; ++i) {
        pdf.Add(
            3 + i,
            std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 10 0 R") +
                beads[i] + " >>");
    }
    pdf.AddStream(10, "", "0 0 1 rg 36 36 540 720 re f\n");
    pdf.Add(20, "<< /Type /Thread /F 21 0 R /I << /Title (** DISPLAY AD **) >> >>");
    pdf.Add(21, "<< /Type /Bead /T 20 0 R /N 21 0 R /V 21 0 R /P 4 0 R /R [36 36 576 756] >>");
    pdf.Add(22, "<< /Type /Thread /F 23 0 R /I << /Title (** DISPLAY AD **) >> >>");
    pdf.Add(23, "<< /Type /Bead /T 22 0 R /N 23 0 R /V 23 0 R /P 5 0 R /R [36 36 576 756] >>");
    pdf.Add(24, "<< /Type /Thread /F 25 0 R /I << /Title (** DISPLAY AD **) >> >>");
    pdf.Add(25, "<< /Type /Bead /T 24 0 R /N 25 0 R /V 25 0 R /P 6 0 R /R [36 36 576 400] >>");
    pdf.SetTrailer("/Root 1 0 R");
    return pdf.Build();
}

// Each page's notes as "title@x,y" and its crop box, one page a line, as qpdf reads them.
std::string QpdfNotesAndCrops(const fs::path& file) {
    const std::string script =
        "import json,sys\n"
        "d=json.load(sys.stdin)\n"
        "objs=d['qpdf'][1]\n"
        "for p in d['pages']:\n"
        "    v=objs['obj:'+p['object']]['value']\n"
        "    notes=[]\n"
        "    annots=v.get('/Annots',[])\n"
        "    if isinstance(annots,str): annots=objs['obj:'+annots]['value']\n"
        "    for a in annots:\n"
        "        n=objs['obj:'+a]['value'] if isinstance(a,str) else a\n"
        "        notes.append('%s@%g,%g'%(n['/T'][2:],n['/Rect'][0],n['/Rect'][1]))\n"
        "    crop=v.get('/CropBox')\n"
        "    print(' '.join(notes)+(' crop %g %g %g %g'%tuple(crop) if crop else ''))\n";
    return varolis::testing::RunTool("qpdf --json=2 " +
                                     varolis::testing::ShellQuote(file.string()) +
                                     " | python3 -c " + varolis::testing::ShellQuote(script));
}

TEST(ProductionIdle, DoubleTruckTaggingNotesAndCropsTheSpreadTheUserConfirms) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf", "python3");
    CopiedSample sample;
    std::ofstream(sample.YellowPdf(), std::ios::binary | std::ios::trunc) << SpreadAdPages();
    // The book asks for the tagging: the program starts in production mode 3.
    sample.SetYellowProductionRecord("DOUBLETRUCK ANNOTATION");
    std::vector<std::string> questions;
    const auto answer = [&questions](int result) {
        ModalAnswers::Instance().ExpectAnswered(result, [&questions](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                questions.push_back(box->GetMessage().utf8_string());
        });
    };
    answer(wxID_YES);  // a double truck
    answer(wxID_YES);  // crop between the pages
    answer(wxID_OK);   // the run's end
    ASSERT_TRUE(sample.Open());
    varolis::testing::PumpUntil(
        [] {
            wxTheApp->ProcessIdle();
            return ModalAnswers::Instance().Pending() == 0;
        },
        "the run's questions");
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(questions,
              (std::vector<std::string>{
                  "Is this a DoubleTruck Ad?", "Do you want to crop out the space between pages?",
                  "Double Truck Tagging Complete!\nProduction Mode has been turned off."}));
    EXPECT_FALSE(KvApp::Get().Production().Get(ProductionModes::kTools));
    EXPECT_TRUE(varolis::testing::QpdfChecks(sample.YellowPdf()));
    EXPECT_EQ(QpdfNotesAndCrops(sample.YellowPdf()),
              "\nLEFT@36,736 crop 0 0 576 792\nRIGHT@556,736 crop 36 0 612 792\n\n");
}

TEST(ProductionIdle, ImageCleanUpAsksAboutEachAreaOnceAndLogsTheRefusedRepairs) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    CopiedSample sample;
    KvApp& app = KvApp::Get();
    const fs::path pdf = sample.YellowPdf();
    const std::string original = varolis::testing::ScratchDir::Read(pdf);
    // The book asks for the clean-up of its production file: the program starts in mode 6.
    sample.SetYellowProductionRecord("CLEANUP IMAGES|yellow\\cleanup.prd|0|0");
    const fs::path production = pdf.parent_path() / "cleanup.prd";
    std::ofstream(production, std::ios::binary) << "0|RAS|72|560|372|710|\n"
                                                << "page|RAS|72|560|372|710|\n"
                                                << "0|URL|72|560|372|710|https://example.com|\n"
                                                << "0|RAS|72|200|300|300|\n";
    std::vector<std::string> questions;
    const auto answer = [&questions](int result) {
        ModalAnswers::Instance().ExpectAnswered(result, [&questions](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                questions.push_back(box->GetMessage().utf8_string());
        });
    };
    answer(wxID_YES);  // rasterize the first area
    answer(wxID_NO);   // it did not fix the image
    answer(wxID_NO);   // leave the second area
    answer(wxID_OK);   // the run's end
    ASSERT_TRUE(sample.Open());
    MFC_Controls::PdfCtrl& control = *sample.frame->GetView()->GetPageControl();
    ASSERT_NE(control.GetShownPage(), nullptr);
    ASSERT_EQ(control.GetShownPage()->GetDocument()->GetPath(), pdf);
    varolis::testing::PumpUntil(
        [] {
            wxTheApp->ProcessIdle();
            return ModalAnswers::Instance().Pending() == 0;
        },
        "the run's questions");
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(questions, (std::vector<std::string>{
                             "Do you wish to rasterize selection?", "Did this fix the image?",
                             "Do you wish to rasterize selection?",
                             "Image Cleanup Complete!\nProduction Mode has been turned off."}));
    EXPECT_FALSE(app.Production().Get(ProductionModes::kTools));
    EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf.parent_path() / "cleanup.err"),
              "Could not repair image - Page: 1\n");
    const std::string lines = varolis::testing::ScratchDir::Read(production);
    EXPECT_TRUE(lines.ends_with("0|RAS|72|200|300|300|\nCOMPLETE\n")) << lines;
    EXPECT_NE(varolis::testing::ScratchDir::Read(pdf), original);
    EXPECT_TRUE(varolis::testing::QpdfChecks(pdf) ||
                varolis::testing::RunProgram({"qpdf", "--check", pdf.string()}) == 3)
        << "qpdf reads the changed file (a warning only for its old linearization)";
    // The run happens once.
    wxTheApp->ProcessIdle();
    PageFrame::Settle();
    EXPECT_EQ(questions.size(), 4u);
}

// An image clean-up whose production file cannot be read, or lies outside the book's folder,
// says so once and turns production mode off: it never reports a clean-up that did not run,
// and writes no file.
TEST(ProductionIdle, AnImageCleanUpWithoutItsProductionFileSaysWhyAndWritesNothing) {
    const struct {
        const char* record;
        const char* told;
    } cases[] = {
        {"CLEANUP IMAGES|yellow\\missing.prd|0|0",
         "The production file {book}/yellow/missing.prd could not be read, so no image was "
         "cleaned up.\nProduction Mode has been turned off."},
        {"CLEANUP IMAGES|..\\outside.prd|0|0",
         "The production log ..\\outside.prd lies outside the book's folder and is not "
         "written.\nProduction Mode has been turned off."},
    };
    for (const auto& c : cases) {
        CopiedSample sample;
        sample.SetYellowProductionRecord(c.record);
        const fs::path book = sample.YellowPdf().parent_path().parent_path();
        std::string expected = c.told;
        if (const std::size_t at = expected.find("{book}"); at != std::string::npos)
            expected.replace(at, 6, book.string());
        std::vector<std::string> told;
        ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                told.push_back(box->GetMessage().utf8_string());
            if (auto* box = dynamic_cast<KvAskTellDlg*>(&dialog)) told.push_back(box->GetText());
        });
        ASSERT_TRUE(sample.Open());
        varolis::testing::PumpUntil(
            [] {
                wxTheApp->ProcessIdle();
                return ModalAnswers::Instance().Pending() == 0;
            },
            "the run's message");
        // An idle step more: a run that still went on would show a message nobody expects.
        wxTheApp->ProcessIdle();
        PageFrame::Settle();
        EXPECT_EQ(told, std::vector<std::string>{expected}) << c.record;
        EXPECT_FALSE(KvApp::Get().Production().Get(ProductionModes::kTools)) << c.record;
        EXPECT_FALSE(fs::exists(book / "yellow" / "missing.prd")) << c.record;
        EXPECT_FALSE(fs::exists(book.parent_path() / "outside.prd")) << c.record;
    }
}

TEST(ProductionIdle, LinkLoggingStartsOnTheRangesFirstPageAndEndsPastItsLast) {
    CopiedSample sample;
    fs::create_directories(sample.YellowPdf().parent_path().parent_path() / "production");
    sample.SetYellowProductionRecord("LINK LOGGING|production\\links.log|1|2");
    ASSERT_TRUE(sample.Open());
    KvApp& app = KvApp::Get();
    KvView& view = *sample.frame->GetView();
    EXPECT_TRUE(app.Production().Get(ProductionModes::kTools));
    EXPECT_TRUE(app.Production().IsSelectionMode());
    EXPECT_EQ(view.GetPageIndex(), 1) << "the range's first page";
    wxUIActionSimulator mouse;
    const auto next = [&] {
        wxWindow& button = *view.GetButton(KvView::kNextPage);
        mouse.MouseMove(button.GetScreenRect().GetPosition() + wxPoint(5, 5));
        PageFrame::Settle();
        mouse.MouseClick();
        PageFrame::Settle();
    };
    next();
    ASSERT_EQ(view.GetPageIndex(), 2);
    EXPECT_EQ(app.Production().done, 2);
    // The range ends on a page zoomed in: production mode going off shows the page whole again.
    wxWindow& zoomIn = *view.GetButton(KvView::kZoomIn);
    mouse.MouseMove(zoomIn.GetScreenRect().GetPosition() + wxPoint(5, 5));
    PageFrame::Settle();
    mouse.MouseClick();
    PageFrame::Settle();
    ASSERT_NE(view.GetHistory().Live().zoom, KvView::kFitPageZoom);
    std::string told;
    ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            told = box->GetMessage().utf8_string();
    });
    next();
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(told,
              "You have completed the URL logging for the specifed page range.\nProduction Mode "
              "has been turned off.");
    EXPECT_FALSE(app.Production().Get(ProductionModes::kTools));
    EXPECT_EQ(view.GetHistory().Live().zoom, KvView::kFitPageZoom);
    EXPECT_DOUBLE_EQ(view.GetPageControl()->GetZoom(), KvView::kFitPageZoom);
    const fs::path log =
        sample.YellowPdf().parent_path().parent_path() / "production" / "links.log";
    EXPECT_EQ(varolis::testing::ScratchDir::Read(log), "COMPLETE\n");
}

}  // namespace
