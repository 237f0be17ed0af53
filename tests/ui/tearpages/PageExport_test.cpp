// The "File Export" dialog on the sample catalogue's yellow pages: a page range written as one
// PDF file and as pictures, checked by qpdf and against pdftoppm's pictures of the section's
// pages; a bad name is refused and writes nothing; the replace question names the file the
// export writes, and an existing file is replaced whole, not added to.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

#include "book/sections/SectionPDF.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/tearpages/ExportCheck.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvFileExport.h"
#include "ui/app/KvView.h"

namespace {

namespace fs = std::filesystem;
using MFC_Controls::KvFileExport;
using page_testing::PageFrame;
using varolis::testing::ModalAnswers;

constexpr double kGreyLimit = 6.0;

class PageExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("qpdf", "pdftoppm", "identify");
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
        frame_ = varolis::testing::ShowSampleFrame(document_, "yel", "Yellow Pages");
        ASSERT_NE(frame_, nullptr);
        auto* section = dynamic_cast<Kv::SectionPDF*>(frame_->GetView()->GetSection());
        ASSERT_NE(section, nullptr);
        source_ = section->GetPdfPath();
        ASSERT_GE(frame_->GetView()->GetSectionDocument()->GetPageCount(), 4);
    }
    void TearDown() override {
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        if (!frame_) return;
        frame_->Destroy();
        PageFrame::Settle();
    }
    std::string Label(int page) {
        std::string label;
        frame_->GetView()->GetSectionDocument()->GetPageLabel(page, label);
        return label;
    }
    // Runs the dialog: a page range of the labels of pages 1 to 3 under the name, then Save.
    // Answers for the dialogs the Save opens are queued by then.
    int ExportRange(const std::string& name, bool jpeg, const std::function<void()>& then = {}) {
        ModalAnswers::Instance().ExpectShown([=, this](wxDialog& dialog) {
            auto* types = dynamic_cast<wxChoice*>(dialog.FindWindow(KvFileExport::kType));
            ASSERT_NE(types, nullptr);
            types->SetStringSelection(wxS("Page Range"));
            wxCommandEvent chosen(wxEVT_CHOICE, KvFileExport::kType);
            chosen.SetEventObject(types);
            types->GetEventHandler()->ProcessEvent(chosen);
            const auto text = [&dialog](int id, const std::string& value) {
                dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id))
                    ->ChangeValue(wxString::FromUTF8(value));
            };
            text(KvFileExport::kFrom, Label(1));
            text(KvFileExport::kTo, Label(3));
            text(KvFileExport::kFileName, name);
            text(KvFileExport::kFolder, dir_.path().string());
            dynamic_cast<wxCheckBox*>(dialog.FindWindow(KvFileExport::kAddCover))->SetValue(false);
            dynamic_cast<wxRadioButton*>(
                dialog.FindWindow(jpeg ? KvFileExport::kJpeg : KvFileExport::kPdf))
                ->SetValue(true);
            ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
            // A refused input keeps the dialog open: it is closed here.
            if (dialog.IsModal()) dialog.EndModal(KvSkinDlg::IDCANCEL);
        });
        if (then) then();
        KvFileExport dialog(frame_);
        return dialog.ShowModal();
    }

    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    std::string source_;
    varolis::testing::ScratchDir dir_;
};

TEST_F(PageExportTest, APageRangeBecomesOnePdf) {
    ASSERT_EQ(ExportRange("range", false), KvSkinDlg::IDOK);
    const fs::path file = dir_ / "range.pdf";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    ASSERT_EQ(varolis::testing::QpdfPageCount(file), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_LT(varolis::testing::MeanGreyDifference(
                      varolis::testing::PdftoppmPage(file, page, 36),
                      varolis::testing::PdftoppmPage(source_, page + 1, 36)),
                  kGreyLimit);
    }
}

TEST_F(PageExportTest, APageRangeBecomesPictures) {
    ASSERT_EQ(ExportRange("pictures", true), KvSkinDlg::IDOK);
    int written = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
        const std::string kind = varolis::testing::RunTool(
            "identify -format %m " + varolis::testing::ShellQuote(entry.path().string()));
        EXPECT_EQ(kind, "JPEG") << entry.path();
        ++written;
    }
    EXPECT_EQ(written, 3);
    // The first picture against pdftoppm's picture of its page.
    std::vector<fs::path> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path()))
        pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    const wxImage ours(wxString::FromUTF8(pictures.front().string()), wxBITMAP_TYPE_JPEG);
    double best = 255;
    for (int page = 1; page <= 3; ++page) {
        best = std::min(best, varolis::testing::MeanGreyDifference(
                                  varolis::testing::PdftoppmPage(source_, page, 72), ours));
    }
    EXPECT_LT(best, kGreyLimit);
}

TEST_F(PageExportTest, ANameWithAPathIsRefusedAndWritesNothing) {
    std::string told;
    EXPECT_EQ(ExportRange(
                  "../escape", false,
                  [&] {
                      ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&](wxDialog& dialog) {
                          told = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
                      });
                  }),
              KvSkinDlg::IDCANCEL);
    EXPECT_EQ(told.rfind("The name cannot contain the following characters:", 0), 0u) << told;
    EXPECT_TRUE(fs::is_empty(dir_.path()));
    EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "escape.pdf"));
}

TEST_F(PageExportTest, TheReplaceQuestionNamesTheWrittenFile) {
    dir_.Write("report.old.pdf", "earlier");
    std::string asked;
    EXPECT_EQ(ExportRange(
                  "report.old", false,
                  [&] {
                      ModalAnswers::Instance().ExpectAnswered(wxID_NO, [&](wxDialog& dialog) {
                          asked = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
                      });
                  }),
              KvSkinDlg::IDCANCEL);
    EXPECT_EQ(asked,
              (dir_ / "report.old.pdf").string() + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(varolis::testing::ScratchDir::Read(dir_ / "report.old.pdf"), "earlier");
    EXPECT_EQ(
        ExportRange("report.old", false, [] { ModalAnswers::Instance().ExpectAnswered(wxID_YES); }),
        KvSkinDlg::IDOK);
    EXPECT_EQ(varolis::testing::QpdfPageCount(dir_ / "report.old.pdf"), 3);
    EXPECT_FALSE(fs::exists(dir_ / "report.pdf"));
}

}  // namespace
