// The map panes: an address typed into the US or Canadian form goes to the browser as the map
// link template filled with the address, each value percent-encoded; a missing city or state
// is asked for in the message line and nothing opens.
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <memory>

#include "book/sections/LinkWrapper.h"
#include "resources/ResourceModule.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/panes/PaneFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/view/MapRequest.h"
#include "ui/tabs/view/ShadeForMapIt.h"

namespace {

using panes_testing::PageFrame;
using panes_testing::PaneFixture;
using Tabs::View::MapAddress;
using Tabs::View::MapRequest;
using Tabs::View::ShadeForMapIt;
using Tabs::View::ShadeForMapItBase;
using Tabs::View::ShadeForMapItCanada;

class MapPanes : public PaneFixture {
protected:
    // The resource module with the strings given, for the Canadian form's settings.
    void UseStrings(const std::string& lines) {
        scratch.Write("extres/strings.txt", lines);
        module = std::make_unique<Kv::ResourceModule>(scratch / "extres");
        UiResources::SetModule(module.get());
    }
    void TearDown() override {
        PaneFixture::TearDown();
        if (module) UiResources::SetModule(&KvApp::Get().GetResources());
    }

    wxTextCtrl& Box(ShadeForMapItBase& pane, int id) {
        return *dynamic_cast<wxTextCtrl*>(pane.FindWindow(id));
    }
    void ChooseRegion(ShadeForMapItBase& pane, const char* code) {
        auto& region = *dynamic_cast<wxChoice*>(pane.FindWindow(ShadeForMapItBase::kRegion));
        region.SetSelection(region.FindString(wxString::FromUTF8(code)));
    }
    // The map link as the view hands it on: wrapped by the sample catalogue's redirector.
    static std::string Wrapped(const std::string& link) { return Kv::LinkWrapper::Wrap(link, false, false); }

    varolis::testing::ScratchDir scratch;
    std::unique_ptr<Kv::ResourceModule> module;
};

TEST_F(MapPanes, AUsAddressOpensTheTemplateFilledWithTheEncodedAddress) {
    ShowSample("yel", "Yellow Pages");
    ShadeForMapIt* pane = FindPane<ShadeForMapIt>(ViewTabs::kView);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(FindPane<ShadeForMapItCanada>(ViewTabs::kView), nullptr);
    OpenByHeader(*pane);
    Type(Box(*pane, ShadeForMapIt::kAddress), "12 Main St & 2nd");
    Type(Box(*pane, ShadeForMapIt::kCity), "Harbour City");
    ChooseRegion(*pane, "WA");
    // Five digits move on to the extension box, which takes the rest.
    Type(Box(*pane, ShadeForMapIt::kPostal), "981011234");
    EXPECT_EQ(Box(*pane, ShadeForMapIt::kPostal).GetValue().utf8_string(), "98101");
    EXPECT_EQ(Box(*pane, ShadeForMapIt::kExtension).GetValue().utf8_string(), "1234");
    Click(*pane->FindWindow(ShadeForMapIt::kGetMap));
    ASSERT_EQ(launched.size(), 1u);
    // The default template ends with the zip key again, with the extension.
    EXPECT_EQ(launched[0], Wrapped("http://maps.example.com/?address=12+MAIN+ST+%26+2ND"
                                   "&city=HARBOUR+CITY&state=WA&zip=98101&country=US&zoom=14"
                                   "&zip=98101-1234"));
    EXPECT_EQ(pane->GetMessage(), "");
}

TEST_F(MapPanes, AMissingCityOrStateIsAskedForAndNothingOpens) {
    ShowSample("yel", "Yellow Pages");
    ShadeForMapIt* pane = FindPane<ShadeForMapIt>(ViewTabs::kView);
    ASSERT_NE(pane, nullptr);
    OpenByHeader(*pane);
    Type(Box(*pane, ShadeForMapIt::kCity), "Saltford");
    Key(WXK_RETURN);
    EXPECT_EQ(pane->GetMessage(), "Please enter a State.");
    EXPECT_EQ(wxWindow::FindFocus(), pane->FindWindow(ShadeForMapIt::kRegion));
    Box(*pane, ShadeForMapIt::kCity).Clear();
    ChooseRegion(*pane, "OR");
    Click(*pane->FindWindow(ShadeForMapIt::kGetMap));
    EXPECT_EQ(pane->GetMessage(), "Please enter a City.");
    EXPECT_EQ(wxWindow::FindFocus(), pane->FindWindow(ShadeForMapIt::kCity));
    EXPECT_TRUE(launched.empty());
    // A zip code alone is enough.
    Type(Box(*pane, ShadeForMapIt::kPostal), "97035");
    Click(*pane->FindWindow(ShadeForMapIt::kGetMap));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], Wrapped("http://maps.example.com/?address=&city=&state=OR&zip=97035"
                                   "&country=US&zoom=14&zip=97035"));
}

TEST_F(MapPanes, ACanadianAddressFillsThePostalCodeHalvesAndAShortCodeIsRefused) {
    UseStrings("205\tCanada\n"
               "208\thttp://maps.example.ca/?addr=*ADDRESS*&city=*CITY*&prov=*PROVINCE*"
               "&pc=*POSTAL1*+*POSTAL2*\n");
    ShowSample("yel", "Yellow Pages");
    EXPECT_EQ(FindPane<ShadeForMapIt>(ViewTabs::kView), nullptr);
    ShadeForMapItCanada* pane = FindPane<ShadeForMapItCanada>(ViewTabs::kView);
    ASSERT_NE(pane, nullptr);
    OpenByHeader(*pane);
    Type(Box(*pane, ShadeForMapIt::kAddress), "1 Rue Sainte-Catherine");
    Type(Box(*pane, ShadeForMapIt::kPostal), "H2X1Y");
    varolis::testing::ModalAnswers::Instance().ExpectAnswered(wxID_OK, [](wxDialog& box) {
        auto* message = dynamic_cast<wxMessageDialog*>(&box);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetMessage().utf8_string(),
                  "Please provide a full postal code (e.g. H9H9H9) to perform your search.");
    });
    Click(*pane->FindWindow(ShadeForMapIt::kGetMap));
    EXPECT_EQ(varolis::testing::ModalAnswers::Instance().Pending(), 0u);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(wxWindow::FindFocus(), pane->FindWindow(ShadeForMapIt::kPostal));

    Box(*pane, ShadeForMapIt::kPostal).Clear();
    Type(Box(*pane, ShadeForMapIt::kPostal), "H2X-1Y4x");
    EXPECT_EQ(Box(*pane, ShadeForMapIt::kPostal).GetValue().utf8_string(), "H2X-1Y4");
    Key(WXK_RETURN);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], Wrapped("http://maps.example.ca/?addr=1+RUE+SAINTE-CATHERINE&city=&prov="
                                   "&pc=H2X+1Y4"));
}

// The map pane each tab of a book with listings makes for the country setting: the View tab the
// Canadian form for Canada and the US form for any other country; the Reverse Search tab the
// US form for the United States, the Canadian form for Canada and none for another country.
// The Canadian form lists the provinces in the string table's order.
TEST_F(MapPanes, EachTabMakesTheMapPaneOfItsCountry) {
    struct Case {
        const char* country;
        bool viewCanadian;
        bool reverseUs;
        bool reverseCanadian;
    };
    const Case cases[] = {{"USA", false, true, false},
                          {"Canada", true, false, true},
                          {"Mexico", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        UseStrings(std::string("205\t") + c.country + "\n");
        ShowSample("KVF", "Residence");
        ASSERT_GE(view().GetTabs()->IndexOf(ViewTabs::kReverseSearch), 0);
        EXPECT_EQ(FindPane<ShadeForMapItCanada>(ViewTabs::kView) != nullptr, c.viewCanadian);
        EXPECT_EQ(FindPane<ShadeForMapIt>(ViewTabs::kView) != nullptr, !c.viewCanadian);
        // The Reverse Search tab makes its panes when it is first shown.
        ClickTab(ViewTabs::kReverseSearch);
        EXPECT_EQ(FindPane<ShadeForMapIt>(ViewTabs::kReverseSearch) != nullptr, c.reverseUs);
        EXPECT_EQ(FindPane<ShadeForMapItCanada>(ViewTabs::kReverseSearch) != nullptr,
                  c.reverseCanadian);
        if (ShadeForMapItCanada* pane = FindPane<ShadeForMapItCanada>(ViewTabs::kView)) {
            auto& region = *dynamic_cast<wxChoice*>(pane->FindWindow(ShadeForMapItBase::kRegion));
            std::string provinces;
            for (unsigned i = 0; i < region.GetCount(); ++i)
                provinces += (i ? "," : "") + region.GetString(i).utf8_string();
            EXPECT_EQ(provinces, "AB,BC,MB,NB,NL,NT,NS,NU,ON,PE,QC,SK,YT");
        }
        frame->Destroy();
        PageFrame::Settle();
        frame = nullptr;
    }
}

// The link composition alone, on templates of both styles.
TEST(MapRequests, TemplatesAreFilledWithEncodedValuesAndOnlyWebTemplatesMakeLinks) {
    const MapAddress us{"12 MAIN ST", "SPRINGFIELD", "IL", "62701", "1234"};
    struct Case {
        const char* pattern;
        bool canada;
        MapAddress address;
        const char* link;
    } cases[] = {
        {"http://m.test/?a=%s&c=%s&s=%s&z=%s", false, us,
         "http://m.test/?a=12+MAIN+ST&c=SPRINGFIELD&s=IL&z=62701&zip=62701-1234"},
        {"https://m.test/?a=*ADDRESS*&z=*ZIP**EXZIP*", false, us,
         "https://m.test/?a=12+MAIN+ST&z=62701-1234"},
        // A value cannot add a parameter or end the query.
        {"http://m.test/?a=*ADDRESS*&c=*CITY*", false, {"1 A&B=C#D", "X", "IL", "", ""},
         "http://m.test/?a=1+A%26B%3DC%23D&c=X"},
        {"http://m.test/?a=%s&c=%s&p=%s&z=%s", true, {"1 RUE", "LAVAL", "QC", "H7N 1A1", ""},
         "http://m.test/?a=1+RUE&c=LAVAL&p=QC&z=H7N+1A1"},
        {"javascript:alert(1)//http://m.test/?a=*ADDRESS*", false, us, ""},
        {"file:///tmp/%s", true, {"X", "Y", "QC", "", ""}, ""},
    };
    for (const Case& c : cases) {
        const MapRequest request = c.canada ? MapRequest::ForCanada(c.pattern, c.address)
                                            : MapRequest::ForUs(c.pattern, c.address);
        EXPECT_EQ(request.link, c.link) << c.pattern;
        EXPECT_EQ(request.message, 0) << c.pattern;
    }
}

}  // namespace
