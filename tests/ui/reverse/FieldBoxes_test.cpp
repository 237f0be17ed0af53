// The Reverse Search pane's city, state and zip boxes on a copy of the sample's residence pages:
// a field whose table has a list index is a drop-down of its values, one without is a plain
// type-in box that takes what is typed in upper case.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <fstream>
#include <string>

#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/tabs/reverse/ShadeForReverseSearch.h"
#include "ui/view/KvView.h"

namespace {

using Pane = Tabs::ReverseSearch::ShadeForReverseSearch;

class FieldBoxes : public varolis::testing::CopiedSampleTest {};

TEST_F(FieldBoxes, AFieldWithoutAListIndexIsAPlainUpperCaseBox) {
    // The zip field keeps its search index and loses its list index.
    const std::filesystem::path schema = Books() / "KVF26" / "power" / "residence.sch";
    std::string text = varolis::testing::ScratchDir::Read(schema);
    const std::string list = "power\\residence11l.idx";
    const std::size_t at = text.find(list);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, list.size());
    std::ofstream(schema, std::ios::binary | std::ios::trunc) << text;

    ASSERT_TRUE(OpenCopy("KVF", "Residence"));
    ClickAt(varolis::testing::TabPoint(view(), ViewTabs::kReverseSearch));
    Pane* pane = varolis::testing::FindTabPane<Pane>(view(), ViewTabs::kReverseSearch);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return pane->IsShownOnScreen(); },
                                            "the Reverse Search pane"));
    auto* city = dynamic_cast<wxComboBox*>(pane->FindWindow(Pane::kCity));
    ASSERT_NE(city, nullptr) << "the city keeps its list";
    EXPECT_GT(city->GetCount(), 0u);
    wxWindow* zip = pane->FindWindow(Pane::kZip);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(dynamic_cast<wxComboBox*>(zip), nullptr) << "no drop-down without a list";
    auto* box = dynamic_cast<wxTextCtrl*>(zip);
    ASSERT_NE(box, nullptr);
    Click(*box);
    mouse.Text("ab1");
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return box->GetValue() == wxS("AB1"); },
                                            "the typed zip in upper case"))
        << box->GetValue().utf8_string();
}

}  // namespace
