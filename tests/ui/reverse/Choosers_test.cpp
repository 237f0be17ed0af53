// The file and folder choosers of the exports: the types parsed from their text, the type and
// name they start with, the name a type gives, the folder they start in and the folder
// chooser's caption.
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

// The name the save chooser shows for a type: "*" and the extension for an empty name, the
// name itself when it ends in the extension, the name's own extension replaced when it is one
// of the chooser's types in any letter case (a leading dot and dots of folders are none), else
// the extension added: a dot inside a name is part of it.
TEST(Choosers, TheNameTakesTheTypesExtension) {
    const auto types = CFileExportDialog::ParseTypes("PDF Files (*.pdf)|JPEG Files (*.jpg)");
    const struct {
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"", ".jpg", "*.jpg"},
        {"", ".pdf", "*.pdf"},
        {"*.pdf", ".jpg", "*.jpg"},
        {"brochure.pdf", ".jpg", "brochure.jpg"},
        {"brochure.jpg", ".jpg", "brochure.jpg"},
        {"brochure", ".pdf", "brochure.pdf"},
        {"brochure.JPG", ".jpg", "brochure.jpg"},
        {"brochure.Pdf", ".pdf", "brochure.pdf"},
        {"spring.sale.pdf", ".jpg", "spring.sale.jpg"},
        {".hidden", ".pdf", ".hidden.pdf"},
        {".pdf", ".jpg", ".pdf.jpg"},
        {"v1.2/leaflet", ".pdf", "v1.2/leaflet.pdf"},
        {"Dr. Smith", ".pdf", "Dr. Smith.pdf"},
        {"1.5 km", ".pdf", "1.5 km.pdf"},
        {"Harbour St. listings", ".pdf", "Harbour St. listings.pdf"},
        {"archive.tar.gz", ".pdf", "archive.tar.gz.pdf"},
        {"Dr. Smith.pdf", ".jpg", "Dr. Smith.jpg"},
        {"notes.txt", ".jpg", "notes.txt.jpg"},
        {"end.", ".pdf", "end..pdf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFileExportDialog::NameForType(c.name, types, c.extension), c.expected)
            << c.name << " " << c.extension;
    }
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
