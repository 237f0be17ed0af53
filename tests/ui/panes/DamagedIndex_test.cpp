// Damaged index files on a copy of the sample. A search from the Directories tab's panes over
// the catalogue's communities or directory codes index cut short is told, when typed with the
// keys and sent with Return, in the program's message box naming the file as damaged; the
// window stays up and the pane answers the next search the same way. The lookups in an index
// that no search sends (a heading asked for at start, the Reverse Search tab's lists, the table
// of contents) tell the damage the same way as the window comes to them, and the window goes on.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "book/sections/Section.h"
#include "support/core/FileFault.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/directories/ShadeForDirectorySearch.h"
#include "ui/tabs/reverse/ShadeForReverseSearch.h"
#include "ui/tabs/view/ShadeForFrontMatter.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;
using Tabs::Directories::ShadeForCommunitySearch;
using Tabs::Directories::ShadeForDirectorySearch;
using Tabs::Directories::ShadeForVEDARSearch;

constexpr int kMessageText = 1096;

std::string DamagedText(const fs::path& file) {
    return v5r::FileFault::Text(file.string(), v5r::FileFault::Kind::kDamaged);
}

class DamagedIndexTest : public CopiedSampleTest {
public:
    KvView& View() { return view(); }
    void OpenTab(ViewTabs::Kind kind) {
        ASSERT_GE(view().GetTabs()->IndexOf(kind), 0);
        if (TabStrip(view()).GetCurSel() != view().GetTabs()->IndexOf(kind))
            ClickAt(TabPoint(view(), kind));
    }
    // Clicks into the box and types the text as keys.
    void TypeInto(wxWindow& box, const char* text) {
        Click(box);
        mouse.Text(text);
        page_testing::PageFrame::Settle();
    }

protected:
    // The next message box: its text is kept, its picture saved for inspection and checked
    // to be drawn in the program's dark message colour, and it is closed with OK.
    void ExpectTold(const std::string& picture) {
        told.clear();
        ModalAnswers::Instance().ExpectShown([this, picture](wxDialog& dialog) {
            if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(kMessageText)))
                told = label->GetText();
            Pump();
            const wxImage shown = GrabScreen(dialog.GetScreenRect());
            const wxColour corner = PixelAt(shown, 4, 4);
            const std::string saved = SaveForInspection(shown, picture);
            EXPECT_LT(corner.Red() + corner.Green() + corner.Blue(), 300) << saved;
            ModalAnswers::Click(dialog, 1);
        });
    }
    void WaitTold() {
        PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the damage to be told");
        page_testing::PageFrame::Settle();
    }
    std::string told;
};

struct DamageCase {
    const char* indexFile;
    const char* query;
    // The pane searching the index, among the Directories tab's panes.
    ShadeForDirectorySearch* (*pane)(KvView& view);
};

class DamagedIndex : public DamagedIndexTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // Types the query into the pane's box as keys and sends it with Return; the text of the
    // message box shown meanwhile.
    std::string SearchTold(ShadeForDirectorySearch& pane, const std::string& query) {
        wxWindow& box = *pane.FindWindow(ShadeForDirectorySearch::kQuery);
        dynamic_cast<wxTextCtrl&>(box).Clear();
        TypeInto(box, query.c_str());
        ExpectTold("damaged-index-told");
        mouse.Char(WXK_RETURN);
        WaitTold();
        return told;
    }
};

TEST_P(DamagedIndex, ASearchOverAnIndexCutShortIsToldAsDamagedAndTheWindowGoesOn) {
    const fs::path file = Books() / "index" / GetParam().indexFile;
    fs::resize_file(file, fs::file_size(file) / 2);
    ASSERT_TRUE(OpenCopy("yel", "Yellow Pages"));
    OpenTab(ViewTabs::kDirectories);
    ShadeForDirectorySearch* pane = GetParam().pane(view());
    ASSERT_NE(pane, nullptr);
    if (!pane->header->GetCheck()) Click(*pane->header);
    ASSERT_TRUE(pane->IsShownOnScreen());
    EXPECT_EQ(SearchTold(*pane, GetParam().query), DamagedText(file));
    // Still up: the frame shows, the pane is usable and answers a second search.
    ASSERT_TRUE(frame->IsShownOnScreen());
    EXPECT_TRUE(pane->FindWindow(ShadeForDirectorySearch::kSearch)->IsEnabled());
    EXPECT_EQ(SearchTold(*pane, GetParam().query), DamagedText(file));
    EXPECT_EQ(pane->GetResultsText(), "Results:");
}

template <typename Pane>
ShadeForDirectorySearch* DirectoryPane(KvView& view) {
    return FindTabPane<Pane>(view, ViewTabs::kDirectories);
}

INSTANTIATE_TEST_SUITE_P(DirectoryPanes, DamagedIndex,
                         ::testing::Values(DamageCase{"directories.map", "Northbank",
                                                      &DirectoryPane<ShadeForCommunitySearch>},
                                           DamageCase{"vedar.map", "008260",
                                                      &DirectoryPane<ShadeForVEDARSearch>}));

// A lookup the window makes by itself over an index file of a book, garbled or cut short.
struct LookupCase {
    const char* name;
    // The damaged file, under the copy's books folder.
    const char* indexFile;
    bool garbled;
    const char* book;
    const char* section;
    const char* heading;
    // A line of the book's file put in place of another, so that the book uses the file as
    // the case needs; empty when the sample's book does.
    const char* bookFile;
    const char* line;
    const char* lineInstead;
    // What the user does after the start for the window to reach the index, and a check that
    // the window goes on after the damage was told.
    std::function<void(DamagedIndexTest&)> reach;
    std::function<void(DamagedIndexTest&)> goesOn;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class DamagedLookup : public DamagedIndexTest, public ::testing::WithParamInterface<LookupCase> {};

void Damage(const fs::path& file, bool garbled) {
    if (!garbled) return fs::resize_file(file, fs::file_size(file) / 2);
    std::string bytes = ScratchDir::Read(file);
    for (std::size_t i = bytes.size() / 4; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5 ^ i);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_P(DamagedLookup, TheDamageIsToldNamingTheFileAndTheWindowGoesOn) {
    const LookupCase& c = GetParam();
    if (*c.bookFile) {
        const fs::path book = Books() / c.bookFile;
        std::string text = ScratchDir::Read(book);
        const std::size_t at = text.find(c.lineInstead);
        ASSERT_NE(at, std::string::npos) << c.lineInstead;
        text.replace(at, std::string(c.lineInstead).size(), c.line);
        std::ofstream(book, std::ios::binary | std::ios::trunc) << text;
    }
    const fs::path file = Books() / c.indexFile;
    Damage(file, c.garbled);
    ExpectTold(std::string("damaged-lookup-") + c.name);
    ASSERT_TRUE(OpenCopy(c.book, c.section, c.heading));
    if (c.reach) c.reach(*this);
    WaitTold();
    EXPECT_EQ(told, DamagedText(file));
    ASSERT_TRUE(frame->IsShownOnScreen());
    ASSERT_NE(view().GetSection(), nullptr);
    EXPECT_EQ(view().GetSection()->GetName(), c.section);
    SaveForInspection(GrabScreen(frame->GetScreenRect()),
                      std::string("damaged-lookup-window-") + c.name);
    if (c.goesOn) c.goesOn(*this);
}

using Tabs::ReverseSearch::ShadeForReverseSearch;
using Tabs::View::ShadeForFrontMatter;

INSTANTIATE_TEST_SUITE_P(
    Lookups, DamagedLookup,
    ::testing::Values(
        // The business pages asked for on a heading open without it.
        LookupCase{"HeadingAtStart",
                   "WHP26/index/headings.map",
                   false,
                   "WHP",
                   "Business",
                   "Plumbers",
                   "",
                   "",
                   "",
                   {},
                   {}},
        // The Reverse Search tab's city list: the box is left for typing, the other lists fill.
        LookupCase{
            "ReverseSearchCities", "KVF26/power/residence9l.idx", true, "KVF", "Residence", "", "",
            "", "", [](DamagedIndexTest& test) { test.OpenTab(ViewTabs::kReverseSearch); },
            [](DamagedIndexTest& test) {
                auto* pane =
                    FindTabPane<ShadeForReverseSearch>(test.View(), ViewTabs::kReverseSearch);
                ASSERT_NE(pane, nullptr);
                ASSERT_TRUE(pane->IsShownOnScreen());
                auto* city =
                    dynamic_cast<wxComboBox*>(pane->FindWindow(ShadeForReverseSearch::kCity));
                auto* state =
                    dynamic_cast<wxComboBox*>(pane->FindWindow(ShadeForReverseSearch::kState));
                ASSERT_NE(city, nullptr);
                ASSERT_NE(state, nullptr);
                EXPECT_EQ(city->GetCount(), 0u);
                EXPECT_GT(state->GetCount(), 0u) << "the state list is whole";
                test.TypeInto(*city, "HARBOUR");
                EXPECT_EQ(city->GetValue().utf8_string(), "HARBOUR");
            }},
        // A front-matter index in a map file: the View tab's table of contents stays empty.
        LookupCase{"TableOfContents",
                   "WHP26/index/codes.map",
                   false,
                   "WHP",
                   "Residential",
                   "",
                   "WHP26/WHP26.kvb",
                   "Index4.0|Codes|3|3|index\\codes.map|enu",
                   "Index4.0|Codes|10|3|index\\codes.map|enu",
                   {},
                   [](DamagedIndexTest& test) {
                       auto* pane = FindTabPane<ShadeForFrontMatter>(test.View(), ViewTabs::kView);
                       ASSERT_NE(pane, nullptr);
                       ASSERT_NE(pane->GetTree(), nullptr);
                       EXPECT_EQ(pane->GetTree()->GetCount(), 0);
                   }}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varolis::testing
