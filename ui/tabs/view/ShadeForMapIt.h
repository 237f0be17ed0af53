#pragma once
// The map panes of the View and Reverse-search tabs: an address form whose "Get Map!" button
// (or Enter anywhere in the pane) opens the web map of the address in the browser, through the
// map link template (string 208). The US form (template 191) takes street, city, state, zip
// code and zip extension; the Canadian form (template 488) street, city, province and postal
// code. A missing city or state is reported in the pane's message line and nothing opens.

#include <wx/event.h>

#include <string>

#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/view/MapRequest.h"

class KvView;
class wxChoice;
class wxTextCtrl;

namespace Tabs::View {

class ShadeForMapItBase : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kHint = 1076;
    static constexpr int kAddressLabel = 1056;
    static constexpr int kAddress = 1100;
    static constexpr int kCityLabel = 1057;
    static constexpr int kCity = 1051;
    static constexpr int kRegionLabel = 1059;
    static constexpr int kRegion = 1050;
    static constexpr int kPostalLabel = 1061;
    static constexpr int kPostal = 1018;
    static constexpr int kGetMap = 1042;
    static constexpr int kMessage = 1077;

    // Reads the boxes and opens the map, or tells what is missing.
    void OnGetMap();
    // The message line's text.
    std::string GetMessage() const;

protected:
    // The view outlives the pane (its tab page holds the pane).
    ShadeForMapItBase(KvView& view, int templateId, int regionList);

    void OnInitPane() override;
    void OnPaneShown() override;
    void OnPaneHidden() override;
    // The address as the boxes hold it, upper-cased.
    virtual MapAddress ReadAddress() const;
    virtual MapRequest Compose(const std::string& pattern, const MapAddress& address) const = 0;
    // Places the form's own boxes for the width; the shared lines are placed already.
    virtual void LayoutForm(int width) = 0;

    wxTextCtrl* Box(int id) const;
    int LeftMargin() const { return margin_; }

private:
    void OnSize(wxSizeEvent& event);
    void OnKey(wxKeyEvent& event);
    void SetMessage(const std::string& text);

    KvView& view_;
    int regionList_;
    int margin_ = 0;
};

class ShadeForMapIt : public ShadeForMapItBase {
public:
    static constexpr int kTemplate = 191;
    static constexpr int kExtension = 1101;
    static constexpr int kDash = 1058;
    static constexpr int kOptional = 1102;

    explicit ShadeForMapIt(KvView& view);

protected:
    void OnInitPane() override;
    MapAddress ReadAddress() const override;
    MapRequest Compose(const std::string& pattern, const MapAddress& address) const override;
    void LayoutForm(int width) override;

private:
    // Five digits move on to the extension box; a sixth goes over into it.
    void OnZipChanged(wxCommandEvent& event);
    // An emptied extension box goes back to the zip box.
    void OnZipExtensionChanged(wxCommandEvent& event);
};

class ShadeForMapItCanada : public ShadeForMapItBase {
public:
    static constexpr int kTemplate = 488;
    static constexpr std::size_t kPostalLength = 7;

    explicit ShadeForMapItCanada(KvView& view);

protected:
    void OnInitPane() override;
    MapRequest Compose(const std::string& pattern, const MapAddress& address) const override;
    void LayoutForm(int width) override;

private:
    void OnPostalCodeChanged(wxCommandEvent& event);
};

}  // namespace Tabs::View
