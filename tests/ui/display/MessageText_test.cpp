// The program's message box as the sample's community guide shows it: the question before a
// file of the book opens names the file's whole path, which shows in full inside the box.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell/OpenLink.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::ModalAnswers;

// Clicks a link on a guide page and inspects the modal question that the click raises. The fixture
// swaps the shell launcher for one that only records its arguments in `launched`, so no outside
// program starts. The test queues its handler before the click, the handler copies the dialog's
// text and geometry into locals and then declines, and the checks run on those copies.
class MessageText : public varolis::testing::SampleFrameTest {
protected:
    void SetUp() override {
        platform::shell::SetLauncher([this](const std::vector<std::string>& arguments) {
            launched.push_back(arguments);
            return true;
        });
        frame = varolis::testing::ShowSampleFrame(document, "COM", "Guide Links");
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // The recording launcher captured `this`, so it must be replaced before the fixture is
        // destroyed.
        platform::shell::SetLauncher({});
        ModalAnswers::Instance().Clear();
        SampleFrameTest::TearDown();
    }

    std::vector<std::vector<std::string>> launched;
};

TEST_F(MessageText, TheQuestionBeforeAFileOpensShowsItsWholePath) {
    const fs::path ferry = fs::canonical(fs::path(VAROLIS_SAMPLE_DIR) / "books" / "Guide" /
                                         "COM26" / "guide" / "timetables" / "ferry.txt");
    std::string shown;
    wxRect label;
    wxRect text;
    wxSize client;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        ModalAnswers::Paint(dialog);
        auto* message = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096));
        ASSERT_NE(message, nullptr);
        shown = message->GetText();
        label = message->GetRect();
        const wxRect needed = message->GetTextRect();
        text = wxRect(label.GetPosition(), needed.GetSize());
        client = dialog.GetClientSize();
        ModalAnswers::Click(dialog, 2);
    });
    // The guide's links page: the eighth row opens the ferry timetable (tools/sample_guide.py).
    MFC_Controls::PdfCtrl& pdf = *view().GetPageControl();
    // Rows lie 30 units apart going down from 700, so the eighth is seven steps below the first:
    // 700 - 210 + 5 gives y = 495.
    const v5r::Point at = pdf.PageToDevicePoint({236, 700.0 - 30 * 7 + 5});
    ClickAt(pdf.ClientToScreen(wxPoint(static_cast<int>(at.x), static_cast<int>(at.y))));
    // Needed beside the geometry checks: had no dialog come up, the rectangles and the client size
    // would still be zero and every bound below would hold.
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << "the question was asked";
    EXPECT_NE(shown.find(ferry.string()), std::string::npos) << shown;
    EXPECT_GE(label.GetLeft(), 0);
    EXPECT_GE(label.GetTop(), 0);
    // wxRect's right edge is inclusive: a label at x 10 that is 200 wide ends at 209, the last
    // column of a client area 210 wide.
    EXPECT_LE(label.GetRight(), client.GetWidth() - 1);
    EXPECT_LE(label.GetBottom(), client.GetHeight() - 1);
    EXPECT_LE(text.width, label.width) << "the text fits its label";
    EXPECT_LE(text.height, label.height);
    EXPECT_TRUE(launched.empty()) << "the user said no";
}

}  // namespace
