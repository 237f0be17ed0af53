// What the program tells of a failure is in its own words, never an exception's text (a method's
// name, a library's words): a page export into a folder that cannot be written names the file
// it could not write, a search whose reader fails with a text of its own tells a file's fault by
// its text and anything else in the program's words, and a place that cannot be opened names
// the book.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "book/Book.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/damage/ToldMessages.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/dialogs/KvFileExport.h"
#include "ui/dialogs/KvSkinDlg.h"
#include "ui/tabs/search/ResultsLine.h"
#include "ui/tabs/search/SearchGuard.h"
#include "ui/tabs/tearpages/TPBrochureExportPropSheet.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewFailureTexts.h"
#include "ui/view/ViewIds.h"

namespace varolis::testing {
namespace {

using MFC_Controls::KvFileExport;
using page_testing::PageFrame;
using Tabs::TearPages::TPBrochureExportPropSheet;

void TypeInto(wxWindow& box, const std::string& text) {
    ClickMiddleOf(box);
    dynamic_cast<wxTextCtrl&>(box).ChangeValue(wxString());
    wxUIActionSimulator keys;
    keys.Text(text.c_str());
    Pump();
}

// The page shown exported as a PDF file into /proc, where no file can be made, from the export
// button: through the tear pages' sheet's File page, and through "File Export" with the tear
// pages off. The message names the file the export was writing.
TEST(ToldInTheProgramsWords, AnExportIntoAFolderThatCannotBeWrittenNamesTheFile) {
    const struct {
        const char* name;
        const char* strings;
    } roads[] = {{"the sheet's File page", ""}, {"File Export", "271\tOFF\n"}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        ResourceOverride strings(ResourceOverride::Strings{road.strings});
        std::unique_ptr<KvDoc> document;
        KvFrame* frame = ShowSampleFrame(document, "yel", "Listings", wxSize(1000, 800));
        ASSERT_NE(frame, nullptr);
        std::vector<std::string> told;
        ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
            wxWindow* page = &dialog;
            int save = KvSkinDlg::IDOK;
            if (auto* sheet = dynamic_cast<TPBrochureExportPropSheet*>(&dialog)) {
                sheet->Pages().SetSelection(TPBrochureExportPropSheet::kFilePage);
                page = sheet->Pages().GetCurrentPage();
                save = TPBrochureExportPropSheet::IDOK;
            }
            TypeInto(*page->FindWindow(KvFileExport::kFileName), "page");
            TypeInto(*page->FindWindow(KvFileExport::kFolder), "/proc");
            CatchMessage(told);
            ClickMiddleOf(*dialog.FindWindow(save));
            PumpUntil([&told] { return !told.empty(); }, "the failed export to be told");
            if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
        });
        ClickMiddleOf(*frame->GetView()->GetButton(ViewIds::kPageExport));
        PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the export to end");
        EXPECT_EQ(told, std::vector<std::string>{"/proc/page.pdf could not be written."});
        ModalAnswers::Instance().Clear();
        frame->Destroy();
        PageFrame::Settle();
    }
}

// A search whose reader throws: a file's fault is told by its text; a failure of any other
// text is the program's own fault and is told in its words.
TEST(ToldInTheProgramsWords, ASearchTellsAFileByItsFaultAndNeverAReadersText) {
    const v5r::FileFault fault("/books/WHP26/index/names.map", v5r::FileFault::Kind::kDamaged);
    const struct {
        const char* name;
        std::exception_ptr thrown;
        std::string told;
    } cases[] = {
        {"a file's fault", std::make_exception_ptr(fault), fault.what()},
        {"a reader's own text",
         std::make_exception_ptr(
             V5R_EXCEPTION("V5R_MapFile::Attach(). Could not open: /books/WHP26/index/names.map")),
         "Internal Application Error"},
        {"a library's text", std::make_exception_ptr(std::out_of_range("vector::_M_range_check")),
         "Internal Application Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> told;
        CatchMessage(told);
        Tabs::ResultsLine results(nullptr);
        EXPECT_FALSE(Tabs::SearchGuard::Run(results, [&c] { std::rethrow_exception(c.thrown); }));
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        CatchMessage(told);
        EXPECT_FALSE(Tabs::SearchGuard::Look([&c] { std::rethrow_exception(c.thrown); }));
        PumpUntil([&told] { return told.size() == 2; }, "the lookup's failure to be told");
        EXPECT_EQ(told, (std::vector<std::string>{c.told, c.told}));
        ModalAnswers::Instance().Clear();
    }
}

// A place that cannot be opened: a file's fault and a text the program throws are told as they
// are; an exception's own text is no message, and the book whose data could not be read is
// named instead.
TEST(ToldInTheProgramsWords, APlaceThatCannotBeOpenedNamesTheFileOrTheBook) {
    Kv::Book book("Yellow Pages", "/books/yel26/", true);
    const std::string unreadable =
        v5r::FileFault::Text(book.GetFolder(), v5r::FileFault::Kind::kUnreadable);
    const v5r::FileFault fault("/books/yel26/yellow/yellow.pdf", v5r::FileFault::Kind::kChanged);
    EXPECT_EQ(FailureText(std::make_exception_ptr(fault), &book), fault.what());
    EXPECT_EQ(FailureText(std::make_exception_ptr(std::string("The book is gone.")), &book),
              "The book is gone.");
    EXPECT_EQ(
        FailureText(std::make_exception_ptr(V5R_EXCEPTION("PdfDocument::InitNonLinear()")), &book),
        unreadable);
    EXPECT_EQ(FailureText(std::make_exception_ptr(V5R_EXCEPTION("PdfDocument::Init()")), nullptr),
              "Internal Application Error");
}

}  // namespace
}  // namespace varolis::testing
