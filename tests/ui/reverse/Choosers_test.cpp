// The file and folder choosers of the exports: the types parsed from their text, the type and
// name they start with, the folder they start in and the folder chooser's caption.
#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include "tests/ui/reverse/ReverseFixture.h"
#include "ui/controls/CFileExportDialog.h"

namespace varolis::testing {
namespace {

using MFC_Controls::CFileExportDialog;
using MFC_Controls::CFolderExportDialog;

TEST(Choosers, FileTypesGiveTheStartingTypeAndName) {
    const auto types = CFileExportDialog::ParseTypes("PDF Files (*.pdf)|JPEG Files (*.jpg)");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].pattern, "*.jpg");
    EXPECT_EQ(types[1].extension, ".jpg");
    EXPECT_EQ(CFileExportDialog::InitialType("brochure.jpg", types), 2);
    EXPECT_EQ(CFileExportDialog::InitialType("brochure.pdf", types), 1);
    EXPECT_EQ(CFileExportDialog::InitialName("", types), "*.pdf");
    EXPECT_EQ(CFileExportDialog::InitialName("", {}), "");
    EXPECT_TRUE(CFileExportDialog::ParseTypes("").empty());
}

TEST(Choosers, TheFolderChooserStartsInTheFolderOfAFile) {
    ScratchDir scratch;
    const std::string folder = scratch.path().string();
    EXPECT_EQ(CFolderExportDialog::InitialFolder(folder), folder);
    EXPECT_EQ(CFolderExportDialog::InitialFolder(folder + "/page.pdf"), folder + "/");
    EXPECT_EQ(CFolderExportDialog::InitialFolder("C:\\Exports\\page.pdf"), "C:\\Exports\\");
    EXPECT_EQ(CFolderExportDialog::InitialFolder("page.pdf"), "page.pdf");
    CFolderExportDialog chooser(nullptr, folder + "/page.pdf", "Select");
    std::string caption;
    ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&caption](wxDialog& dialog) {
        caption = dynamic_cast<wxDirDialog&>(dialog).GetMessage().utf8_string();
    });
    EXPECT_EQ(chooser.DoModal(), 1);
    EXPECT_EQ(caption, "Select Folder");
}

}  // namespace
}  // namespace varolis::testing
