// Save As of the tear-page tree: a brochure written as one PDF file and as one picture per
// page, checked by qpdf and against pdftoppm's pictures of the original pages; names with path
// separators land inside the chosen folder; a file there is replaced only when the user says so,
// and only by a whole new one.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <filesystem>

#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/tearpages/ExportCheck.h"
#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/tabs/tearpages/TPTreeCtrl.h"

namespace {

namespace fs = std::filesystem;
using MFC_Controls::HTREEITEM;
using Tabs::TearPages::TearPageModel;
using Tabs::TearPages::TPTreeCtrl;
using varolis::testing::ModalAnswers;
using varolis::testing::TearPageFixture;

constexpr double kGreyLimit = 6.0;

class BrochureExportTest : public ::testing::Test, public TearPageFixture {
protected:
    BrochureExportTest() : TearPageFixture(Kept::kWhereTheProgramLooks) {}

    // The tear pages where the program finds them, and the tree over them on the program's frame
    // on the sample.
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("qpdf", "pdftoppm");
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
        {
            Kv::Archive catalogue("TearPages", v5r::Version());
            TearPageModel model(catalogue, v5r::Version(), Folder().string());
            Kv::SectionPDF& a1 = TearPageModel::AddBrochure(model.AddPresentation("A"), "a1");
            // The brochure's pages: two, zero, four of the source.
            for (int i : {2, 0, 4}) a1.AppendPage(Source(i), words[static_cast<std::size_t>(i)]);
            ASSERT_TRUE(model.Save());
        }
        frame_ = varolis::testing::StartSampleFrame(document_, "yel", "Yellow Pages");
        ASSERT_NE(frame_, nullptr);
        tree_ = new TPTreeCtrl(frame_, 1078, *frame_->GetView());
        tree_->SetCatalogue(document_->GetTearPages(), v5r::Version(), Folder().string());
        tree_->Refill();
        fs::create_directories(Out());
    }
    void TearDown() override {
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        if (frame_) frame_->Destroy();
        page_testing::PageFrame::Settle();
    }
    fs::path Out() const { return dir_ / "out"; }
    HTREEITEM Brochure() const { return tree_->GetChildItem(tree_->GetRootItem()); }
    fs::path SourceFile() const { return dir_ / "B1" / "s01.pdf"; }
    // Files directly in the folder and below it, by name.
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_.path())) {
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), dir_.path()).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    TPTreeCtrl* tree_ = nullptr;
};

TEST_F(BrochureExportTest, ABrochureBecomesOnePdfWithItsPages) {
    const std::vector<std::string> before = Written();
    ASSERT_TRUE(tree_->ExportItem(Brochure(), Out().string(), "../up\\side", false));
    const fs::path file = Out() / "..-up-side.pdf";
    ASSERT_TRUE(fs::exists(file));
    std::vector<std::string> expected = before;
    expected.push_back("out/..-up-side.pdf");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Written(), expected);
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    ASSERT_EQ(varolis::testing::QpdfPageCount(file), 3);
    const int sources[] = {2, 0, 4};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const wxImage ours = varolis::testing::PdftoppmPage(file, page, 36);
        EXPECT_LT(varolis::testing::MeanGreyDifference(
                      ours, varolis::testing::PdftoppmPage(SourceFile(), sources[page], 36)),
                  kGreyLimit);
        // The page is not like another of the source.
        EXPECT_GT(varolis::testing::MeanGreyDifference(
                      ours, varolis::testing::PdftoppmPage(SourceFile(), 1, 36)),
                  0.2);
    }
}

TEST_F(BrochureExportTest, AFileThereIsReplacedOnlyWhenTheUserAgrees) {
    const fs::path file = Out() / "report.old.pdf";
    dir_.Write("out/report.old.pdf", "earlier");
    std::string asked;
    ModalAnswers::Instance().ExpectAnswered(wxID_NO, [&](wxDialog& dialog) {
        asked = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
    });
    EXPECT_FALSE(tree_->ExportItem(Brochure(), Out().string(), "report.old", false));
    // The question names the file the export writes.
    EXPECT_NE(asked.find(file.string()), std::string::npos) << asked;
    EXPECT_EQ(varolis::testing::ScratchDir::Read(file), "earlier");
    ModalAnswers::Instance().ExpectAnswered(wxID_YES);
    ASSERT_TRUE(tree_->ExportItem(Brochure(), Out().string(), "report.old", false));
    // Replaced by the brochure alone, not added to.
    EXPECT_EQ(varolis::testing::QpdfPageCount(file), 3);
    for (const fs::directory_entry& entry : fs::directory_iterator(Out())) {
        EXPECT_EQ(entry.path(), file) << "left over";
    }
}

TEST_F(BrochureExportTest, ABrochureBecomesOnePicturePerPage) {
    VAROLIS_REQUIRE_PROGRAMS("identify");
    ASSERT_TRUE(tree_->ExportItem(Brochure(), Out().string(), "..\\pics", true));
    const int sources[] = {2, 0, 4};
    const std::string names[] = {"two", "zero", "four"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const fs::path picture = Out() / ("..-pics-" + names[page] + ".jpg");
        ASSERT_TRUE(fs::exists(picture));
        EXPECT_NE(varolis::testing::RunTool("identify -format %m " +
                                            varolis::testing::ShellQuote(picture.string()))
                      .find("JPEG"),
                  std::string::npos);
        const wxImage ours(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_JPEG);
        const wxImage theirs = varolis::testing::PdftoppmPage(SourceFile(), sources[page], 72);
        EXPECT_LT(varolis::testing::MeanGreyDifference(theirs, ours), kGreyLimit);
    }
}

}  // namespace
