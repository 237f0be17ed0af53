#pragma once
// The program's frame on the sample's residence pages with the Reverse Search tab selected, and
// what the tests do there as a user: type into the pane's boxes, click its buttons and the
// result list's headers, wait for the list to fill. The rows a search should list are read
// through the index API.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "indexes/Database.h"
#include "indexes/IndexPowerSearch.h"
#include "resources/ResourceModule.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/reverse/ShadeForReverseSearch.h"
#include "ui/tabs/reverse/TabPageForReverseSearch.h"
#include "ui/view/KvView.h"

namespace varolis::testing {

using Criteria = std::vector<Kv::IndexPowerSearch::Criterion>;
using MFC_Controls::ReverseListCtrl;
using Pane = Tabs::ReverseSearch::ShadeForReverseSearch;

class ReverseFixture : public SampleFrameTest {
protected:
    // The country setting the test runs under ("USA" is the program's own).
    virtual std::string Country() const { return "USA"; }
    // The book and section the frame opens on.
    virtual std::string Book() const { return "KVF"; }
    virtual std::string Section() const { return "Residence"; }

    void SetUp() override {
        builtIn_ = &UiResources::Module();
        std::filesystem::create_directories(scratch_.path() / "extres");
        scratch_.Write("extres/strings.txt", "205\t" + Country() + "\n");
        module_ = std::make_unique<Kv::ResourceModule>(scratch_.path() / "extres");
        UiResources::SetModule(module_.get());
        frame = ShowSampleFrame(document, Book(), Section(), wxSize(1200, 900));
        ASSERT_NE(frame, nullptr);
        const int tab = view().GetTabs()->IndexOf(ViewTabs::kReverseSearch);
        ASSERT_GE(tab, 0) << "the book has databases";
        view().SelectTab(tab);
        page_testing::PageFrame::Settle();
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        auto& page = dynamic_cast<Tabs::ReverseSearch::TabPageForReverseSearch&>(*strip.GetPage(tab));
        ASSERT_FALSE(page.GetPanes().empty());
        pane = dynamic_cast<Pane*>(page.GetPanes().front());
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->IsShown()) << "the search pane opens first";
    }

    void TearDown() override {
        ModalAnswers::Instance().Clear();
        SampleFrameTest::TearDown();
        UiResources::SetModule(builtIn_);
    }

    ReverseListCtrl& results() { return *view().GetListings().GetResultList(); }
    ReverseListCtrl& data() { return *view().GetListings().GetDataList(); }

    void ClickId(int id) { Click(*pane->FindWindow(id)); }
    // Clicks the result list's row; with the modifier key (shift, control) held when given.
    void ClickRow(long row, int modifier = 0) {
        wxRect rect;
        ASSERT_TRUE(results().EnsureVisible(row));
        page_testing::PageFrame::Settle();
        ASSERT_TRUE(results().GetItemRect(row, rect));
        const wxPoint at = results().ClientToScreen(wxPoint(rect.GetLeft() + 20, rect.GetTop() + rect.GetHeight() / 2));
        mouse.MouseMove(at.x, at.y);
        page_testing::PageFrame::Settle();
        if (modifier) mouse.KeyDown(modifier);
        mouse.MouseClick();
        if (modifier) mouse.KeyUp(modifier);
        page_testing::PageFrame::Settle();
    }
    // Clicks into the box and types the text.
    void Type(int id, const std::string& text) {
        wxWindow& box = *pane->FindWindow(id);
        Click(box);
        if (auto* entry = dynamic_cast<wxTextEntry*>(&box)) entry->SelectAll();
        mouse.Text(text.c_str());
        page_testing::PageFrame::Settle();
    }
    // Clicks the header of the result list's column.
    void ClickHeader(int column) {
        int x = 0;
        for (int c = 0; c < column; ++c) x += results().GetColumnWidth(c);
        ClickAt(results().GetScreenPosition() + wxPoint(x + results().GetColumnWidth(column) / 2, 8));
    }
    // Clicks Search and lets the list fill.
    void Search() {
        ClickId(Pane::kSearch);
        WaitForFill();
    }
    void WaitForFill() {
        varolis::testing::PumpUntil([&] { return !pane->IsFilling(); }, "the results to be filled");
        ASSERT_FALSE(pane->IsFilling());
    }

    // Table 0 of the book's first (residence) or second (business) database.
    Kv::IndexPowerSearch& Index(bool business) {
        Kv::Book& book = *view().GetCurrentBook();
        auto* database = dynamic_cast<Kv::Database*>(
            book.GetImages()->databases.at(business ? 1 : 0).database.get());
        return dynamic_cast<Kv::IndexPowerSearch&>(*database->GetTable(0)->FindIndex(7));
    }
    // The records the index answers for the criteria, as fields.
    std::vector<ReverseListCtrl::Fields> Expected(const Criteria& criteria, bool business = false) {
        Kv::IndexPowerSearch& index = Index(business);
        std::vector<ReverseListCtrl::Fields> rows;
        index.OpenTable();
        for (const Kv::IndexHit& hit : index.FindByCriteria(criteria, nullptr, nullptr))
            rows.push_back(ReverseListCtrl::SplitRecord(index.GetRecordText(hit), 12));
        index.CloseTable();
        return rows;
    }
    std::vector<ReverseListCtrl::Fields> Rows(ReverseListCtrl& list) {
        std::vector<ReverseListCtrl::Fields> rows;
        for (long row = 0; row < list.GetItemCount(); ++row) rows.push_back(list.GetRow(row));
        return rows;
    }
    // The shown texts of a row, as the list control draws them.
    std::vector<std::string> Shown(long row) {
        std::vector<std::string> texts;
        for (int column = 0; column < results().GetColumnCount(); ++column)
            texts.push_back(results().GetItemText(row, column).ToStdString(wxConvISO8859_1));
        return texts;
    }

    Pane* pane = nullptr;

private:
    ScratchDir scratch_;
    std::unique_ptr<Kv::ResourceModule> module_;
    const Kv::ResourceModule* builtIn_ = nullptr;
};

}  // namespace varolis::testing
