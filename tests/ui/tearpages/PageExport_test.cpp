// The "File Export" dialog on the sample catalogue's yellow pages: a page range written as one
// PDF file and as pictures, and the heading under the caret as one PDF file, checked by qpdf
// and against pdftoppm's pictures of the section's pages; a bad name is refused and writes
// nothing (a name of a folder too); the replace question names the file the export writes, and an existing file is
// replaced whole, not added to. On the white pages the book's PDF cover is written as a PDF
// file and as a picture. With the tear pages switched off by the publisher's resource module,
// the toolbar's page export button opens the dialog and the page shown is written.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <wx/uiaction.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>

#include "book/sections/SectionPDF.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/tearpages/ExportCheck.h"
#include "tests/ui/testing/GtkChooser.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/dialogs/KvFileExport.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using MFC_Controls::KvFileExport;
using MFC_Controls::PageExportForm;
using page_testing::PageFrame;
using varolis::testing::ModalAnswers;

constexpr double kGreyLimit = 6.0;

void SetText(wxDialog& dialog, int id, const std::string& value) {
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id))->ChangeValue(wxString::FromUTF8(value));
}

class PageExportTest : public ::testing::Test {
protected:
    void SetUp() override { Open("yel", "Yellow Pages"); }
    void Open(const char* book, const char* sectionName) {
        VAROLIS_REQUIRE_PROGRAMS("qpdf", "pdftoppm", "pdftotext", "identify");
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
        frame_ = varolis::testing::ShowSampleFrame(document_, book, sectionName);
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
    // Runs the dialog: the type chosen and its own fields filled by fill, then the name, the
    // folder and the file kind, then Save. Answers for the dialogs the Save opens are queued
    // by then.
    int Export(const wxString& type, const std::string& name, bool jpeg,
               const std::function<void(wxDialog&)>& fill, const std::function<void()>& then = {}) {
        ModalAnswers::Instance().ExpectShown([=, this](wxDialog& dialog) {
            auto* types = dynamic_cast<wxChoice*>(dialog.FindWindow(KvFileExport::kType));
            if (!types || !types->SetStringSelection(type)) {
                ADD_FAILURE() << "the dialog offers no " << type;
                dialog.EndModal(KvSkinDlg::IDCANCEL);
                return;
            }
            wxCommandEvent chosen(wxEVT_CHOICE, KvFileExport::kType);
            chosen.SetEventObject(types);
            types->GetEventHandler()->ProcessEvent(chosen);
            if (fill) fill(dialog);
            SetText(dialog, KvFileExport::kFileName, name);
            SetText(dialog, KvFileExport::kFolder, dir_.path().string());
            dynamic_cast<wxCheckBox*>(dialog.FindWindow(KvFileExport::kAddCover))->SetValue(addCover_);
            if (wxWindow* description = dialog.FindWindow(PageExportForm::kDescription))
                description_ = description->GetLabel().utf8_string();
            dynamic_cast<wxRadioButton*>(
                dialog.FindWindow(jpeg ? KvFileExport::kJpeg : KvFileExport::kPdf))
                ->SetValue(true);
            ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
            // A refused input keeps the dialog open: it is closed here.
            if (dialog.IsModal()) dialog.EndModal(KvSkinDlg::IDCANCEL);
        });
        if (then) then();
        KvFileExport dialog(*frame_->GetView());
        return dialog.ShowModal();
    }
    // A page range of the labels of pages 1 to 3.
    int ExportRange(const std::string& name, bool jpeg, const std::function<void()>& then = {}) {
        return Export(
            wxS("Page Range"), name, jpeg,
            [this](wxDialog& dialog) {
                SetText(dialog, KvFileExport::kFrom, Label(1));
                SetText(dialog, KvFileExport::kTo, Label(3));
            },
            then);
    }
    // Each page of the file against pdftoppm's picture of the source's page from first on.
    void ExpectPagesOf(const fs::path& file, const fs::path& source, int first) {
        for (int page = 0; page < varolis::testing::QpdfPageCount(file); ++page) {
            SCOPED_TRACE(page);
            EXPECT_LT(varolis::testing::MeanGreyDifference(
                          varolis::testing::PdftoppmPage(file, page, 36),
                          varolis::testing::PdftoppmPage(source, first + page, 36)),
                      kGreyLimit);
        }
    }

    // Whether the exports put the book's cover in front; the description the last one showed.
    bool addCover_ = false;
    std::string description_;
    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    std::string source_;
    varolis::testing::ScratchDir dir_;
};

TEST_F(PageExportTest, BrowseChoosesTheFolderInTheSelectFolderChooser) {
    namespace chooser = varolis::testing::gtk_chooser;
    const fs::path chosen = dir_ / "chosen";
    fs::create_directories(chosen);
    std::string caption;
    std::string okLabel;
    std::string folderBox;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        SetText(dialog, KvFileExport::kFolder, dir_.path().string());
        ModalAnswers::Click(dialog, KvFileExport::kBrowse);
        folderBox =
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(KvFileExport::kFolder))->GetValue().utf8_string();
        dialog.EndModal(KvSkinDlg::IDCANCEL);
    });
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        // The chooser's message is its caption.
        caption = dynamic_cast<wxDirDialog&>(dialog).GetMessage().utf8_string();
        void* ok = chooser::OkButton(dialog);
        okLabel = chooser::Label(ok);
        dynamic_cast<wxDirDialog&>(dialog).SetPath(wxString::FromUTF8(chosen.string()));
        varolis::testing::PumpUntil([&] { return chooser::CurrentFolder(dialog) == chosen.string(); },
                                    "the chooser to show the folder");
        chooser::Click(ok);
        if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    });
    KvFileExport dialog(*frame_->GetView());
    dialog.ShowModal();
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    PageFrame::Settle();
    EXPECT_EQ(caption, "Select Folder");
    EXPECT_EQ(okLabel, "Select");
    EXPECT_EQ(folderBox, chosen.string());
}

TEST_F(PageExportTest, APageRangeBecomesOnePdf) {
    ASSERT_EQ(ExportRange("range", false), KvSkinDlg::IDOK);
    const fs::path file = dir_ / "range.pdf";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    ASSERT_EQ(varolis::testing::QpdfPageCount(file), 3);
    ExpectPagesOf(file, source_, 1);
}

// A click on a heading's title puts the caret in the heading's article: the dialog offers the
// heading, and its pages, from the clicked one to the last whose columns still carry its
// title, become one PDF.
TEST_F(PageExportTest, TheHeadingUnderTheCaretBecomesOnePdf) {
    // The first page of listings; its running head, above the columns, names headings too.
    constexpr int kListings = 3;
    constexpr double kColumnsTop = 40;
    KvView& view = *frame_->GetView();
    ASSERT_TRUE(view.SetPage(kListings));
    PageFrame::Settle();
    const auto isTitle = [&](const varolis::testing::PageWord& word) {
        return word.y0 > kColumnsTop && word.text.size() >= 4 &&
               std::all_of(word.text.begin(), word.text.end(),
                           [](unsigned char c) { return std::isupper(c); });
    };
    const std::vector<varolis::testing::PageWord> words =
        varolis::testing::PdftotextWords(source_, kListings);
    const auto title = std::find_if(words.begin(), words.end(), isTitle);
    ASSERT_NE(title, words.end());
    const std::string heading = title->text;
    MFC_Controls::PdfCtrl& control = *view.GetPageControl();
    const v5r::Point at =
        control.PageToDevicePoint({(title->x0 + title->x1) / 2, 792 - (title->y0 + title->y1) / 2});
    wxUIActionSimulator mouse;
    const wxPoint client(static_cast<int>(at.x), static_cast<int>(at.y));
    mouse.MouseMove(control.ClientToScreen(client));
    PageFrame::Settle();
    mouse.MouseClick();
    PageFrame::Settle();
    ASSERT_TRUE(control.HasSelection());

    ASSERT_EQ(Export(wxS("Heading"), "heading", false, {}), KvSkinDlg::IDOK);
    const fs::path file = dir_ / "heading.pdf";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    int pages = 1;
    for (int page = kListings + 1; page < view.GetSectionDocument()->GetPageCount(); ++page) {
        const std::vector<varolis::testing::PageWord> next =
            varolis::testing::PdftotextWords(source_, page);
        const bool continues = std::any_of(next.begin(), next.end(), [&](const auto& word) {
            return isTitle(word) && word.text == heading;
        });
        if (!continues) break;
        ++pages;
    }
    EXPECT_EQ(varolis::testing::QpdfPageCount(file), pages) << heading;
    ExpectPagesOf(file, source_, kListings);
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

// A name with a path, and "." or "..", which name folders: each is refused as a bad name and the
// dialog stays open.
TEST_F(PageExportTest, ANameWithAPathOrOfAFolderIsRefusedAndWritesNothing) {
    for (const char* name : {"../escape", "..", "."}) {
        std::string told;
        EXPECT_EQ(ExportRange(
                      name, false,
                      [&] {
                          ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&](wxDialog& dialog) {
                              told = dynamic_cast<wxMessageDialog&>(dialog)
                                         .GetMessage()
                                         .utf8_string();
                          });
                      }),
                  KvSkinDlg::IDCANCEL)
            << name;
        EXPECT_EQ(told.rfind("The name cannot contain the following characters:", 0), 0u)
            << name << ": " << told;
        EXPECT_TRUE(fs::is_empty(dir_.path())) << name;
        EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "escape.pdf")) << name;
        EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "..pdf")) << name;
    }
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

// The white pages, whose book has a PDF cover.
class WhitePagesExportTest : public PageExportTest {
protected:
    void SetUp() override { Open("WHP", "Residential"); }
};

TEST_F(WhitePagesExportTest, TheCoverBecomesAPdfOrAPicture) {
    const fs::path cover =
        fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26" / "banners" / "cover.pdf";
    ASSERT_EQ(Export(wxS("Cover"), "cover", false, {}), KvSkinDlg::IDOK);
    const fs::path file = dir_ / "cover.pdf";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    EXPECT_EQ(varolis::testing::QpdfPageCount(file), 1);
    ExpectPagesOf(file, cover, 0);
    // The cover is named by the book's folder, not its title.
    EXPECT_EQ(description_, "WHP26");

    ASSERT_EQ(Export(wxS("Cover"), "jacket", true, {}), KvSkinDlg::IDOK);
    const fs::path picture = dir_ / "jacket.jpg";
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_EQ(varolis::testing::RunTool("identify -format %m " +
                                        varolis::testing::ShellQuote(picture.string())),
              "JPEG");
    EXPECT_LT(varolis::testing::MeanGreyDifference(
                  varolis::testing::PdftoppmPage(cover, 0, 72),
                  wxImage(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_JPEG)),
              kGreyLimit);
}

// Pages exported as pictures with the cover in front: the cover's picture is named by the book's
// folder and "Cover".
TEST_F(WhitePagesExportTest, TheCoverInFrontOfPicturesTakesTheBooksName) {
    addCover_ = true;
    ASSERT_EQ(Export(wxS("Page"), "page", true, {}), KvSkinDlg::IDOK);
    EXPECT_TRUE(fs::exists(dir_ / "page.jpg"));
    EXPECT_TRUE(fs::exists(dir_ / "WHP26 Cover.jpg"));
    EXPECT_FALSE(fs::exists(dir_ / "Harbour City White Pages Cover.jpg"));
}

// The yellow pages in a program whose resource module switches the tear pages off (string
// 271 "OFF"): there is no Tear Pages tab and no brochure to put a page in.
class PageExportWithoutTearPagesTest : public PageExportTest {
protected:
    void SetUp() override {
        strings_.emplace(varolis::testing::ResourceOverride::Strings{"271\tOFF\n"});
        PageExportTest::SetUp();
    }
    // A click in the middle of the window, then the text typed over what the box held.
    static void TypeInto(wxWindow& box, const std::string& text) {
        varolis::testing::ClickMiddleOf(box);
        wxUIActionSimulator keys;
        keys.Char('a', wxMOD_CONTROL);
        keys.Text(text.c_str());
        PageFrame::Settle();
    }

    std::optional<varolis::testing::ResourceOverride> strings_;
};

// The toolbar's page export button shows, and a click on it opens the "File Export" dialog;
// the page shown, chosen in the type list with the keys, named and placed with the keys and
// saved with a click, becomes a PDF file of that page.
TEST_F(PageExportWithoutTearPagesTest, TheExportButtonWritesTheShownPageThroughTheFileExportDialog) {
    KvView& view = *frame_->GetView();
    ASSERT_NE(view.GetTabs(), nullptr);
    ASSERT_LT(view.GetTabs()->IndexOf(ViewTabs::kTearPages), 0);
    // The page typed in the page box, as a user turns to it.
    TypeInto(*view.GetPageBox(), Label(2));
    wxUIActionSimulator().Char(WXK_RETURN);
    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return view.GetPageIndex() == 2; },
                                            "the typed page to show"));
    wxWindow* button = view.FindWindow(KvView::kPageExport);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsShownOnScreen()) << "the page export button is hidden";
    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return button->IsEnabled(); },
                                            "the page export button to be enabled"));
    std::string dialogTitle;
    std::string description;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        dialogTitle = dialog.GetTitle().utf8_string();
        auto* types = dynamic_cast<wxChoice*>(dialog.FindWindow(KvFileExport::kType));
        if (!dynamic_cast<KvFileExport*>(&dialog) || !types) {
            dialog.EndModal(wxID_CANCEL);
            return;
        }
        types->SetFocus();
        PageFrame::Settle();
        wxUIActionSimulator keys;
        for (int tries = 0; tries < 4 && types->GetStringSelection() != wxS("Page"); ++tries) {
            keys.Char(types->GetSelection() < types->FindString(wxS("Page")) ? WXK_DOWN : WXK_UP);
            PageFrame::Settle();
        }
        TypeInto(*dialog.FindWindow(KvFileExport::kFileName), "shown");
        TypeInto(*dialog.FindWindow(KvFileExport::kFolder), dir_.path().string());
        varolis::testing::ClickMiddleOf(*dialog.FindWindow(KvFileExport::kPdf));
        description = dialog.FindWindow(PageExportForm::kDescription)->GetLabel().utf8_string();
        varolis::testing::ClickMiddleOf(*dialog.FindWindow(KvSkinDlg::IDOK));
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog.EndModal(KvSkinDlg::IDCANCEL);
        }
    });
    varolis::testing::ClickMiddleOf(*button);
    ASSERT_TRUE(varolis::testing::PumpUntil(
        [] { return ModalAnswers::Instance().Pending() == 0; }, "the page export to open"));
    EXPECT_EQ(dialogTitle, "File Export");
    EXPECT_EQ(description, Label(2));
    const fs::path file = dir_ / "shown.pdf";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    ASSERT_EQ(varolis::testing::QpdfPageCount(file), 1);
    ExpectPagesOf(file, source_, 2);
}

}  // namespace
