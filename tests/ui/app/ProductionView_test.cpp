// The production tools in the program's own window, on a copy of the sample catalogue: with
// production tools and URL mode switched on, an area dragged over the shown page asks for a
// URL in the program's prompt, and the typed URL becomes a link of that page in its PDF file,
// as qpdf reads it back.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/ui/app/CopiedSample.h"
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

    ModalAnswers::Instance().ExpectShown([](wxDialog& d) {
        auto* edit = dynamic_cast<wxTextCtrl*>(d.FindWindow(1184));
        ASSERT_NE(edit, nullptr);
        edit->ChangeValue(wxS("https://example.com/from-the-view"));
        ModalAnswers::Click(d, 1);
    });
    const wxRect area = control.GetScreenRect();
    wxUIActionSimulator mouse;
    mouse.MouseMove(area.GetLeft() + area.GetWidth() / 3, area.GetTop() + area.GetHeight() / 3);
    PageFrame::Settle();
    mouse.MouseDown();
    PageFrame::Settle();
    mouse.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
    PageFrame::Settle();
    mouse.MouseUp();
    for (int i = 0; i < 20 && ModalAnswers::Instance().Pending() > 0; ++i) PageFrame::Settle();
    PageFrame::Settle();
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);

    EXPECT_TRUE(varolis::testing::QpdfChecks(pdf));
    EXPECT_NE(varolis::testing::RunTool("qpdf --json=2 " + varolis::testing::ShellQuote(pdf.string()))
                  .find("https://example.com/from-the-view"),
              std::string::npos);

}

}  // namespace
