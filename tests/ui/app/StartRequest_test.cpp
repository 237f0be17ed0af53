// What a start asks for reaches the window: a catalogue file named by its absolute path (as the
// desktop entry passes it), the requested heading, and the window title of the book shown.
#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/Section.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::ScratchDir;

// The frame made as the program's start makes it from its command line.
KvFrame* StartFrame(std::unique_ptr<KvDoc>& document, const std::vector<std::string>& arguments) {
    KvApp& app = KvApp::Get();
    app.SetBannerClock(std::make_shared<varolis::testing::StillBannerClock>());
    const KvCommandLine line = KvCommandLine::Parse(arguments);
    app.StoreArgs(line);
    document = std::make_unique<KvDoc>(app);
    if (!document->OnOpenDocument(line.fileName)) return nullptr;
    auto* frame = new KvFrame(app, *document);
    frame->SetPosition(wxPoint(0, 0));
    frame->SetClientSize(wxSize(1024, 768));
    frame->Show();
    PageFrame::Settle();
    return frame;
}

struct FrameCloser {
    ~FrameCloser() {
        if (frame) frame->Destroy();
        PageFrame::Settle();
    }
    KvFrame* frame = nullptr;
};

// Runs the program from the folder with the arguments and a first-paint screenshot, and checks
// that its first window is the reference window of the white pages. Without the catalogue the
// program would stop at a message box: the run is ended then.
void ExpectReferenceWindowFrom(const fs::path& folder, std::vector<std::string> arguments,
                               const std::string& name) {
    const std::string shot = (folder / "first-window.png").string();
    arguments.insert(arguments.begin(), {"timeout", "120", VAROLIS_PROGRAM});
    arguments.insert(arguments.end(), {"--first-paint-quit", "--screenshot=" + shot});
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    const int status = varolis::testing::RunProgram(arguments, folder / "program.log");
    fs::current_path(before);
    ASSERT_EQ(status, 0) << ScratchDir::Read(folder / "program.log");
    wxImage shown;
    ASSERT_TRUE(shown.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
    wxImage reference;
    ASSERT_TRUE(reference.LoadFile(
        wxString::FromUTF8(std::string(VAROLIS_UI_REFERENCE_DIR) + "/first-window.png"),
        wxBITMAP_TYPE_PNG));
    const auto difference = varolis::testing::ComparePictures(shown, reference);
    EXPECT_TRUE(difference.sameSize && difference.meanDifference < 2.0 &&
                difference.differingFraction < 0.005)
        << "mean " << difference.meanDifference << ", differing " << difference.differingFraction
        << "; the window is in " << varolis::testing::SaveForInspection(shown, name);
}

TEST(StartRequest, AnAbsoluteCatalogueFileOnTheCommandLineIsOpened) {
    ScratchDir dir;
    const std::string catalogue = std::string(VAROLIS_SAMPLE_DIR) + "/books/_bksinst.kva";
    ExpectReferenceWindowFrom(dir.path(), {catalogue, "-b", "WHP", "-s", "Residential"},
                              "absolute-catalogue");
}

// The settings file beside the program names the sample by a path relative to the program's
// folder, as a desktop launcher starts it from the home folder.
TEST(StartRequest, AStartWithoutACatalogueFromAnotherFolderOpensTheSample) {
    ScratchDir dir;
    ExpectReferenceWindowFrom(dir.path(), {"-b", "WHP", "-s", "Residential"},
                              "catalogue-beside-the-program");
}

TEST(StartRequest, TheRequestedHeadingIsShownWithTheCaretOnIt) {
    std::unique_ptr<KvDoc> document;
    FrameCloser closer;
    closer.frame = StartFrame(document, {"-d", VAROLIS_SAMPLE_DIR, "-b", "yel", "-s",
                                         "Linearised Listings", "-h", "Plumbers"});
    ASSERT_NE(closer.frame, nullptr);
    KvView& view = *closer.frame->GetView();
    ASSERT_EQ(view.GetSection()->GetName(), "Linearised Listings");
    EXPECT_GT(view.GetPageIndex(), 0) << "the start stayed on the opening page";
    MFC_Controls::PdfCtrl& page = *view.GetPageControl();
    ASSERT_TRUE(page.HasSelection()) << "no caret on the heading";
    std::string word;
    page.GetCaretWordText(word);
    EXPECT_NE(strcasestr(word.c_str(), "plumbers"), nullptr) << word;
}

std::int32_t BookIndex(Kv::Archive& catalogue, const std::string& code) {
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        if (catalogue.GetBook(i)->GetCode() == code) return static_cast<std::int32_t>(i);
    }
    return -1;
}

TEST(StartRequest, TheWindowTitleAndTheCacheFoldersFollowABookSwitch) {
    std::unique_ptr<KvDoc> document;
    FrameCloser closer;
    closer.frame = StartFrame(document, {"-d", VAROLIS_SAMPLE_DIR, "-b", "yel", "-s", "Listings"});
    ASSERT_NE(closer.frame, nullptr);
    KvView& view = *closer.frame->GetView();
    EXPECT_EQ(closer.frame->GetTitle().utf8_string(), view.GetCurrentBook()->GetTitle());
    EXPECT_FALSE(view.GetCurrentBook()->GetTitle().empty());
    // The user's own book is the yellow pages: its downloads go to the cache's root folder,
    // another book's to the roaming folder.
    kvwin::Preferences_for_windows& preferences = KvApp::Get().GetPreferences();
    const std::string usersBook = preferences.GetBookCode();
    preferences.SetBookCode("yel");
    struct Restore {
        kvwin::Preferences_for_windows& preferences;
        std::string code;
        ~Restore() { preferences.SetBookCode(code); }
    } restore{preferences, usersBook};
    Kv::Archive& catalogue = *view.GetCurrentCatalogue();
    const std::int32_t white = BookIndex(catalogue, "WHP");
    const std::int32_t yellow = BookIndex(catalogue, "yel");
    ASSERT_GE(white, 0);
    ASSERT_GE(yellow, 0);
    ASSERT_TRUE(view.OpenBookSection(nullptr, white,
                                     catalogue.GetBook(white)->GetSection(0)->GetName(), 0));
    EXPECT_EQ(closer.frame->GetTitle(), wxS("Harbour City White Pages"));
    const std::filesystem::path roaming = KvApp::Get().GetCacheA().Directory();
    EXPECT_NE(roaming.string().find("Roaming"), std::string::npos) << roaming;
    EXPECT_EQ(KvApp::Get().GetCacheC().Directory(), roaming);
    ASSERT_TRUE(view.OpenBookSection(nullptr, yellow, "Listings", 0));
    EXPECT_EQ(closer.frame->GetTitle().utf8_string(), catalogue.GetBook(yellow)->GetTitle());
    const std::filesystem::path root = KvApp::Get().GetCacheA().Directory();
    EXPECT_NE(root, roaming);
    EXPECT_EQ(root.string().find("Roaming"), std::string::npos) << root;
}

}  // namespace
