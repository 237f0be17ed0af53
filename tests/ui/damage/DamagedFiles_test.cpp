// Every kind of file a book reads, damaged in a copy of the sample in every way a file is
// damaged (cut short, emptied, removed, garbage written over its middle, cut while the program
// has it open), reached by what a user does that reads it (the start, a page turn, a pane's
// search, Reverse Search): the program goes on with its window shown, and what it tells names
// the damaged file in its own words. A picture that does not decode is left out quietly.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "book/sections/Document.h"
#include "book/sections/Section.h"
#include "platform/shell/UserFolders.h"
#include "resources/ResourceModule.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/tabs/directories/ShadeForDirectorySearch.h"
#include "ui/tabs/reverse/ShadeForReverseSearch.h"
#include "ui/tabs/search/SearchPane.h"
#include "ui/tabs/search/ShadeForKeywordSearch.h"
#include "ui/tabs/search/ShadeForNameSearch.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewIds.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;

constexpr int kMessageText = 1096;
constexpr const char* kNotesFolder = "KvStickyNotes/";
// Messages a case answers at most; more would be a message told again and again.
constexpr int kMostMessages = 4;

enum class Damage {
    kCut,           // cut to a thousand bytes, or to half when smaller
    kEmptied,       // cut to nothing
    kRemoved,       // no longer there
    kGarbage,       // bytes of every value written over its middle, its size kept
    kCutWhileOpen,  // cut as kCut after the window read it, before the user reads it again
};

enum class Action {
    kStart,           // the program starts on the book and section
    kPageTurn,        // the next page button, after the start
    kNameSearch,      // the View tab's name pane searches
    kKeywordSearch,   // the View tab's keyword pane searches
    kReverseSearch,   // a first name typed in Reverse Search, sent with Return
    kDirectorySearch  // the Directories tab's community pane searches
};

enum class Outcome {
    kTold,         // the window goes on, and a message names the file, once
    kLeftOut,      // the window goes on; whatever is told names the file (a picture left out)
    kToldAtStart,  // nothing can open without the file: it is named, and the start ends
    kToldOnOther,  // told so, and the book opens on another section of its own, which shows
};

struct Case {
    const char* name;
    // Under the copy's sample folder; a notes file under the user's notes folder, where the
    // sample's notes file is copied for the case.
    const char* file;
    Damage damage;
    Action action;
    const char* book;
    const char* section;
    // What the action types.
    const char* query;
    Outcome outcome;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

void Rewrite(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void Apply(Damage damage, const fs::path& file) {
    const std::uintmax_t size = fs::file_size(file);
    switch (damage) {
        case Damage::kCut:
        case Damage::kCutWhileOpen:
            return fs::resize_file(file, std::min<std::uintmax_t>(1000, size / 2));
        case Damage::kEmptied:
            return fs::resize_file(file, 0);
        case Damage::kRemoved:
            fs::remove(file);
            return;
        case Damage::kGarbage: {
            std::string bytes = ScratchDir::Read(file);
            for (std::size_t i = bytes.size() / 8; i < bytes.size() * 7 / 8; ++i)
                bytes[i] = static_cast<char>((i * 37 + 11) % 256 ^ 0xA5);
            return Rewrite(file, bytes);
        }
    }
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class DamagedFiles : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override {
        ModalAnswers::Instance().Clear();
        PageFrame::Settle();
        if (builtIn_) UiResources::SetModule(builtIn_);
        if (placedNotes_.empty()) return;
        std::error_code error;
        fs::remove(placedNotes_, error);
        fs::remove(placedNotes_.string() + ".damaged", error);
    }

    fs::path File() const {
        const std::string file = GetParam().file;
        if (file.rfind(kNotesFolder, 0) == 0) return platform::shell::DocumentsFolder() / file;
        return sample.scratch / "sample" / file;
    }
    // The sample's notes file in the user's notes folder, for a case on it, with the sample
    // publisher's resource module, which turns the notes on.
    void PlaceNotes(const fs::path& file) {
        if (std::string(GetParam().file).rfind(kNotesFolder, 0) != 0) return;
        builtIn_ = &UiResources::Module();
        notesOn_ = std::make_unique<Kv::ResourceModule>(SourceDir() / "tools" / "sample" /
                                                        "program" / "extres");
        UiResources::SetModule(notesOn_.get());
        fs::create_directories(file.parent_path());
        fs::copy_file(sample.scratch / "sample" / "notes" / file.filename(), file,
                      fs::copy_options::overwrite_existing);
        placedNotes_ = file;
    }
    KvView& View() { return *sample.frame->GetView(); }

    // Every message box shown from now on: its text kept, closed with OK.
    void CatchTold() {
        for (int i = 0; i < kMostMessages; ++i) {
            ModalAnswers::Instance().ExpectShown([this](wxDialog& dialog) {
                auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(kMessageText));
                told.push_back(label ? label->GetText()
                                     : "(a dialog: " + dialog.GetTitle().utf8_string() + ")");
                Pump();
                SaveForInspection(GrabScreen(dialog.GetScreenRect()),
                                  std::string("damaged-files-") + GetParam().name);
                ModalAnswers::Click(dialog, 1);
            });
        }
    }

    void Key(int key) {
        mouse.Char(key);
        PageFrame::Settle();
    }
    // Clicks into the box, empties it and types the text as keys.
    void TypeInto(wxWindow& box, const std::string& text) {
        ClickMiddleOf(box);
        if (auto* entry = dynamic_cast<wxTextEntry*>(&box)) entry->ChangeValue(wxString());
        mouse.Text(text.c_str());
        PageFrame::Settle();
    }
    void OpenTab(ViewTabs::Kind kind) {
        ASSERT_GE(View().GetTabs()->IndexOf(kind), 0);
        if (TabStrip(View()).GetCurSel() != View().GetTabs()->IndexOf(kind))
            ClickOnScreen(TabPoint(View(), kind));
    }
    template <typename Pane>
    void SearchInViewPane(int box) {
        Pane* pane = search_testing::OpenViewPane<Pane>(
            View(), [](wxWindow& header) { ClickMiddleOf(header); });
        ASSERT_NE(pane, nullptr);
        TypeInto(*pane->FindWindow(box), GetParam().query);
        Key(WXK_RETURN);
    }
    void DirectorySearch() {
        OpenTab(ViewTabs::kDirectories);
        auto* pane =
            FindTabPane<Tabs::Directories::ShadeForCommunitySearch>(View(), ViewTabs::kDirectories);
        ASSERT_NE(pane, nullptr);
        if (!pane->header->GetCheck()) ClickMiddleOf(*pane->header);
        TypeInto(*pane->FindWindow(Tabs::Directories::ShadeForDirectorySearch::kQuery),
                 GetParam().query);
        Key(WXK_RETURN);
    }
    void ReverseSearch() {
        using Tabs::ReverseSearch::ShadeForReverseSearch;
        OpenTab(ViewTabs::kReverseSearch);
        auto* pane = FindTabPane<ShadeForReverseSearch>(View(), ViewTabs::kReverseSearch);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(PumpUntil([pane] { return pane->IsShownOnScreen(); }));
        TypeInto(*pane->FindWindow(ShadeForReverseSearch::kFirstName), GetParam().query);
        Key(WXK_RETURN);
        PumpUntil([pane] { return !pane->IsFilling(); }, "the search to end");
    }

    // What the user does that reads the file, after the start.
    void Act() {
        switch (GetParam().action) {
            case Action::kStart:
                return;
            case Action::kPageTurn:
                ClickMiddleOf(*View().GetButton(ViewIds::kNextPage));
                return;
            case Action::kNameSearch:
                return SearchInViewPane<Tabs::View::ShadeForNameSearch>(
                    Tabs::SearchPane::kQueryBox);
            case Action::kKeywordSearch:
                return SearchInViewPane<Tabs::View::KeywordSearchPane>(Tabs::SearchPane::kQueryBox);
            case Action::kReverseSearch:
                return ReverseSearch();
            case Action::kDirectorySearch:
                return DirectorySearch();
        }
    }

    // Every message told names the whole file as the book names it, which may differ from the
    // copy's in letter case, and shows no function name of the program's.
    void ExpectNamed(const fs::path& file) {
        const std::string named = Lower(file.string());
        for (const std::string& text : told) {
            EXPECT_NE(Lower(text).find(named), std::string::npos) << text;
            EXPECT_EQ(text.rfind("Unable to access data at:\n\n", 0), 0u) << text;
            EXPECT_EQ(text.find("::"), std::string::npos) << text;
        }
    }

    CopiedSample sample;
    wxUIActionSimulator mouse;
    std::vector<std::string> told;

private:
    fs::path placedNotes_;
    std::unique_ptr<Kv::ResourceModule> notesOn_;
    const Kv::ResourceModule* builtIn_ = nullptr;
};

TEST_P(DamagedFiles, TheWindowGoesOnAndTellsTheFile) {
    const Case& c = GetParam();
    const fs::path file = File();
    PlaceNotes(file);
    ASSERT_TRUE(fs::exists(file)) << file;
    const bool whileOpen = c.damage == Damage::kCutWhileOpen;
    if (!whileOpen) Apply(c.damage, file);
    CatchTold();
    if (c.outcome == Outcome::kToldAtStart) {
        EXPECT_FALSE(sample.Open(c.book, c.section));
        ASSERT_EQ(told.size(), 1u);
        return ExpectNamed(file);
    }
    ASSERT_TRUE(sample.Open(c.book, c.section))
        << "the start ended: " << ::testing::PrintToString(told);
    if (whileOpen) {
        // What the window read at the start stays; the user then reads the file again.
        Act();
        PageFrame::Settle();
        told.clear();
        Apply(c.damage, file);
    }
    Act();
    if (c.outcome != Outcome::kLeftOut)
        PumpUntil([this] { return !told.empty(); }, "the damage to be told");
    PageFrame::Settle();
    if (c.outcome != Outcome::kLeftOut)
        EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    if (c.outcome == Outcome::kToldOnOther) {
        ASSERT_NE(View().GetSection(), nullptr) << "the book shows another section";
        EXPECT_NE(View().GetSection()->GetName(), c.section);
    }

    ASSERT_NE(sample.frame, nullptr);
    EXPECT_TRUE(sample.frame->IsShownOnScreen()) << "the window goes on";
    SaveForInspection(GrabScreen(sample.frame->GetScreenRect()),
                      std::string("damaged-files-window-") + c.name);
    ExpectNamed(file);
}

// clang-format off
const Case kCases[] = {
    // The catalogue's and the book's own files, read at the start.
    {"CatalogueRemoved", "books/_bksinst.kva", Damage::kRemoved, Action::kStart, "yel", "Yellow Pages", "", Outcome::kToldAtStart},
    {"BookFileCut", "books/yel26/yel26.kvb", Damage::kCut, Action::kStart, "yel", "Yellow Pages", "", Outcome::kTold},
    {"BookFileEmptied", "books/yel26/yel26.kvb", Damage::kEmptied, Action::kStart, "yel", "Yellow Pages", "", Outcome::kTold},
    {"BookFileRemoved", "books/KVF26/KVF26.kvb", Damage::kRemoved, Action::kStart, "KVF", "Residence", "", Outcome::kTold},
    {"SectionPdfCut", "books/yel26/yellow/yellow.pdf", Damage::kCut, Action::kStart, "yel", "Yellow Pages", "", Outcome::kTold},
    {"SectionPdfEmptied", "books/yel26/yellow/yellow.pdf", Damage::kEmptied, Action::kStart, "yel", "Yellow Pages", "", Outcome::kTold},
    {"SectionPdfRemoved", "books/yel26/yellow/yellow.pdf", Damage::kRemoved, Action::kStart, "yel", "Yellow Pages", "", Outcome::kTold},
    {"SectionPdfCutWhileOpen", "books/yel26/yellow/yellow.pdf", Damage::kCutWhileOpen, Action::kPageTurn, "yel", "Yellow Pages", "", Outcome::kTold},
    {"CoverPdfCut", "books/WHP26/banners/cover.pdf", Damage::kCut, Action::kStart, "WHP", "White Pages", "", Outcome::kTold},
    {"CoverPdfRemoved", "books/WHP26/banners/cover.pdf", Damage::kRemoved, Action::kStart, "WHP", "White Pages", "", Outcome::kTold},
    {"CoverPictureGarbage", "books/yel26/banners/cover.gif", Damage::kGarbage, Action::kStart, "yel", "Listings", "", Outcome::kLeftOut},
    {"BannerPictureGarbage", "books/yel26/banners/harbour.gif", Damage::kGarbage, Action::kStart, "yel", "Yellow Pages", "", Outcome::kLeftOut},
    {"NameListRemoved", "books/KVF26/residents.lst", Damage::kRemoved, Action::kStart, "KVF", "Residence", "", Outcome::kTold},
    {"NameListEmptied", "books/KVF26/residents.lst", Damage::kEmptied, Action::kStart, "KVF", "Residence", "", Outcome::kTold},
    // Cut inside a record: its second line is not there.
    {"NameListCut", "books/KVF26/residents.lst", Damage::kCut, Action::kStart, "KVF", "Residence", "", Outcome::kTold},
    {"GovernmentListEmptied", "books/WHP26/gov/government.lst", Damage::kEmptied, Action::kStart, "WHP", "Government Offices", "", Outcome::kToldOnOther},
    {"PageFileRemoved", "books/KVF26/s00/00/wp0002.kvf", Damage::kRemoved, Action::kPageTurn, "KVF", "Residence", "", Outcome::kTold},
    {"PageFileCut", "books/KVF26/s00/00/wp0002.kvf", Damage::kCut, Action::kPageTurn, "KVF", "Residence", "", Outcome::kTold},
    {"PageFileEmptied", "books/KVF26/s00/00/wp0002.kvf", Damage::kEmptied, Action::kPageTurn, "KVF", "Residence", "", Outcome::kTold},
    {"NotesEmptied", "KvStickyNotes/yel26.kvq", Damage::kEmptied, Action::kStart, "yel", "Yellow Pages", "", Outcome::kTold},
    // The indexes, read by the searches.
    {"NamesIndexCut", "books/WHP26/index/names.map", Damage::kCut, Action::kNameSearch, "WHP", "Residential", "SMITH", Outcome::kTold},
    {"NamesIndexEmptied", "books/WHP26/index/names.map", Damage::kEmptied, Action::kNameSearch, "WHP", "Residential", "SMITH", Outcome::kTold},
    {"NamesIndexRemoved", "books/WHP26/index/names.map", Damage::kRemoved, Action::kNameSearch, "WHP", "Residential", "SMITH", Outcome::kTold},
    {"NamesIndexGarbage", "books/WHP26/index/names.map", Damage::kGarbage, Action::kNameSearch, "WHP", "Residential", "SMITH", Outcome::kTold},
    {"KeywordIndexCut", "books/WHP26/white/keywords.map", Damage::kCut, Action::kKeywordSearch, "WHP", "Keywords", "HARBOUR", Outcome::kTold},
    {"KeywordIndexEmptied", "books/WHP26/white/keywords.map", Damage::kEmptied, Action::kKeywordSearch, "WHP", "Keywords", "HARBOUR", Outcome::kTold},
    {"ListingsEmptied", "books/WHP26/white/listings.dat", Damage::kEmptied, Action::kKeywordSearch, "WHP", "Keywords", "HARBOUR", Outcome::kTold},
    {"ListingsRemoved", "books/WHP26/white/listings.dat", Damage::kRemoved, Action::kKeywordSearch, "WHP", "Keywords", "HARBOUR", Outcome::kTold},
    {"DirectoriesIndexCut", "books/index/directories.map", Damage::kCut, Action::kDirectorySearch, "yel", "Yellow Pages", "Northbank", Outcome::kTold},
    {"DirectoriesIndexEmptied", "books/index/directories.map", Damage::kEmptied, Action::kDirectorySearch, "yel", "Yellow Pages", "Northbank", Outcome::kTold},
    {"ReverseIndexCut", "books/KVF26/power/residence1.idx", Damage::kCut, Action::kReverseSearch, "KVF", "Residence", "AMY", Outcome::kTold},
    {"ReverseIndexEmptied", "books/KVF26/power/residence1.idx", Damage::kEmptied, Action::kReverseSearch, "KVF", "Residence", "AMY", Outcome::kTold},
    {"ReverseIndexRemoved", "books/KVF26/power/residence1.idx", Damage::kRemoved, Action::kReverseSearch, "KVF", "Residence", "AMY", Outcome::kTold},
    // A name in the middle of the alphabet, whose block lies in the garbage.
    {"ReverseIndexGarbage", "books/KVF26/power/residence1.idx", Damage::kGarbage, Action::kReverseSearch, "KVF", "Residence", "MARY", Outcome::kTold},
    {"ReverseSchemaEmptied", "books/KVF26/power/residence.sch", Damage::kEmptied, Action::kReverseSearch, "KVF", "Residence", "AMY", Outcome::kTold},
    {"ReverseSchemaRemoved", "books/KVF26/power/residence.sch", Damage::kRemoved, Action::kReverseSearch, "KVF", "Residence", "AMY", Outcome::kTold},
    {"ReverseRecordsEmptied", "books/KVF26/power/residence.txt", Damage::kEmptied, Action::kReverseSearch, "KVF", "Residence", "AMY", Outcome::kTold},
    {"ReverseRecordsCutWhileOpen", "books/KVF26/power/residence.txt", Damage::kCutWhileOpen, Action::kReverseSearch, "KVF", "Residence", "AMY", Outcome::kTold},
    {"ReverseRecordsRemoved", "books/KVF26/power/residence.txt", Damage::kRemoved, Action::kReverseSearch, "KVF", "Residence", "AMY", Outcome::kTold},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, DamagedFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace varolis::testing
