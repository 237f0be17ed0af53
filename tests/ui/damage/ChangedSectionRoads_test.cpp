// The shown section's PDF changed while the program has it open, in a copy of the sample: the
// yellow pages' listings on Y-3, their file cut short, or another section's file, cut short,
// renamed over it (an update landing half written). Every road a user then takes from the page
// (each toolbar button, a click on a word with the title view on, the export sheet's tear and
// file export, the multiple search's hits, the section box, a pane's search) leaves the window
// running on the page it showed and tells the file once, in the program's words.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/printdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "book/Book.h"
#include "book/StickyNoteList.h"
#include "book/sections/Document.h"
#include "book/sections/SectionPDF.h"
#include "pdf/devices/PdfDevice_InteractiveText.h"
#include "support/core/FileFault.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/damage/ToldMessages.h"
#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/controls/lists/KvCascadeLB.h"
#include "ui/controls/page/KvViewCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/dialogs/PageExportForm.h"
#include "ui/tabs/search/ShadeForHeadingSearch.h"
#include "ui/tabs/search/ShadeForMultipleSearch.h"
#include "ui/tabs/tearpages/TPBrochureExportPropSheet.h"
#include "ui/tabs/tearpages/TPBrochureExportTab.h"
#include "ui/tabs/view/TabPageForView.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewIds.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;
using Kind = v5r::FileFault::Kind;
using page_testing::PageFrame;
using Tabs::TearPages::TPBrochureExportPropSheet;
using Tabs::TearPages::TPBrochureExportTab1;

// Messages a case answers at most; more would be a message told again and again.
constexpr int kMostTold = 4;
// The sample publisher's strings (notes and highlights on).
constexpr const char* kNotesOn = "303\tYES\n351\tYES\n353\tYES\n";

enum class Change {
    kCut,          // cut to half its size
    kRenamedOver,  // the white pages' file, cut to half its size, renamed over it
};

enum class Road {
    kExport,             // the export button (the tear pages' sheet)
    kFileExport,         // the export button with the tear pages off ("File Export")
    kTear,               // the sheet open from before, a page torn into a brochure
    kSheetFileExport,    // the sheet open from before, its File page saved
    kPrint,              // print, a word chosen from before
    kAddNote,            // the note button
    kHighlightButton,    // the highlighter button
    kHighlightDrag,      // a drag over a line, the highlighter on from before
    kZoomIn,             // zoom in
    kFitWidth,           // fit width
    kFacing,             // facing pages
    kMagnifier,          // the title view's button
    kBack,               // back, after a page typed
    kForward,            // forward, after back
    kPageBox,            // a label typed in the page box
    kNextPage,           // the next page button
    kWordWithTitleView,  // a click on a word, the title view on from before
    kMultipleSearchHit,  // a hit of the multiple search, searched from before
    kSectionBox,         // another section of the same file chosen in the section box
    kHeadingSearch,      // the headings pane's search, then its first hit
};

struct RoadCase {
    const char* name;
    Road road;
    // What is told of the file: the shown section's file changed while it was open; a section
    // opened for the first time finds it damaged.
    Kind told;
    // The program's strings for the case, over the built-in ones.
    const char* strings;
};

using Param = std::tuple<RoadCase, Change>;

std::string NameOf(const ::testing::TestParamInfo<Param>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Change::kCut ? "AfterACut" : "AfterARename");
}

class ChangedSectionRoads : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        strings_ = std::make_unique<ResourceOverride>(
            ResourceOverride::Strings{std::get<0>(GetParam()).strings});
        ASSERT_TRUE(sample.Open("yel", "Listings"));
        TypeLabel("Y-3");
        ASSERT_EQ(Box(), "Y-3");
        auto* pdf = dynamic_cast<Kv::SectionPDF*>(View().GetSection());
        ASSERT_NE(pdf, nullptr);
        named = pdf->GetPdfPath();
    }
    void TearDown() override {
        ModalAnswers::Instance().Clear();
        PageFrame::Settle();
    }

    const RoadCase& Case() const { return std::get<0>(GetParam()); }
    KvView& View() { return *sample.frame->GetView(); }
    MFC_Controls::PdfCtrl& Page() { return *View().GetPageControl(); }
    std::string Box() { return View().GetPageBox()->GetValue().utf8_string(); }

    void Key(int key, int modifiers = wxMOD_NONE) {
        mouse.Char(key, modifiers);
        PageFrame::Settle();
    }
    void TypeLabel(const std::string& label) {
        ClickMiddleOf(*View().GetPageBox());
        Key('a', wxMOD_CONTROL);
        mouse.Text(label.c_str());
        Key(WXK_RETURN);
    }
    void ClickButton(int id) { ClickMiddleOf(*View().GetButton(id)); }
    // Clicks into the box, empties it and types the text.
    void TypeInto(wxWindow& box, const std::string& text) {
        ClickMiddleOf(box);
        if (auto* entry = dynamic_cast<wxTextEntry*>(&box)) entry->ChangeValue(wxString());
        mouse.Text(text.c_str());
        Pump();
    }

    // The middle of a line of an article on the shown page, on the screen.
    wxPoint ArticleLine(int which = 0) {
        MFC_Controls::PdfScreenDevice& device = Page().GetDevice();
        PdfDevice_InteractiveText& text = device.GetTextDevice();
        int found = 0;
        for (auto it = text.Begin(); it != text.End(); ++it) {
            const v5r::Rect box = it->second.GetBox(0, -1);
            const v5r::Point centre = box.GetCenter();
            if (box.width < 40 || !device.IsArticleAt(centre.x, centre.y)) continue;
            if (found++ < which) continue;
            return Page().ClientToScreen(wxPoint(static_cast<int>(std::lround(centre.x)),
                                                 static_cast<int>(std::lround(centre.y))));
        }
        ADD_FAILURE() << "no line of an article on the page";
        return Page().GetScreenRect().GetPosition();
    }
    // The start and end of a line of an article, on the screen.
    std::pair<wxPoint, wxPoint> ArticleLineEnds() {
        MFC_Controls::PdfScreenDevice& device = Page().GetDevice();
        PdfDevice_InteractiveText& text = device.GetTextDevice();
        for (auto it = text.Begin(); it != text.End(); ++it) {
            const v5r::Rect box = it->second.GetBox(0, -1);
            const v5r::Point centre = box.GetCenter();
            if (box.width < 40 || !device.IsArticleAt(centre.x, centre.y)) continue;
            const int y = static_cast<int>(std::lround(centre.y));
            return {Page().ClientToScreen(wxPoint(static_cast<int>(box.x) + 2, y)),
                    Page().ClientToScreen(wxPoint(static_cast<int>(box.x + box.width) - 2, y))};
        }
        ADD_FAILURE() << "no line of an article on the page";
        return {};
    }
    void Drag(const wxPoint& from, const wxPoint& to) {
        mouse.MouseMove(from);
        PageFrame::Settle();
        mouse.MouseDown();
        PageFrame::Settle();
        for (int step = 1; step <= 4; ++step) {
            mouse.MouseMove(from + wxPoint((to.x - from.x) * step / 4, (to.y - from.y) * step / 4));
            PageFrame::Settle();
        }
        mouse.MouseUp();
        PageFrame::Settle();
    }

    // Every message box from now on: its text kept, answered with OK (see CatchMessage).
    void CatchTold() {
        for (int i = 0; i < kMostTold; ++i) {
            CatchMessage(told);
        }
    }

    void ChangeTheFile() {
        const fs::path file = sample.YellowPdf();
        if (std::get<1>(GetParam()) == Change::kCut)
            return fs::resize_file(file, fs::file_size(file) / 2);
        const fs::path other =
            sample.scratch / "sample" / "books" / "WHP26" / "white" / "white.pdf";
        fs::resize_file(other, fs::file_size(other) / 2);
        fs::rename(other, file);
    }

    // What the road needs before the file changes.
    void Prepare() {
        switch (Case().road) {
            case Road::kPrint:
                ClickOnScreen(ArticleLine());
                ASSERT_TRUE(Page().HasSelection());
                Page().SetPrintJob([this](wxPrintout&) {
                    printed = true;
                    return true;
                });
                return;
            case Road::kHighlightDrag:
                ClickButton(ViewIds::kAddHighlight);
                ASSERT_TRUE(View().GetHighlighter().IsOn());
                return;
            case Road::kWordWithTitleView:
                ClickButton(ViewIds::kTitleViewButton);
                ASSERT_TRUE(View().GetTitleView()->IsShown() || View().GetSettings().magnifierOn);
                return;
            case Road::kForward:
                ClickButton(ViewIds::kBack);
                return;
            case Road::kMultipleSearchHit: {
                auto* pane = search_testing::OpenViewPane<Tabs::View::ShadeForMultipleSearch>(
                    View(), [](wxWindow& header) { ClickMiddleOf(header); });
                ASSERT_NE(pane, nullptr);
                TypeInto(*pane->FindWindow(Tabs::View::ShadeForMultipleSearch::kQueryBox), "PLUMB");
                ClickMiddleOf(*pane->FindWindow(Tabs::View::ShadeForMultipleSearch::kSearchButton));
                multiple = pane;
                return;
            }
            default:
                return;
        }
    }

    // The export sheet's page, filled in and saved while the sheet is open, the file changed
    // meanwhile; the sheet is closed once the failure was told.
    void SaveSheetAfterTheChange(bool tear) {
        ModalAnswers::Instance().ExpectShown([this, tear](wxDialog& dialog) {
            auto& sheet = dynamic_cast<TPBrochureExportPropSheet&>(dialog);
            ChangeTheFile();
            CatchTold();
            if (tear) {
                sheet.Pages().SetSelection(TPBrochureExportPropSheet::kBrochurePage);
                TPBrochureExportTab1& page = sheet.BrochurePage();
                TypeInto(*page.FindWindow(TPBrochureExportTab1::kPresentation), "Roads");
                TypeInto(*page.FindWindow(TPBrochureExportTab1::kBrochure), "Changed");
                TypeInto(*page.FindWindow(TPBrochureExportTab1::kPageName), "Y-3");
            } else {
                sheet.Pages().SetSelection(TPBrochureExportPropSheet::kFilePage);
                wxWindow& page = *sheet.Pages().GetCurrentPage();
                TypeInto(*page.FindWindow(MFC_Controls::PageExportForm::kFileName), "roads");
            }
            ClickMiddleOf(*sheet.FindWindow(TPBrochureExportPropSheet::IDOK));
            PumpUntil([this] { return !told.empty(); }, "the failed save to be told");
            if (sheet.IsModal()) sheet.EndModal(TPBrochureExportPropSheet::IDCANCEL);
        });
        ClickButton(ViewIds::kPageExport);
    }

    void ChooseFrontMatter() {
        MFC_Controls::KvCascadeCB& combo = *search_testing::ViewTab(View()).GetSectionCombo();
        combo.SetFocus();
        PageFrame::Settle();
        Key(WXK_DOWN);
        ASSERT_TRUE(combo.GetDroppedState());
        MFC_Controls::KvCascadeLB& list = *combo.GetLevel(0);
        const std::size_t front = View().GetCurrentBook()->FindSectionByName("Front Matter");
        int row = 0;
        while (row < list.GetCount() && list.LeafIndexOf(row) != static_cast<int>(front)) ++row;
        ASSERT_LT(row, list.GetCount());
        const int height = list.GetItemHeight();
        ClickOnScreen(list.ClientToScreen(
            wxPoint(list.GetClientSize().GetWidth() / 2, row * height + height / 2 + 1)));
    }

    // Clicks the list's first row, when it has one.
    void ClickFirstRow(wxListCtrl& list) {
        if (list.GetItemCount() == 0) return;
        wxRect row;
        ASSERT_TRUE(list.GetItemRect(0, row));
        ClickOnScreen(list.ClientToScreen(wxPoint(row.x + 20, row.y + row.height / 2)));
    }

    // The road, taken after the change.
    void Take() {
        switch (Case().road) {
            case Road::kExport:
            case Road::kFileExport:
                return ClickButton(ViewIds::kPageExport);
            case Road::kTear:
                return SaveSheetAfterTheChange(true);
            case Road::kSheetFileExport:
                return SaveSheetAfterTheChange(false);
            case Road::kPrint:
                return ClickButton(ViewIds::kPrint);
            case Road::kAddNote:
                return ClickButton(ViewIds::kAddNote);
            case Road::kHighlightButton:
                return ClickButton(ViewIds::kAddHighlight);
            case Road::kHighlightDrag: {
                const auto [from, to] = ArticleLineEnds();
                return Drag(from, to);
            }
            case Road::kZoomIn:
                return ClickButton(ViewIds::kZoomIn);
            case Road::kFitWidth:
                return ClickButton(ViewIds::kFitWidth);
            case Road::kFacing:
                return ClickButton(ViewIds::kFacing);
            case Road::kMagnifier:
                return ClickButton(ViewIds::kTitleViewButton);
            case Road::kBack:
                return ClickButton(ViewIds::kBack);
            case Road::kForward:
                return ClickButton(ViewIds::kForward);
            case Road::kPageBox:
                return TypeLabel("Y-12");
            case Road::kNextPage:
                return ClickButton(ViewIds::kNextPage);
            case Road::kWordWithTitleView:
                return ClickOnScreen(ArticleLine(1));
            case Road::kMultipleSearchHit:
                ASSERT_NE(multiple, nullptr);
                return ClickFirstRow(*dynamic_cast<wxListCtrl*>(
                    multiple->GetResultControl(Tabs::View::ShadeForMultipleSearch::kCategory)));
            case Road::kSectionBox:
                return ChooseFrontMatter();
            case Road::kHeadingSearch: {
                auto* pane = search_testing::OpenViewPane<Tabs::View::ShadeForHeadingSearch>(
                    View(), [](wxWindow& header) { ClickMiddleOf(header); });
                ASSERT_NE(pane, nullptr);
                TypeInto(*pane->FindWindow(Tabs::SearchPane::kQueryBox), "PLUMB");
                Key(WXK_RETURN);
                if (told.empty()) ClickFirstRow(*pane->GetResultList());
                return;
            }
        }
    }

    // The view's place: the page shown, or the cover picture (negative).
    struct Place {
        std::string section;
        std::int32_t page = 0;
        double zoom = 0;
        std::int32_t facing = 0;
        bool operator==(const Place&) const = default;
    };
    Place Shown() {
        const Kv::KvStateItem& live = View().GetHistory().Live();
        return {View().GetSection() ? View().GetSection()->GetName() : "", live.pageIndex,
                live.zoom, live.facingPages};
    }

    CopiedSample sample;
    wxUIActionSimulator mouse;
    std::vector<std::string> told;
    std::string named;
    bool printed = false;
    Tabs::View::ShadeForMultipleSearch* multiple = nullptr;

private:
    std::unique_ptr<ResourceOverride> strings_;
};

void PrintTo(const Param& param, std::ostream* out) {
    *out << std::get<0>(param).name
         << (std::get<1>(param) == Change::kCut ? " after a cut" : " after a rename");
}

TEST_P(ChangedSectionRoads, LeaveTheWindowOnItsPageAndTellTheFileOnce) {
    Prepare();
    const Place before = Shown();
    const std::size_t notes = View().GetNotes() ? View().GetNotes()->GetNotes().size() : 0;
    const bool sheet = Case().road == Road::kTear || Case().road == Road::kSheetFileExport;
    if (!sheet) {
        ChangeTheFile();
        CatchTold();
    }
    Take();
    PumpUntil([this] { return !told.empty(); }, "the changed file to be told");
    PageFrame::Settle();

    EXPECT_EQ(told, std::vector<std::string>{v5r::FileFault::Text(named, Case().told)});
    ASSERT_NE(sample.frame, nullptr);
    EXPECT_TRUE(sample.frame->IsShownOnScreen()) << "the window goes on";
    EXPECT_TRUE(Shown() == before) << "the view moved: page " << Shown().page << " of "
                                   << Shown().section << ", zoom " << Shown().zoom;
    ASSERT_NE(Page().GetPage(), nullptr);
    if (View().GetNotes())
        EXPECT_EQ(View().GetNotes()->GetNotes().size(), notes) << "a note was added";
    EXPECT_FALSE(printed) << "a page of the changed file was printed";
    if (Case().road == Road::kHighlightButton) EXPECT_FALSE(View().GetHighlighter().IsOn());
    if (Case().road == Road::kMagnifier) EXPECT_FALSE(View().GetSettings().magnifierOn);
}

// clang-format off
const RoadCase kRoads[] = {
    {"Export", Road::kExport, Kind::kChanged, ""},
    {"FileExport", Road::kFileExport, Kind::kChanged, "271\tOFF\n"},
    {"Tear", Road::kTear, Kind::kChanged, ""},
    {"SheetFileExport", Road::kSheetFileExport, Kind::kChanged, ""},
    {"Print", Road::kPrint, Kind::kChanged, ""},
    {"AddNote", Road::kAddNote, Kind::kChanged, kNotesOn},
    {"HighlightButton", Road::kHighlightButton, Kind::kChanged, kNotesOn},
    {"HighlightDrag", Road::kHighlightDrag, Kind::kChanged, kNotesOn},
    {"ZoomIn", Road::kZoomIn, Kind::kChanged, ""},
    {"FitWidth", Road::kFitWidth, Kind::kChanged, ""},
    {"Facing", Road::kFacing, Kind::kChanged, ""},
    {"Magnifier", Road::kMagnifier, Kind::kChanged, ""},
    {"Back", Road::kBack, Kind::kChanged, ""},
    {"Forward", Road::kForward, Kind::kChanged, ""},
    {"PageBox", Road::kPageBox, Kind::kChanged, ""},
    {"NextPage", Road::kNextPage, Kind::kChanged, ""},
    {"WordWithTitleView", Road::kWordWithTitleView, Kind::kChanged, ""},
    {"MultipleSearchHit", Road::kMultipleSearchHit, Kind::kChanged, "256\tYES\n"},
    {"SectionBox", Road::kSectionBox, Kind::kDamaged, ""},
    {"HeadingSearch", Road::kHeadingSearch, Kind::kChanged, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ChangedSectionRoads,
                         ::testing::Combine(::testing::ValuesIn(kRoads),
                                            ::testing::Values(Change::kCut, Change::kRenamedOver)),
                         NameOf);

}  // namespace
}  // namespace varolis::testing
