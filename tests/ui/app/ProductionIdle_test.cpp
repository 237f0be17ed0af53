// The view's idle step in image clean-up mode, in the program's window on a copy of the sample
// catalogue whose book has a production file of damaged page areas: each "RAS" line is shown
// and asked about, an accepted area is rasterized into the PDF (which stays whole for qpdf),
// a repair the user refuses is a line of the ".err" log, other lines are passed over, and the
// run ends once with its message, production mode off and "COMPLETE" in the production file.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <fstream>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/app/KvView.h"
#include "ui/controls/PdfCtrl.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::ModalAnswers;

TEST(ProductionIdle, ImageCleanUpAsksAboutEachAreaOnceAndLogsTheRefusedRepairs) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    varolis::testing::ScratchDir scratch;
    fs::copy(VAROLIS_SAMPLE_DIR, scratch / "sample", fs::copy_options::recursive);
    KvApp& app = KvApp::Get();
    app.StoreArgs(KvCommandLine::Parse({"-d", (scratch / "sample").string(), "-b", "yel", "-s", "Yellow Pages"}));
    auto document = std::make_unique<KvDoc>(app);
    ASSERT_TRUE(document->OnOpenDocument(""));
    auto* frame = new KvFrame(app, *document);
    frame->SetPosition(wxPoint(0, 0));
    frame->SetClientSize(wxSize(1000, 800));
    frame->Show();
    PageFrame::Settle();
    MFC_Controls::PdfCtrl& control = *frame->GetView()->GetPageControl();
    ASSERT_NE(control.GetShownPage(), nullptr);
    const fs::path pdf = control.GetShownPage()->GetDocument()->GetPath();
    ASSERT_EQ(pdf.string().rfind((scratch / "sample").string(), 0), 0u) << pdf;
    const std::string original = varolis::testing::ScratchDir::Read(pdf);

    const fs::path production = pdf.parent_path() / "cleanup.prd";
    std::ofstream(production, std::ios::binary) << "0|RAS|72|560|372|710|\n"
                                                << "page|RAS|72|560|372|710|\n"
                                                << "0|URL|72|560|372|710|https://example.com|\n"
                                                << "0|RAS|72|200|300|300|\n";
    std::vector<std::string> questions;
    const auto answer = [&questions](int result) {
        ModalAnswers::Instance().ExpectAnswered(result, [&questions](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) questions.push_back(box->GetMessage().utf8_string());
        });
    };
    answer(wxID_YES);  // rasterize the first area
    answer(wxID_NO);   // it did not fix the image
    answer(wxID_NO);   // leave the second area
    answer(wxID_OK);   // the run's end
    app.Production().SetMode(6);
    app.Production().logPath = production.string();
    for (int i = 0; i < 50 && ModalAnswers::Instance().Pending() > 0; ++i) {
        wxTheApp->ProcessIdle();
        PageFrame::Settle();
    }
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(questions, (std::vector<std::string>{"Do you wish to rasterize selection?", "Did this fix the image?",
                                                   "Do you wish to rasterize selection?",
                                                   "Image Cleanup Complete!\nProduction Mode has been turned off."}));
    EXPECT_FALSE(app.Production().Get(ProductionModes::kTools));
    EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf.parent_path() / "cleanup.err"), "Could not repair image - Page: 1\n");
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

    app.Production().ClearAll();
    app.Production().logPath.clear();
    ModalAnswers::Instance().Clear();
    frame->Destroy();
    PageFrame::Settle();
}

}  // namespace
