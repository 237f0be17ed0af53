// The notes pane on the View tab: its page and title orders (strict weak orders), the rows of
// notes whose page is gone from the book, a click that moves the view to a note, and the text
// export of the listed notes, three lines each, notes of equal titles each with its own text,
// in UTF-8 under exactly the name typed.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>

#include <fstream>
#include <sstream>

#include "book/PageLocation.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/notes/NotesFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/page/KvAnnotationExport.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/tabs/ViewTabStrip.h"
#include "ui/tabs/catalog/NoteRow.h"
#include "ui/tabs/view/ShadeForNotes.h"
#include "ui/tabs/view/TabPageForView.h"

namespace {

using notes_testing::NotesFrame;
using page_testing::PageFrame;
using Tabs::Catalog::NoteRow;
using Tabs::Catalog::NoteRowOrder;
using Tabs::Catalog::ShadeForNotes;
using varolis::testing::ModalAnswers;

NoteRow Row(const std::string& label, const std::string& title) {
    NoteRow row;
    row.label = label;
    row.title = title;
    return row;
}

std::vector<std::string> Labels(const std::vector<NoteRow>& rows) {
    std::vector<std::string> labels;
    for (const NoteRow& row : rows) labels.push_back(row.label + "/" + row.title);
    return labels;
}

// Chooses the path in the toolkit's file dialog. The chooser may still be reading its folder
// when the path is set, and that reading puts a name of its own back: the path is set again
// until the dialog keeps it.
void ChoosePath(wxDialog& dialog, const std::filesystem::path& path) {
    auto& chooser = dynamic_cast<wxFileDialog&>(dialog);
    const wxString wanted = wxString::FromUTF8(path.string());
    chooser.SetPath(wanted);
    varolis::testing::PumpUntil(
        [&] {
            PageFrame::Settle();
            if (chooser.GetPath() == wanted) return true;
            chooser.SetPath(wanted);
            return false;
        },
        "the file dialog to keep the chosen path");
}

TEST(NoteRowOrder, PageOrderFollowsNumbersDashesAndLetters) {
    struct Case {
        std::vector<NoteRow> rows;
        bool byTitle;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{Row("iv", "a"), Row("2", "a"), Row("10", "a"), Row("3-1", "a"), Row("3", "a")},
         false,
         {"iv/a", "2/a", "3-1/a", "3/a", "10/a"}},
        {{Row("b", "x"), Row("A-1", "x")}, false, {"A-1/x", "b/x"}},
        {{Row("5", "pear"), Row("5", "Apple"), Row("5", "fig")},
         false,
         {"5/Apple", "5/fig", "5/pear"}},
        {{Row("5", "pear"), Row("5", "Apple"), Row("5", "fig")},
         true,
         {"5/Apple", "5/fig", "5/pear"}},
        {{Row("3-2", "a"), Row("3-10", "a"), Row("2-9", "a")}, false, {"2-9/a", "3-2/a", "3-10/a"}},
        {{Row("9", "b"), Row("1", "B"), Row("4", "a")}, true, {"4/a", "1/B", "9/b"}},
    };
    for (const Case& c : cases) {
        std::vector<NoteRow> rows = c.rows;
        NoteRowOrder::Sort(rows, c.byTitle);
        EXPECT_EQ(Labels(rows), c.expected);
    }
}

TEST(NoteRowOrder, BothOrdersAreStrictWeakOrders) {
    const std::vector<NoteRow> rows = {Row("iv", "a"),
                                       Row("2", "a"),
                                       Row("10", "b"),
                                       Row("3-1", "a"),
                                       Row("3", "A"),
                                       Row("3", "a"),
                                       Row("A-1", "z"),
                                       Row("b", "z"),
                                       Row("0", "m"),
                                       Row("", "m"),
                                       Row("-4", "q"),
                                       Row("3-1", "a"),
                                       Row("501 (missing)", "g"),
                                       Row("Y-10", "k"),
                                       Row("y-2", "k")};
    for (auto before : {NoteRowOrder::PageBefore, NoteRowOrder::TitleBefore}) {
        for (const NoteRow& a : rows) {
            EXPECT_FALSE(before(a, a)) << a.label;
            for (const NoteRow& b : rows) {
                EXPECT_FALSE(before(a, b) && before(b, a)) << a.label << " " << b.label;
                for (const NoteRow& c : rows) {
                    if (before(a, b) && before(b, c)) EXPECT_TRUE(before(a, c));
                    const bool abEqual = !before(a, b) && !before(b, a);
                    const bool bcEqual = !before(b, c) && !before(c, b);
                    if (abEqual && bcEqual) EXPECT_TRUE(!before(a, c) && !before(c, a));
                }
            }
        }
    }
}

class NotesPane : public NotesFrame {
protected:
    // Front pages i, ii and iii, then Y-1, Y-2 ...
    static constexpr std::int32_t kY1 = 3;
    static constexpr std::int32_t kGone = 500;

    std::shared_ptr<Kv::StickyNote> AddNote(std::int32_t page, const std::string& title,
                                            const std::string& text, std::int32_t kind) {
        auto note = std::make_shared<Kv::StickyNote>();
        Kv::PageLocation location(page, 100, 100, {v5r::Rect(100, 100, 150, 150)});
        location.SetSectionIndex(view().GetHistory().Live().sectionIndex);
        note->SetLocation(location);
        note->SetTitle(title);
        note->SetText(text);
        note->SetKind(kind);
        view().GetNotes()->Add(note);
        EXPECT_TRUE(view().GetNotes()->Save());
        return note;
    }
    void AddNotes() {
        AddNote(kY1, "Zebra", "stripes", Kv::StickyNote::kNote);
        AddNote(0, "Apple", "first apple", Kv::StickyNote::kNote);
        AddNote(kY1, "Mango", "Mango", Kv::StickyNote::kHighlight);
        AddNote(kGone, "Ghost", "from last year's book", Kv::StickyNote::kNote);
        AddNote(kY1 + 1, "Apple", "second apple\nwith two lines", Kv::StickyNote::kNote);
        view().RefreshNotePanes();
    }
    ShadeForNotes& Pane() {
        auto& strip = dynamic_cast<Tabs::ViewTabStrip&>(*view().GetTabs());
        auto& tab = dynamic_cast<Tabs::View::TabPageForView&>(*strip.GetPage(ViewTabs::kView));
        EXPECT_GT(tab.GetNotesPosition(), 0);
        MFC_Controls::SkinShadeCtrl* header =
            tab.GetShades().at(static_cast<std::size_t>(tab.GetNotesPosition() - 1));
        if (!header->GetCheck()) ClickAt(Centre(*header));
        EXPECT_TRUE(header->GetCheck());
        return dynamic_cast<ShadeForNotes&>(*header->GetPane());
    }
    std::vector<std::string> Shown(ShadeForNotes& pane) {
        std::vector<std::string> shown;
        wxListCtrl& list = *pane.GetList();
        for (long item = 0; item < list.GetItemCount(); ++item)
            shown.push_back(
                (list.GetItemText(item, 0) + wxS("/") + list.GetItemText(item, 1)).utf8_string());
        return shown;
    }
    void ClickRow(ShadeForNotes& pane, long item) {
        wxRect rect;
        ASSERT_TRUE(pane.GetList()->GetItemRect(item, rect));
        ClickAt(pane.GetList()->ClientToScreen(
            wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
    }
};

TEST_F(NotesPane, ListsSortsAndMovesTheViewToANote) {
    AddNotes();
    ShadeForNotes& pane = Pane();
    EXPECT_EQ(Shown(pane), (std::vector<std::string>{"i/Apple", "Y-1/Mango", "Y-1/Zebra",
                                                     "Y-2/Apple", "501 (missing)/Ghost"}));
    ClickAt(Centre(*pane.FindWindow(ShadeForNotes::kByTitle)));
    EXPECT_EQ(Shown(pane), (std::vector<std::string>{"i/Apple", "Y-2/Apple", "501 (missing)/Ghost",
                                                     "Y-1/Mango", "Y-1/Zebra"}));
    ClickRow(pane, 1);
    EXPECT_TRUE(WaitFor([&] { return view().GetPageIndex() == kY1 + 1; })) << view().GetPageIndex();
    ClickRow(pane, 4);
    EXPECT_TRUE(WaitFor([&] { return view().GetPageIndex() == kY1; })) << view().GetPageIndex();
    // The note of the page that is gone stays listed and in the file.
    ClickRow(pane, 2);
    EXPECT_EQ(view().GetPageIndex(), kY1);
    view().RefreshNotePanes();
    EXPECT_EQ(Shown(pane).size(), 5u);
    EXPECT_EQ(ReadFile().size(), 5u);
}

// The Note Manager at the window's own size shows each page label whole: the page column is as
// wide as the label's text, the row's picture and the cell's margins on both sides of the text.
TEST_F(NotesPane, ThePageColumnShowsEachLabelWhole) {
    constexpr int kPicture = 16;
    constexpr int kMargins = 8;
    AddNotes();
    ShadeForNotes& pane = Pane();
    wxListCtrl& list = *pane.GetList();
    ASSERT_TRUE(list.IsShownOnScreen());
    ASSERT_EQ(list.GetItemCount(), 5);
    // The list draws its rows when the program is idle.
    varolis::testing::Pump();
    const std::string saved = varolis::testing::SaveForInspection(
        varolis::testing::GrabScreen(list.GetScreenRect()), "notes-page-column");
    for (long item = 0; item < list.GetItemCount(); ++item) {
        const wxString label = list.GetItemText(item, 0);
        EXPECT_GE(list.GetColumnWidth(0),
                  list.GetTextExtent(label).GetWidth() + kPicture + kMargins)
            << label.utf8_string() << "; " << saved;
    }
    EXPECT_GT(list.GetColumnWidth(1), 0) << "the title column keeps room";
}

TEST_F(NotesPane, ExportsTheListedNotesThreeLinesEach) {
    AddNotes();
    ShadeForNotes& pane = Pane();
    ClickAt(Centre(*pane.FindWindow(ShadeForNotes::kByTitle)));
    varolis::testing::ScratchDir scratch;
    const std::filesystem::path target = scratch / "notes";
    ModalAnswers::Instance().ExpectShown([](wxDialog& dialog) {
        ModalAnswers::Click(dialog, MFC_Controls::KvAnnotationExport::IDOK);
    });
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        ChoosePath(dialog, target);
        dialog.EndModal(wxID_OK);
    });
    // The toolkit's file dialog on GTK passes the modal hook twice: in its own ShowModal and
    // in the dialog's that it calls.
    ModalAnswers::Instance().ExpectShown([](wxDialog&) {});
    wxWindow* button = pane.FindWindow(ShadeForNotes::kExport);
    ASSERT_TRUE(button && button->IsShown());
    EXPECT_EQ(button->GetLabel(), wxS("Export Notes && Highlights..."));
    ClickAt(Centre(*button));
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(varolis::testing::ScratchDir::Read(scratch / "notes.txt"),
              "i Sticky Note\r\nfirst apple\r\n\r\n"
              "Y-2 Sticky Note\r\nsecond apple\r\nwith two lines\r\n\r\n"
              "501 (missing) Sticky Note\r\nfrom last year's book\r\n\r\n"
              "Y-1 Highlight\r\nMango\r\n\r\n"
              "Y-1 Sticky Note\r\nstripes\r\n\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left beside the export";
}

// A name typed without ".txt" is written with it: the question about replacing names that
// file, and No leaves it as it was.
TEST_F(NotesPane, AnExistingTextFileIsReplacedOnlyWhenTheUserAgrees) {
    AddNotes();
    ShadeForNotes& pane = Pane();
    varolis::testing::ScratchDir scratch;
    const std::filesystem::path target = scratch / "notes";
    const std::filesystem::path written = scratch.Write("notes.txt", "kept");
    for (const int answer : {wxID_NO, wxID_YES}) {
        ModalAnswers::Instance().ExpectShown([](wxDialog& dialog) {
            ModalAnswers::Click(dialog, MFC_Controls::KvAnnotationExport::IDOK);
        });
        ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
            ChoosePath(dialog, target);
            dialog.EndModal(wxID_OK);
        });
        ModalAnswers::Instance().ExpectShown([](wxDialog&) {});
        std::string question;
        ModalAnswers::Instance().ExpectAnswered(answer, [&](wxDialog& dialog) {
            if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog)) {
                question = message->GetMessage().utf8_string();
            }
        });
        ClickAt(Centre(*pane.FindWindow(ShadeForNotes::kExport)));
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        EXPECT_EQ(question, written.string() + " already exists.\nDo you want to replace it?");
        const std::string text = varolis::testing::ScratchDir::Read(written);
        if (answer == wxID_NO) {
            EXPECT_EQ(text, "kept");
        } else {
            EXPECT_EQ(text.substr(0, 15), "i Sticky Note\r\n");
        }
    }
}

// The file is written under the name typed: a file whose name differs only in letter case is
// neither asked about nor replaced. Texts outside ASCII are written in UTF-8.
TEST_F(NotesPane, TheExportWritesTheNameTypedInUtf8) {
    AddNote(kY1, "Caf\xC3\xA9", "Jos\xC3\xA9 pays \xE2\x82\xAC" "5", Kv::StickyNote::kNote);
    view().RefreshNotePanes();
    ShadeForNotes& pane = Pane();
    varolis::testing::ScratchDir scratch;
    const std::filesystem::path other = scratch.Write("NOTES.TXT", "kept");
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        ChoosePath(dialog, scratch / "notes");
        dialog.EndModal(wxID_OK);
    });
    // The toolkit's file dialog on GTK passes the modal hook twice.
    ModalAnswers::Instance().ExpectShown([](wxDialog&) {});
    ClickAt(Centre(*pane.FindWindow(ShadeForNotes::kExport)));
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << "a question was asked";
    ModalAnswers::Instance().Clear();
    EXPECT_EQ(varolis::testing::ScratchDir::Read(other), "kept");
    EXPECT_EQ(varolis::testing::ScratchDir::Read(scratch / "notes.txt"),
              "Y-1 Sticky Note\r\nJos\xC3\xA9 pays \xE2\x82\xAC" "5\r\n\r\n");
}

}  // namespace
