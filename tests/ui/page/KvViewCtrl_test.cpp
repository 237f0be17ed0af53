// The title label fits its text: leader dots go first, then the middle; the fitting always
// ends, also for a box of no width; and the painted label shows the fitted text.
#include "ui/controls/page/KvViewCtrl.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "tests/ui/page/PageFixture.h"

namespace {

using MFC_Controls::KvViewCtrl;

// Every character 10 pixels wide.
int TenEach(const wxString& text) { return static_cast<int>(text.length()) * 10; }

std::string Fit(const std::string& text, int width) {
    return KvViewCtrl::FitText(wxString::FromUTF8(text), width, TenEach).utf8_string();
}

TEST(KvViewCtrl, ATextThatFitsStays) { EXPECT_EQ(Fit("Smith John", 100), "Smith John"); }

TEST(KvViewCtrl, LeaderDotsGoFirstAndTheNumberStays) {
    // 50 pixels too wide: 50 / 10 + 1 = 6 dots go.
    const std::string fitted = Fit("Plumbers ............ page 12", 240);
    EXPECT_EQ(fitted, "Plumbers ...... page 12");
    EXPECT_LE(TenEach(wxString::FromUTF8(fitted)), 240);
}

TEST(KvViewCtrl, DotsGoOnlyBetweenTheFirstAndLastRun) {
    // Only 4 characters lie between the first and the last run of four dots.
    const std::string fitted = Fit("A ........ B", 60);
    EXPECT_EQ(fitted.substr(fitted.size() - 1), "B");
    EXPECT_LE(TenEach(wxString::FromUTF8(fitted)), 60);
}

TEST(KvViewCtrl, DashLeadersGoWhenThereAreNoDots) {
    EXPECT_EQ(Fit("Name ------------ 5", 150), "Name ------- 5");
}

TEST(KvViewCtrl, AWideTextKeepsItsEndsAroundAnEllipsis) {
    const std::string fitted = Fit("Abcdefghijklmnopqrstuvwxyz", 150);
    EXPECT_LE(TenEach(wxString::FromUTF8(fitted)), 150);
    EXPECT_EQ(fitted.substr(0, 2), "Ab");
    EXPECT_EQ(fitted.substr(fitted.size() - 2), "yz");
    EXPECT_NE(fitted.find("..."), std::string::npos);
}

TEST(KvViewCtrl, FittingAlwaysEnds) {
    EXPECT_EQ(Fit("Abcdefghij", 0), "...");
    EXPECT_EQ(Fit("Abcdefghij", -50), "...");
    EXPECT_EQ(Fit("", 0), "");
    EXPECT_EQ(Fit("A", 5), "...");
    // A measure that says nothing fits, whatever the text.
    const auto never = [](const wxString&) { return 1000; };
    EXPECT_EQ(KvViewCtrl::FitText(wxS("Abc"), 10, never), wxS("..."));
    // A measure of no widths.
    const auto nothing = [](const wxString&) { return 0; };
    EXPECT_EQ(KvViewCtrl::FitText(wxS("Abc"), 0, nothing), wxS("Abc"));
}

TEST(KvViewCtrl, PaintsTheFittedTitleInItsBox) {
    page_testing::FrameHolder frame;
    auto* title = new KvViewCtrl();
    ASSERT_TRUE(title->Create(frame->panel, 1023, wxPoint(10, 10), wxSize(200, 22)));
    title->SetText("Plumbers ............................................ page 12");
    wxBitmap bitmap(200, 22, 24);
    wxMemoryDC dc(bitmap);
    title->DrawItem(dc);
    dc.SelectObject(wxNullBitmap);
    const wxImage picture = bitmap.ConvertToImage();
    varolis::testing::SaveForInspection(picture, "title_label");
    EXPECT_TRUE(title->GetShownText().EndsWith(wxS("page 12"))) << title->GetShownText().utf8_string();
    EXPECT_EQ(varolis::testing::PixelAt(picture, 0, 0), KvViewCtrl::kTextColor);
    EXPECT_EQ(varolis::testing::PixelAt(picture, 199, 21), KvViewCtrl::kTextColor);
    EXPECT_EQ(varolis::testing::PixelAt(picture, 5, 1), *wxWHITE);
}

}  // namespace
