// A section whose PDF file names, in its open action, a page to open at: on a copy of the
// sample whose guide got an open action from qpdf, the view opens the section there, at the
// zoom the action's destination asks, with that page's label in the page box. An action that
// names no page of the document (a web address) opens the first page and starts nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/content/page/Page.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

// Gives the file's catalogue the open action, written as qpdf's JSON writes values; "PAGE"
// inside it stands for the page object of the page index.
void GiveOpenAction(const fs::path& pdf, int pageIndex, const std::string& action) {
    const fs::path patched = pdf.string() + ".new";
    const std::string script =
        "import json,sys\n"
        "d=json.load(sys.stdin)['qpdf']\n"
        "root=d[1]['trailer']['value']['/Root']\n"
        "pages=json.load(open(sys.argv[3]))['pages']\n"
        "action=sys.argv[2].replace('PAGE',pages[int(sys.argv[1])]['object'])\n"
        "catalogue=d[1]['obj:'+root]\n"
        "catalogue['value']['/OpenAction']=json.loads(action)\n"
        "print(json.dumps({'qpdf':[d[0],{'obj:'+root:catalogue}]}))\n";
    const fs::path pages = pdf.string() + ".pages.json";
    const fs::path patch = pdf.string() + ".patch.json";
    RunTool("qpdf --json=2 --json-key=pages " + ShellQuote(pdf.string()) + " > " +
            ShellQuote(pages.string()));
    RunTool("qpdf --json=2 --json-key=qpdf " + ShellQuote(pdf.string()) + " | python3 -c " +
            ShellQuote(script) + " " + std::to_string(pageIndex) + " " + ShellQuote(action) + " " +
            ShellQuote(pages.string()) + " > " + ShellQuote(patch.string()));
    RunTool("qpdf --object-streams=disable " + ShellQuote(pdf.string()) + " --update-from-json=" +
            ShellQuote(patch.string()) + " " + ShellQuote(patched.string()));
    ASSERT_TRUE(fs::exists(patched)) << "qpdf wrote no file for the open action " << action;
    fs::rename(patched, pdf);
}

class OpenAction : public varolis::testing::SampleFrameTest {
protected:
    OpenAction() { fs::copy(VAROLIS_SAMPLE_DIR, sample, fs::copy_options::recursive); }
    void SetUp() override { VAROLIS_REQUIRE_PROGRAMS("qpdf", "python3"); }
    void TearDown() override {
        varolis::testing::ModalAnswers::Instance().Clear();
        SampleFrameTest::TearDown();
    }
    fs::path Guide() const { return sample / "books" / "Guide" / "COM26" / "guide" / "guide.pdf"; }
    void OpenChapters() {
        KvApp& app = KvApp::Get();
        app.SetBannerClock(std::make_shared<varolis::testing::StillBannerClock>());
        app.StoreArgs(
            KvCommandLine::Parse({"-d", sample.string(), "-b", "COM", "-s", "Guide Chapters"}));
        document = std::make_unique<KvDoc>(app);
        ASSERT_TRUE(document->OnOpenDocument(""));
        frame = new KvFrame(app, *document);
        frame->SetPosition(wxPoint(0, 0));
        frame->SetClientSize(wxSize(1024, 768));
        frame->Show();
        page_testing::PageFrame::Settle();
        varolis::testing::SettleBanners(view());
    }
    // The label in the page box, without the blanks the guide's labels are padded with.
    std::string PageBox() {
        wxString text = view().GetPageBox()->GetValue();
        return text.Trim(false).Trim(true).utf8_string();
    }
    std::int32_t ShownPage() {
        Kv::Page* page = view().GetPageControl()->GetPage();
        return page ? page->GetPageIndex() : -1;
    }

    varolis::testing::ScratchDir scratch;
    const fs::path sample = scratch / "sample";
};

TEST_F(OpenAction, TheSectionOpensAtThePageAndZoomItsDocumentNames) {
    // Page index 3 of the guide carries the label 3 (tools/sample_guide.py).
    GiveOpenAction(Guide(), 3, R"(["PAGE", "/FitH", 500])");
    OpenChapters();
    ASSERT_EQ(view().GetSection()->GetName(), "Guide Chapters");
    EXPECT_EQ(ShownPage(), 3);
    EXPECT_EQ(view().GetPageIndex(), 3);
    EXPECT_EQ(view().GetHistory().GetCurrent().pageIndex, 3);
    EXPECT_EQ(PageBox(), "3");
    EXPECT_EQ(view().GetPageControl()->GetZoom(), 0) << "a /FitH destination fits the width";
    EXPECT_TRUE(view().GetPageControl()->IsShownOnScreen());
}

TEST_F(OpenAction, AnActionThatNamesNoPageOpensTheFirstPage) {
    GiveOpenAction(Guide(), 0, R"({"/S": "/URI", "/URI": "u:https://www.harbourcity.example/"})");
    OpenChapters();
    ASSERT_EQ(view().GetSection()->GetName(), "Guide Chapters");
    EXPECT_EQ(ShownPage(), 0);
    EXPECT_EQ(view().GetPageIndex(), 0);
    EXPECT_EQ(PageBox(), "i");
}

}  // namespace
