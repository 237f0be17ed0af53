// A residence section whose book gives it a colour: its pages lie on that colour in the
// program's window, where the paper is not covered by the listings. The book is a copy of the
// sample's residence book with the section's colour changed.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "book/sections/kvf/KvPage.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/page/KvfCtrl.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;

class ResidenceBackground : public SampleFrameTest {
protected:
    void SetUp() override {
        fs::copy(VAROLIS_SAMPLE_DIR, scratch / "sample", fs::copy_options::recursive);
        const fs::path book = scratch / "sample" / "books" / "KVF26" / "KVF26.kvb";
        std::string text = ScratchDir::Read(book);
        const std::string white = "RGB(255,255,255)";
        const std::size_t at = text.find(white);
        ASSERT_NE(at, std::string::npos) << "the residence section's colour";
        text.replace(at, white.size(), "RGB(255,255,204)");
        std::ofstream(book, std::ios::binary | std::ios::trunc) << text;
        KvApp& app = KvApp::Get();
        app.StoreArgs(KvCommandLine::Parse(
            {"-d", (scratch / "sample").string(), "-b", "KVF", "-s", "Residence"}));
        document = std::make_unique<KvDoc>(app);
        ASSERT_TRUE(document->OnOpenDocument(""));
        frame = new KvFrame(app, *document);
        frame->SetPosition(wxPoint(0, 0));
        frame->SetClientSize(wxSize(1024, 768));
        frame->Show();
        SettleBanners(*frame->GetView());
        ASSERT_EQ(view().GetCurrentPageControl(), view().GetKvfControl());
    }

    ScratchDir scratch;
};

TEST_F(ResidenceBackground, ThePageLiesOnItsSectionsColour) {
    MFC_Controls::KvfCtrl& control = *view().GetKvfControl();
    auto* page = dynamic_cast<KVF::KvPage*>(control.GetPage());
    ASSERT_NE(page, nullptr);
    mouse.MouseMove(1270, 1020);
    const wxImage window = GrabWindow(control);
    SaveForInspection(window, "residence-background");
    // The page's top margin, above its first listing: paper without ink.
    const wxPoint offset(page->GetDrawOffset().x, page->GetDrawOffset().y);
    const wxColour paper = PixelAt(window, offset.x + 4, offset.y + 2);
    EXPECT_EQ(paper, wxColour(255, 255, 204));
}

}  // namespace
}  // namespace varolis::testing
