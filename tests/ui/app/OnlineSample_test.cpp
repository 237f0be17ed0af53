// The sample catalogue as it is built, served online by a real nginx on 127.0.0.1: the program
// started on its yellow pages there tells once that the local parent and historical catalogues
// the catalogue names are left out, opens the book, and turns to a page typed in the page box.
// Every file the program asks the server for is there in the letter case asked for.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "book/sections/Section.h"
#include "tests/testing/NginxServer.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using varolis::testing::ModalAnswers;
using varolis::testing::PumpUntil;

class OnlineSample : public varolis::testing::SampleFrameTest {
protected:
    void SetUp() override {
        fs::copy(fs::path(VAROLIS_SAMPLE_DIR) / "books", server.Root() / "books",
                 fs::copy_options::recursive);
    }
    void TearDown() override {
        ModalAnswers::Instance().Clear();
        SampleFrameTest::TearDown();
    }
    std::string Box() { return view().GetPageBox()->GetValue().utf8_string(); }
    // The requests the server answered with 404, as "target".
    std::vector<std::string> NotFound() const {
        std::vector<std::string> missing;
        for (const auto& request : server.Requests()) {
            if (request.status == 404) missing.push_back(request.target);
        }
        return missing;
    }

    varolis::testing::NginxServer server;
};

TEST_F(OnlineSample, OpensWithoutItsLocalLinkedCataloguesAndTurnsToATypedPage) {
    std::vector<std::string> told;
    // One message only: a second dialog would be one nobody expects, and fail the test.
    ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
            told.push_back(label->GetText());
        ModalAnswers::Click(dialog, 1);
    });
    frame = varolis::testing::StartFrame(document, server.Url("books/_bksinst.kva"), "yel",
                                         "Listings", wxSize(1000, 800));
    ASSERT_NE(frame, nullptr) << "the online catalogue should open";
    ASSERT_TRUE(
        PumpUntil([this] { return !view().IsReadingPlace(); }, "the yellow pages read", 120s));
    const fs::path sample(VAROLIS_SAMPLE_DIR);
    EXPECT_EQ(told, std::vector<std::string>{
                        "Unable to access data at:\n\n" +
                        (sample / "parent" / "_bksinst.kva").string() + "\n" +
                        (sample / "history" / "_bksinst.kva").string() +
                        "\n\nA catalogue on a server can only lead to catalogues on the same "
                        "server."});
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    ASSERT_NE(view().GetSection(), nullptr);
    EXPECT_EQ(view().GetSection()->GetName(), "Listings");

    // The small sample's listings run from Y-1 on the fourth page to Y-14.
    ClickAt(view().GetPageBox()->GetScreenRect().GetPosition() + wxPoint(8, 8));
    mouse.Text("Y-12");
    mouse.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace() && Box() == "Y-12"; },
                          "page Y-12 shown", 120s));
    EXPECT_EQ(view().GetPageIndex(), 14);
    varolis::testing::SettleBanners(view());
    varolis::testing::SaveForInspection(varolis::testing::GrabWindow(*frame), "online-sample-y12");
    EXPECT_EQ(NotFound(), std::vector<std::string>{});
}

}  // namespace
