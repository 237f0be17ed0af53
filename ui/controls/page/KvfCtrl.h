#pragma once
// The page control of page-description pages: draws the page at the control's zoom, selects
// one listing item by mouse or keyboard (Page Up and Down, the arrows), and follows the page's
// links. Web and mail links go to the parent as "PAGECTRL_MESSAGE_URL_V5R"; any other link is
// told to the user as unsupported and never opened. Print prints the page on a sheet.

#include <wx/cmndata.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ui/controls/page/PageCtrl.h"

class wxPrintout;

namespace KVF {
class KvPage;
struct PageItem;
}  // namespace KVF

namespace MFC_Controls {

class KvfCtrl : public PageCtrl {
public:
    // The text put before an unsupported link.
    static constexpr int kUnsupportedLinkString = 141;

    KvfCtrl() = default;
    KvfCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize);
    ~KvfCtrl() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    Kv::Page* GetPage() override;
    // A page that is not a page description counts as none.
    void SetPage(Kv::Page* page) override;
    bool HasSelection() override { return selected_ != nullptr; }
    std::int32_t GetCaretWordText(std::string& out) override;
    v5r::Point GetSelectionPoint() override;
    void SetCaretAt(double x, double y, bool pageSpace) override;
    v5r::Point PageToWindow(v5r::Point point) override;
    v5r::Point WindowToPage(v5r::Point point) override;
    v5r::Rect PageToDeviceRect(const v5r::Rect& rect) override { return rect; }
    v5r::Point PageToDevicePoint(v5r::Point point) override { return point; }
    void SetDeviceOrigin(double x, double y) override;
    void SetDeviceZoom(double scale) override;
    // Prints the shown page fitted to a sheet, whatever the kind; 1 when printed, else 0. The
    // printer is asked for in the toolkit's print dialog, which starts from the choices of the
    // job before.
    std::int32_t Print(std::int32_t kind) override;

    const KVF::PageItem* GetSelectedItem() const { return selected_; }
    // Where unsupported links are told; the support log when unset.
    void SetTeller(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }
    // The page's zoom in percent for a scale.
    static std::int32_t Percentage(double scale);

protected:
    bool DrawPage(cairo_t* cr) override;

private:
    void Select(const KVF::PageItem* item);
    void ScrollIntoView(const KVF::PageItem& item);
    void InvalidateItem(const KVF::PageItem* item);
    wxPoint ToPageImage(const wxPoint& client) const;
    const KVF::PageItem* ItemForKey(int key) const;
    void SendSelection();
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    KVF::KvPage* page_ = nullptr;
    // The number of the page shown: the document reuses page objects for other pages.
    std::int32_t shownNumber_ = 0;
    std::int32_t originX_ = 0;
    std::int32_t originY_ = 0;
    const KVF::PageItem* selected_ = nullptr;
    std::function<void(const std::string&)> tell_;
};

}  // namespace MFC_Controls
