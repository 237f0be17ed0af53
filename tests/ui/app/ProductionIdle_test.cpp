// The view's idle step in the program's window on a copy of the sample catalogue. Double-truck
// tagging (the yellow pages replaced by pages of full-page display ads) asks about the spread,
// notes and crops its two pages and asks the crop question once. Image clean-up of a
// production file of damaged page areas shows and asks about each "RAS" line, rasterizes an
// accepted area into the PDF (which stays whole for qpdf), writes a repair the user refuses to
// the ".err" log and passes other lines over. Each run ends once with its message, production
// mode off ("COMPLETE" in the production file after a clean-up); a clean-up without its file
// says why and writes nothing. Link logging ends past its range with the page shown whole.
// A linearised PDF is copied to ".bak" before the tagging first changes it; a PDF the tagging
// cannot save or read is told naming it, unchanged. A clean-up line whose page cannot be shown
// changes no page and goes to the error log; an error log that cannot be written stops the
// clean-up before anything is changed.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/FileSizeLimit.h"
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
// nearly all of the page, page 4 one over half of it. A damaged note makes page 2's notes
// unreadable: its object's dictionary does not open.
std::string SpreadAdPages(bool damagedNote = false) {
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [20 0 R 22 0 R 24 0 R] >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
    const char* beads[] = {"", " /B [21 0 R]", " /B [23 0 R]", " /B [25 0 R]"};
    for (int i = 0; i < 4; ++i) {
        const char* notes = damagedNote && i == 1 ? " /Annots [30 0 R]" : "";
        pdf.Add(
            3 + i,
            std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 10 0 R") +
                beads[i] + notes + " >>");
    }
    if (damagedNote) pdf.Add(30, "xx /Type /Annot /Subtype /Text /Rect [0 0 20 20] /T (LEFT) >>");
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

// The names in a folder, to see that a run left nothing behind.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Queues the answer of the next dialog, keeping the text it shows: a framework message box's
// or the program's own.
void Answer(int result, std::vector<std::string>& told, const std::function<void()>& then = {}) {
    ModalAnswers::Instance().ExpectAnswered(result, [&told, then](wxDialog& dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            told.push_back(box->GetMessage().utf8_string());
        if (auto* box = dynamic_cast<KvAskTellDlg*>(&dialog)) told.push_back(box->GetText());
        if (then) then();
    });
}

void RunUntilAnswered(const char* what) {
    varolis::testing::PumpUntil(
        [] {
            wxTheApp->ProcessIdle();
            return ModalAnswers::Instance().Pending() == 0;
        },
        what);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << what;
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
    // A file read as a plain one gets no copy.
    EXPECT_FALSE(fs::exists(sample.YellowPdf().string() + ".bak"));
}

// A linearised book PDF is copied whole to ".bak" once the user wants the first change, and
// before it is made.
TEST(ProductionIdle, DoubleTruckTaggingCopiesALinearisedPdfToBakBeforeItsFirstChange) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    CopiedSample sample;
    const fs::path pdf = sample.YellowPdf();
    const fs::path backup = pdf.string() + ".bak";
    const fs::path plain = sample.scratch / "plain.pdf";
    std::ofstream(plain, std::ios::binary) << SpreadAdPages();
    varolis::testing::RunTool("qpdf --linearize " + varolis::testing::ShellQuote(plain.string()) +
                              " " + varolis::testing::ShellQuote(pdf.string()));
    const std::string original = varolis::testing::ScratchDir::Read(pdf);
    sample.SetYellowProductionRecord("DOUBLETRUCK ANNOTATION");
    std::vector<std::string> told;
    bool copiedBeforeAsked = true;
    Answer(wxID_YES, told, [&] { copiedBeforeAsked = fs::exists(backup); });
    Answer(wxID_YES, told);
    Answer(wxID_OK, told);
    ASSERT_TRUE(sample.Open());
    RunUntilAnswered("the run's questions");
    EXPECT_FALSE(copiedBeforeAsked);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2], "Double Truck Tagging Complete!\nProduction Mode has been turned off.");
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_EQ(varolis::testing::ScratchDir::Read(backup), original);
    const std::string tagged = varolis::testing::ScratchDir::Read(pdf);
    EXPECT_TRUE(tagged.starts_with(original)) << "the notes are an update of the file";
    EXPECT_NE(tagged.find("(LEFT)", original.size()), std::string::npos);
}

// Double-truck tagging on a PDF it cannot save (the disk full when the spread is saved) or
// whose page's notes cannot be read: the run tells it naming the file and production mode
// goes off; the window goes on, and the file and its folder are as they were.
TEST(ProductionIdle, DoubleTruckTaggingOnAPdfItCannotSaveOrReadTellsItAndChangesNothing) {
    const struct {
        const char* name;
        bool damaged;
        const char* told;
    } cases[] = {
        {"a full disk", false,
         "The PDF file {pdf} could not be saved, so the double truck on pages 2 and 3 was not "
         "tagged."},
        {"a damaged note", true, "Unable to access data at:\n\n{pdf}\n\nThe file is damaged."},
    };
    for (const auto& c : cases) {
        CopiedSample sample;
        const fs::path pdf = sample.YellowPdf();
        const std::string original = SpreadAdPages(c.damaged);
        std::ofstream(pdf, std::ios::binary | std::ios::trunc) << original;
        sample.SetYellowProductionRecord("DOUBLETRUCK ANNOTATION");
        const std::vector<std::string> before = Names(pdf.parent_path());
        std::optional<varolis::testing::FileSizeLimit> full;
        std::vector<std::string> told;
        if (!c.damaged) {
            Answer(wxID_YES, told, [&full] { full.emplace(512); });  // a double truck
            Answer(wxID_YES, told);                                  // crop between the pages
        }
        Answer(wxID_OK, told, [&full] { full.reset(); });
        ASSERT_TRUE(sample.Open()) << c.name;
        RunUntilAnswered(c.name);
        full.reset();
        std::string expected = std::string(c.told) + "\nProduction Mode has been turned off.";
        expected.replace(expected.find("{pdf}"), 5, pdf.string());
        ASSERT_FALSE(told.empty()) << c.name;
        EXPECT_EQ(told.back(), expected) << c.name;
        EXPECT_FALSE(KvApp::Get().Production().Get(ProductionModes::kTools)) << c.name;
        EXPECT_TRUE(sample.frame->IsShown()) << c.name;
        EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf), original) << c.name;
        EXPECT_EQ(Names(pdf.parent_path()), before) << c.name;
    }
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

// Lines whose page cannot be shown: past the section's end, a number no page index holds and a
// page that cannot be read (told as the view tells it). None is asked about, no page of the
// PDF changes, each goes to the error log, and the clean-up ends as one that ran.
TEST(ProductionIdle, AnImageCleanUpLineWhosePageCannotBeShownChangesNoPageAndIsLogged) {
    CopiedSample sample;
    sample.DamageYellowPage(3);
    const fs::path pdf = sample.YellowPdf();
    const std::string original = varolis::testing::ScratchDir::Read(pdf);
    sample.SetYellowProductionRecord("CLEANUP IMAGES|yellow\\cleanup.prd|0|0");
    const fs::path production = pdf.parent_path() / "cleanup.prd";
    std::ofstream(production, std::ios::binary) << "9999|RAS|72|560|372|710|\n"
                                                << "1e10|RAS|72|560|372|710|\n"
                                                << "3|RAS|72|560|372|710|\n";
    std::vector<std::string> told;
    Answer(wxID_OK, told);  // the page that cannot be read
    Answer(wxID_OK, told);  // the run's end
    ASSERT_TRUE(sample.Open());
    RunUntilAnswered("the run's messages");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].rfind("Unable to access data at:", 0), 0u) << told[0];
    EXPECT_NE(told[0].find(pdf.string()), std::string::npos) << told[0];
    EXPECT_EQ(told[1], "Image Cleanup Complete!\nProduction Mode has been turned off.");
    EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf.parent_path() / "cleanup.err"),
              "Could not repair image - Page: 10000\n"
              "Could not repair image - Page: 1e10\n"
              "Could not repair image - Page: 4\n");
    EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf), original);
    EXPECT_TRUE(varolis::testing::ScratchDir::Read(production).ends_with("COMPLETE\n"));
}

// The error log is where the refused repairs are kept: when it cannot be written the clean-up
// says so and does nothing, and the production file gets no status line.
TEST(ProductionIdle, AnImageCleanUpWhoseErrorLogCannotBeWrittenSaysSoAndChangesNothing) {
    CopiedSample sample;
    const fs::path pdf = sample.YellowPdf();
    const std::string original = varolis::testing::ScratchDir::Read(pdf);
    sample.SetYellowProductionRecord("CLEANUP IMAGES|yellow\\cleanup.prd|0|0");
    const fs::path production = pdf.parent_path() / "cleanup.prd";
    const std::string lines = "0|RAS|72|560|372|710|\n";
    std::ofstream(production, std::ios::binary) << lines;
    // A folder where the log would go: no one can open it as a file.
    fs::create_directory(pdf.parent_path() / "cleanup.err");
    std::vector<std::string> told;
    Answer(wxID_OK, told);
    ASSERT_TRUE(sample.Open());
    RunUntilAnswered("the run's message");
    wxTheApp->ProcessIdle();
    PageFrame::Settle();
    EXPECT_EQ(told, std::vector<std::string>{"The error file " +
                                             (pdf.parent_path() / "cleanup.err").string() +
                                             " cannot be written, so no image was cleaned "
                                             "up.\nProduction Mode has been turned off."});
    EXPECT_FALSE(KvApp::Get().Production().Get(ProductionModes::kTools));
    EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf), original);
    EXPECT_EQ(varolis::testing::ScratchDir::Read(production), lines);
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
