// The yellow pages' file changed while the program shows it, in a copy of the sample whose
// catalogue keeps the page-view log: a page typed in the page box afterwards is told as a file
// changed while it was open, naming the file, and the view stays on the page it showed; once the
// file is whole again the page shows.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "book/sections/Document.h"
#include "support/core/FileFault.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/view/KvView.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;

class ChangedSectionFile : public ::testing::Test {
protected:
    void SetUp() override {
        whole = ScratchDir::Read(sample.YellowPdf());
        ASSERT_TRUE(sample.Open());
    }
    void TearDown() override { EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u); }

    KvView& view() { return *sample.frame->GetView(); }
    std::string Box() { return view().GetPageBox()->GetValue().utf8_string(); }
    void Key(int key, int modifiers = wxMOD_NONE) {
        keys.Char(key, modifiers);
        PageFrame::Settle();
    }
    // The label typed over the box's text, then Return.
    void TypeLabel(const std::string& label) {
        ClickMiddleOf(*view().GetPageBox());
        Key('a', wxMOD_CONTROL);
        keys.Text(label.c_str());
        Key(WXK_RETURN);
    }
    std::int32_t PageOf(const std::string& label) {
        std::int32_t page = -1;
        view().GetSectionDocument()->FindPageByLabel(label, page);
        return page;
    }
    // The next message box's text, answered with OK; the window with the message over it is
    // saved for inspection under the picture's name.
    void CatchTold(const std::string& picture) {
        ModalAnswers::Instance().ExpectShown([this, picture](wxDialog& dialog) {
            auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096));
            told.push_back(label ? label->GetText() : std::string("(no text)"));
            Pump();
            wxRect shown = sample.frame->GetScreenRect();
            shown.Union(dialog.GetScreenRect());
            SaveForInspection(GrabScreen(shown), picture);
            ModalAnswers::Click(dialog, 1);
        });
    }

    CopiedSample sample;
    std::string whole;
    wxUIActionSimulator keys;
    std::vector<std::string> told;
};

TEST_F(ChangedSectionFile, APageTurnAfterTheFileChangedIsToldAndTheViewStaysUntilItIsWhole) {
    const fs::path file = sample.YellowPdf();
    const std::string changedText =
        v5r::FileFault::Text(file.string(), v5r::FileFault::Kind::kChanged);
    const struct Change {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"grown with zeros, its table no longer at its end",
         [&] { fs::resize_file(file, 700000); }},
        {"its cross-reference table zeroed",
         [&] {
             std::string text = whole;
             const std::size_t table = text.rfind("\nxref");
             ASSERT_NE(table, std::string::npos);
             const std::size_t trailer = text.find("trailer", table);
             ASSERT_NE(trailer, std::string::npos);
             for (std::size_t at = table + 1; at < trailer; ++at) text[at] = '\0';
             std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
         }},
        {"another section's PDF cut short and renamed over it",
         [&] {
             const fs::path other = sample.scratch / "sample" / "books" / "WHP26" / "white" /
                                    "white.pdf";
             fs::resize_file(other, fs::file_size(other) / 2);
             fs::rename(other, file);
         }},
    };
    int number = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const std::string picture = "changed-file-" + std::to_string(++number);
        TypeLabel("Y-3");
        ASSERT_EQ(Box(), "Y-3");
        const std::int32_t shown = view().GetHistory().Live().pageIndex;
        ASSERT_EQ(shown, PageOf("Y-3"));
        const std::int32_t target = PageOf("Y-12");
        ASSERT_GT(target, shown);

        change.change();
        told.clear();
        CatchTold(picture);
        TypeLabel("Y-12");
        PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the change to be told");
        EXPECT_EQ(told, std::vector<std::string>{changedText});
        EXPECT_EQ(view().GetHistory().Live().pageIndex, shown);
        EXPECT_EQ(Box(), "Y-3");
        ASSERT_NE(view().GetPageControl()->GetPage(), nullptr);
        EXPECT_TRUE(view().GetPageControl()->IsShownOnScreen());

        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
        TypeLabel("Y-12");
        EXPECT_EQ(view().GetHistory().Live().pageIndex, target);
        EXPECT_EQ(Box(), "Y-12");
    }
}

}  // namespace
}  // namespace varolis::testing
