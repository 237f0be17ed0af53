// The program started on a book of a copy of the sample whose files are damaged or missing: the
// book's cover PDF, its book file, the file of the section asked for. Each is told in the
// program's own words naming the file, and the window goes on: on the book's first page past a
// cover that cannot be read, on another section of the book past a section file that cannot be
// read (its section box showing the section shown), on no book past a book file that is gone.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Document.h"
#include "book/sections/Section.h"
#include "support/core/FileFault.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/panes/StackingOrder.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/view/TabPageForView.h"
#include "ui/view/KvView.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;
using Kind = v5r::FileFault::Kind;

// The text lower-cased: the catalogue names a book's file in its own case, so the messages that
// name it are compared without regard to case.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    return text;
}

// One way a file is damaged or lost before the start, and the fault it is told as.
struct FileLoss {
    const char* name;
    std::function<void(const fs::path&)> damage;
    Kind kind;
};

void Empty(const fs::path& file) { std::ofstream(file, std::ios::binary | std::ios::trunc); }
void Remove(const fs::path& file) { fs::remove(file); }

class DamagedStart : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u); }

    fs::path Books() const { return sample->scratch / "sample" / "books"; }
    KvView& view() { return *sample->frame->GetView(); }
    // The next message box's text, answered with OK; the screen with the message over the
    // window, when it shows already, is saved for inspection under the picture's name when one is given.
    void CatchTold(const std::string& picture = {}) {
        ModalAnswers::Instance().ExpectShown([this, picture](wxDialog& dialog) {
            auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096));
            told.push_back(label ? label->GetText() : std::string("(no text)"));
            if (!picture.empty()) {
                Pump();
                SaveForInspection(GrabScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize())), picture);
            }
            ModalAnswers::Click(dialog, 1);
        });
    }
    // Starts on the book and section and waits for the message the start tells.
    void StartTold(const std::string& book, const std::string& section,
                   const std::string& picture = {}) {
        told.clear();
        CatchTold(picture);
        ASSERT_TRUE(sample->Open(book, section));
        PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the damage to be told");
    }
    // The View tab's section box; null without the tab.
    MFC_Controls::KvCascadeCB* SectionBox() {
        const int tab = view().GetTabs()->IndexOf(ViewTabs::kView);
        if (tab < 0) return nullptr;
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        return dynamic_cast<Tabs::View::TabPageForView&>(*strip.GetPage(tab)).GetSectionCombo();
    }

    std::unique_ptr<CopiedSample> sample = std::make_unique<CopiedSample>();
    std::vector<std::string> told;
};

// The white pages' cover PDF damaged, cut short or removed: told naming the cover's file, and
// the book opens on the first page of the section asked for.
TEST_F(DamagedStart, ACoverThatCannotBeReadIsToldAndTheBookOpensOnItsFirstPage) {
    const FileLoss damages[] = {
        {"a page object damaged", [](const fs::path& file) { CopiedSample::DamagePage(file, 0); },
         Kind::kDamaged},
        {"cut to 300 bytes", [](const fs::path& file) { fs::resize_file(file, 300); },
         Kind::kDamaged},
        {"removed", Remove, Kind::kMissing},
    };
    int number = 0;
    for (const FileLoss& damage : damages) {
        SCOPED_TRACE(damage.name);
        sample = std::make_unique<CopiedSample>();
        const fs::path cover = Books() / "WHP26" / "banners" / "cover.pdf";
        damage.damage(cover);
        StartTold("WHP", "White Pages", "damaged-cover-" + std::to_string(++number));
        EXPECT_EQ(told, std::vector<std::string>{v5r::FileFault::Text(cover.string(), damage.kind)});
        ASSERT_NE(view().GetCurrentBook(), nullptr);
        EXPECT_EQ(view().GetCurrentBook()->GetCode(), "WHP");
        EXPECT_EQ(view().GetSection()->GetName(), "Residential");
        EXPECT_EQ(view().GetHistory().Live().pageIndex, 0);
        ASSERT_NE(view().GetPageControl()->GetPage(), nullptr);
        EXPECT_TRUE(view().GetPageControl()->IsShownOnScreen());
        std::string first;
        view().GetSectionDocument()->GetPageLabel(0, first);
        EXPECT_EQ(view().GetPageBox()->GetValue().utf8_string(), first);
    }
}

// The yellow pages' cover picture removed, or a folder in its place: told naming the picture,
// and the book opens on the first page of the section asked for.
TEST_F(DamagedStart, ACoverPictureThatCannotBeReadIsToldAndTheBookOpensOnItsFirstPage) {
    const FileLoss losses[] = {
        {"removed", Remove, Kind::kMissing},
        {"a folder in its place",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         Kind::kUnreadable},
    };
    for (const FileLoss& loss : losses) {
        SCOPED_TRACE(loss.name);
        sample = std::make_unique<CopiedSample>();
        const fs::path cover = Books() / "yel26" / "banners" / "cover.gif";
        loss.damage(cover);
        StartTold("yel", "Listings");
        EXPECT_EQ(told, std::vector<std::string>{v5r::FileFault::Text(cover.string(), loss.kind)});
        ASSERT_NE(view().GetSection(), nullptr);
        EXPECT_EQ(view().GetSection()->GetName(), "Listings");
        EXPECT_EQ(view().GetHistory().Live().pageIndex, 0);
        ASSERT_NE(view().GetPageControl()->GetPage(), nullptr);
        EXPECT_TRUE(view().GetPageControl()->IsShownOnScreen());
    }
}

// The damaged cover's message is told while the window is still laying itself out as it first
// shows (a pane taking the keys then brings its window forward). It stands over the window and
// has the keys, without a window manager to raise it: Return, typed as a person types it,
// answers it.
TEST_F(DamagedStart, AMessageToldAsTheWindowShowsStandsOverItAndTakesTheKeys) {
    fs::resize_file(Books() / "WHP26" / "banners" / "cover.pdf", 300);
    bool answered = false;
    ModalAnswers::Instance().ExpectShown([&answered](wxDialog& dialog) {
        wxWindow* window = wxGetTopLevelParent(dialog.GetParent());
        ASSERT_NE(window, nullptr);
        // The window's first layout is done.
        PumpUntil([window] { return window->IsShownOnScreen(); }, "the window to show");
        page_testing::PageFrame::Settle();
        const bool over =
            PumpUntil([&] { return StandsOver(dialog, *window) && HasTheKeys(dialog); });
        EXPECT_TRUE(StandsOver(dialog, *window)) << "the message is under the window";
        EXPECT_TRUE(HasTheKeys(dialog)) << "the keys go elsewhere";
        if (over) {
            wxUIActionSimulator().Char(WXK_RETURN);
            answered = PumpUntil([&dialog] { return !dialog.IsModal(); });
        }
        if (!answered) ModalAnswers::Click(dialog, 1);
    });
    ASSERT_TRUE(sample->Open("WHP", "White Pages"));
    PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the message to be told");
    EXPECT_TRUE(answered) << "Return did not answer the message";
    EXPECT_TRUE(sample->frame->IsShownOnScreen());
}

// The start book's book file removed: told naming the book file, and the window goes on as for
// a damaged book file, reaching the other books.
TEST_F(DamagedStart, ABookFileThatIsGoneIsToldNamingItAndTheWindowGoesOn) {
    const fs::path file = Books() / "KVF26" / "KVF26.kvb";
    fs::remove(file);
    StartTold("KVF", "Residence");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(Lower(told[0]), Lower(v5r::FileFault::Text(file.string(), Kind::kMissing)));
    ASSERT_NE(sample->frame, nullptr);
    EXPECT_TRUE(sample->frame->IsShownOnScreen());
    EXPECT_GE(view().GetTabs()->IndexOf(ViewTabs::kDirectories), 0);
}

// The yellow pages' listings file emptied, cut short or removed, the listings asked for: told
// naming the file, and the book opens on another of its sections, which its View tab's section
// box shows.
TEST_F(DamagedStart, ASectionFileThatCannotBeReadIsToldAndTheBookOpensOnAnotherSection) {
    const FileLoss damages[] = {
        {"emptied", Empty, Kind::kDamaged},
        {"cut short",
         [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 3); },
         Kind::kDamaged},
        {"removed", Remove, Kind::kMissing},
    };
    for (const FileLoss& damage : damages) {
        SCOPED_TRACE(damage.name);
        sample = std::make_unique<CopiedSample>();
        const fs::path listings = Books() / "yel26" / "yellow" / "yellow.pdf";
        damage.damage(listings);
        StartTold("yel", "Listings");
        EXPECT_EQ(told,
                  std::vector<std::string>{v5r::FileFault::Text(listings.string(), damage.kind)});
        ASSERT_NE(view().GetSection(), nullptr);
        EXPECT_EQ(view().GetSection()->GetName(), "Linearised Listings");
        const int tab = view().GetTabs()->IndexOf(ViewTabs::kView);
        ASSERT_GE(tab, 0) << "the yellow pages have no View tab";
        EXPECT_EQ(view().GetTabs()->GetCurSel(), tab);
        ASSERT_NE(view().GetPageControl()->GetPage(), nullptr);
        EXPECT_TRUE(view().GetPageControl()->IsShownOnScreen());
        MFC_Controls::KvCascadeCB* box = SectionBox();
        ASSERT_NE(box, nullptr);
        ASSERT_GE(box->GetCurSel(), 0);
        EXPECT_EQ(box->GetLBText(box->GetCurSel()), "Linearised Listings");
    }
}

}  // namespace
}  // namespace varolis::testing
