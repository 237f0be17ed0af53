/*
 * Checks how a book and a section are chosen when a catalogue is opened, from the section strings
 * up to the modal welcome dialog. Two plain tests cover the text form of a section tree and the
 * rule that preselects an entry. The dialog tests open a scratch copy of the sample catalogue
 * through KvDoc, or fill a KvWelcomeDlg directly from the sample itself. A step for the dialog has
 * to be queued in ModalAnswers before OnOpenDocument, because that call shows the dialog and
 * returns only once it has ended. What the user chose is then read back from the document and from
 * the preferences kept for that catalogue folder.
 */
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>

#include "book/Archive.h"
#include "book/Book.h"
#include "indexes/Libraries.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/ChoiceEvents.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/dialogs/KvWelcomeDlg.h"
#include "ui/dialogs/SectionChoices.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::Choose;
using varolis::testing::ModalAnswers;
using varolis::testing::ScratchDir;

// The sample catalogue without its default book: the books are the sample's own, reached
// through links.
fs::path CatalogueWithoutDefaultBook(const ScratchDir& dir) {
    const fs::path sample = fs::path(VAROLIS_SAMPLE_DIR) / "books";
    const fs::path books = dir / "books";
    fs::create_directories(books);
    for (const auto& entry : fs::directory_iterator(sample)) {
        // The catalogue file is left out of the copy because an edited version of it is written
        // below.
        if (entry.path().filename() == "_bksinst.kva") continue;
        // Copied: a book folder that links out of its catalogue is refused.
        fs::copy(entry.path(), books / entry.path().filename(), fs::copy_options::recursive);
    }
    std::string text = ScratchDir::Read(sample / "_bksinst.kva");
    const std::string marker = "** DefaultBookCode **\r\nyel\r\n";
    const std::size_t at = text.find(marker);
    // A fatal ASSERT needs a function returning void, so this is an EXPECT. With the marker
    // missing, the erase at npos throws std::out_of_range, so no unedited catalogue is written.
    EXPECT_NE(at, std::string::npos);
    text.erase(at, marker.size());
    const std::string shortcut = "** Shortcut **\r\nON";
    // Drops everything from the shortcut entry to the end of the text; a catalogue without that
    // entry is kept whole.
    if (std::size_t cut = text.find(shortcut); cut != std::string::npos) text.resize(cut);
    // Binary mode keeps the \r\n line ends as they were read. The temporary stream closes at the
    // end of the statement, so the file is complete before its path is returned.
    std::ofstream(books / "_bksinst.kva", std::ios::binary) << text;
    return books / "_bksinst.kva";
}

std::string Stored(const std::string& catalogueFolder, const std::string& key) {
    return KvApp::Get().GetPreferences().GetProfileString(
        Kv::Preferences::InstallationGroup(catalogueFolder), key);
}

// Earlier tests may have run the program's exit steps, which stop the libraries.
class Welcome : public ::testing::Test {
protected:
    void SetUp() override { Kv::Libraries::Start(); }
};

// In the expected strings ">" opens a group's children, ";" separates siblings and "<" closes a
// level. Government is the last child of White Pages, so "Offices" is followed by two closings,
// one for each group. Front Matter has no children and carries no marks.
TEST(SectionChoices, GroupsAreWrittenWithEveryLevelClosed) {
    Kv::Book book("Directory", "DIR", v5r::Version("1.0.0"));
    auto yellow = std::make_unique<Kv::SectionGroup>("Yellow Pages");
    yellow->AddChild(std::make_unique<Kv::SectionGroup>("A-L"));
    yellow->AddChild(std::make_unique<Kv::SectionGroup>("M-Z"));
    auto white = std::make_unique<Kv::SectionGroup>("White Pages");
    white->AddChild(std::make_unique<Kv::SectionGroup>("Residential"));
    auto government = std::make_unique<Kv::SectionGroup>("Government");
    government->AddChild(std::make_unique<Kv::SectionGroup>("Offices"));
    // The child goes into government before this move, which leaves the local pointer null.
    white->AddChild(std::move(government));
    book.AddChild(std::make_unique<Kv::SectionGroup>("Front Matter"));
    book.AddChild(std::move(yellow));
    book.AddChild(std::move(white));
    EXPECT_EQ(SectionChoices::ItemsOf(book),
              (std::vector<std::string>{"Front Matter", "Yellow Pages>A-L;M-Z<",
                                        "White Pages>Residential;Government>Offices<<"}));
    // Only entries without children come back, in tree order; the names of the groups themselves
    // are dropped.
    EXPECT_EQ(SectionChoices::LeavesOf(SectionChoices::ItemsOf(book)),
              (std::vector<std::string>{"Front Matter", "A-L", "M-Z", "Residential", "Offices"}));
}

TEST(SectionChoices, TheDefaultSectionThenYellowPagesThenBusinessThenTheFirst) {
    const std::vector<std::string> all = {"Front Matter", "Business>A;B<", "Yellow Pages>A<",
                                          "Quick Reference"};
    const std::vector<std::string> business = {"Front Matter", "Business Listings"};
    const std::vector<std::string> neither = {"Front Matter", "Index"};
    // Each case gives the items, the wanted section and the expected index. "Quick" finds "Quick
    // Reference" at 3, so part of a name is enough, while "quick" falls back to Yellow Pages at 2,
    // so case counts. With no section wanted, Yellow Pages at 2 wins over Business at 1, though
    // Business comes first in the list.
    const struct {
        const std::vector<std::string>* items;
        std::string section;
        std::size_t chosen;
    } cases[] = {
        {&all, "", 2},     {&all, "Quick", 3},     {&all, "Missing", 2}, {&business, "", 1},
        {&neither, "", 0}, {&neither, "Index", 1}, {&all, "quick", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SectionChoices::Choose(*c.items, c.section), c.chosen) << c.section;
    }
}

TEST_F(Welcome, ACatalogueWithoutADefaultBookAsksAndTheChoiceIsKeptForTheNextStart) {
    ScratchDir dir;
    const fs::path catalogue = CatalogueWithoutDefaultBook(dir);
    KvApp& app = KvApp::Get();
    std::vector<std::string> firstSections;
    int firstBook = -1;
    // The step runs inside OnOpenDocument below and writes to the locals it captures by reference,
    // which is why they are declared outside it and checked afterwards.
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        auto& welcome = dynamic_cast<KvWelcomeDlg&>(dialog);
        EXPECT_EQ(welcome.GetTitle(), wxS("Welcome"));
        // The first book and its sections are read before the choice below replaces them.
        firstBook = welcome.GetBookList()->GetSelection();
        firstSections = welcome.GetSectionItems();
        // The white pages have no yellow pages: their section "Business" is preselected.
        EXPECT_EQ(welcome.GetSectionList()->GetLBText(welcome.GetSectionList()->GetCurSel()),
                  "Business");
        Choose(*welcome.GetBookList(), 1);
        EXPECT_EQ(welcome.GetBookList()->GetString(1), wxS("Harbour City Yellow Pages"));
        EXPECT_EQ(welcome.GetSectionList()->GetCount(), 4);
        EXPECT_EQ(welcome.GetSectionList()->GetLBText(0), "Listings");
        // Index 3 is "Quick Reference", the section the document and the preferences must report
        // below.
        welcome.GetSectionList()->SetCurSel(3);
        ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
    });
    {
        KvDoc document(app);
        ASSERT_TRUE(document.OnOpenDocument(catalogue.string()));
        // Nothing left pending shows that the dialog did appear and used up the queued step.
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        EXPECT_EQ(firstBook, 0);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(firstSections.front().rfind("White Pages>", 0), 0u);
        EXPECT_EQ(document.GetRequestedBook(), "yel");
        EXPECT_EQ(document.GetRequestedSection(), "Quick Reference");
    }
    // The preferences group belongs to the folder above "books", not to the folder that holds the
    // catalogue file.
    const std::string folder = (dir / "").string();
    EXPECT_EQ(Stored(folder, "BOOK_CODE"), "yel");
    EXPECT_EQ(Stored(folder, "BOOK_YEAR"), "26");
    EXPECT_EQ(Stored(folder, "SECTION"), "Quick Reference");
    EXPECT_EQ(Stored(folder, "SECTION_COMBO_INDEX"), "3");
    EXPECT_EQ(app.GetPreferences().GetProfileString("DEFAULTS", "KVVIEW_STATE"), "1");

    // The next start asks nothing: an unexpected dialog would fail the test.
    KvDoc again(app);
    ASSERT_TRUE(again.OnOpenDocument(catalogue.string()));
    EXPECT_EQ(again.GetRequestedBook(), "yel");
    EXPECT_EQ(again.GetRequestedSection(), "Quick Reference");
}

// Enter on the section list once it is closed is the dialog's: its default button takes the
// choices shown.
TEST_F(Welcome, EnterOnTheClosedSectionListPressesTheDefaultButton) {
    ScratchDir dir;
    const fs::path catalogue = CatalogueWithoutDefaultBook(dir);
    std::string shown;
    bool ended = false;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        MFC_Controls::KvCascadeCB& sections = *dynamic_cast<KvWelcomeDlg&>(dialog).GetSectionList();
        wxUIActionSimulator input;
        const wxRect list = sections.GetScreenRect();
        input.MouseMove(list.GetPosition() + wxPoint(list.width / 2, list.height / 2));
        // Lets the pointer's move be handled before the click that depends on it.
        varolis::testing::Pump();
        input.MouseClick();
        ASSERT_TRUE(varolis::testing::PumpUntil([&] { return sections.GetDroppedState(); },
                                                "the section list open"));
        input.Char(WXK_RETURN);
        ASSERT_TRUE(varolis::testing::PumpUntil([&] { return !sections.GetDroppedState(); },
                                                "the section list closed"));
        // The second Enter goes to whichever window has the focus, so the test means something
        // only while the section list still holds it.
        ASSERT_TRUE(sections.HasFocus());
        // Read while the dialog is still open, to compare with what the document received.
        shown = sections.GetLBText(sections.GetCurSel());
        input.Char(WXK_RETURN);
        ended = varolis::testing::PumpUntil([&] { return !dialog.IsModal(); },
                                            "Enter to end the dialog");
        // Without this a dialog that ignored Enter would stay modal and OnOpenDocument would not
        // return; the failure is reported through ended.
        if (!ended) ModalAnswers::Click(dialog, KvSkinDlg::IDCANCEL);
    });
    KvDoc document(KvApp::Get());
    EXPECT_TRUE(document.OnOpenDocument(catalogue.string()));
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_TRUE(ended);
    EXPECT_EQ(document.GetRequestedSection(), shown);
    EXPECT_EQ(Stored((dir / "").string(), "SECTION"), shown);
}

TEST_F(Welcome, CancelFailsTheOpenAndStoresNothing) {
    ScratchDir dir;
    const fs::path catalogue = CatalogueWithoutDefaultBook(dir);
    ModalAnswers::Instance().ExpectShown(
        [](wxDialog& dialog) { ModalAnswers::Click(dialog, KvSkinDlg::IDCANCEL); });
    KvDoc document(KvApp::Get());
    EXPECT_FALSE(document.OnOpenDocument(catalogue.string()));
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(Stored((dir / "").string(), "BOOK_CODE"), "");
}

TEST_F(Welcome, ACatalogueDefaultBookIsPreselectedWithItsDefaultSectionRule) {
    Kv::Archive catalogue(std::string(VAROLIS_SAMPLE_DIR) + "/books/_bksinst.kva", false);
    KvWelcomeDlg welcome(nullptr);
    // The dialog gets the address of the catalogue, which is declared first and so destroyed after
    // it.
    welcome.SetCatalogue(&catalogue);
    // The dialog is never shown here, so its initialisation is called by hand, after the catalogue
    // is set.
    welcome.InitDialog();
    EXPECT_EQ(welcome.GetBookList()->GetCount(), catalogue.GetBookCount());
    EXPECT_EQ(welcome.GetBookList()->GetStringSelection(), wxS("Harbour City Yellow Pages"));
    // Its flagged default section is a section of the Yellow Pages group.
    const MFC_Controls::KvCascadeCB& sections = *welcome.GetSectionList();
    EXPECT_EQ(sections.GetLBText(sections.GetCurSel()), "Linearised Listings");
    // Choosing another book changes the selection in the same section list, so the reference taken
    // above stays good.
    Choose(*welcome.GetBookList(), 2);
    EXPECT_EQ(sections.GetLBText(sections.GetCurSel()), "Community Guide");
}

}  // namespace
