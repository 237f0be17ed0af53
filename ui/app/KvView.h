#pragma once
// The main view: the toolbar of skinned buttons, the page label box, the title view, the banner
// strip and the PDF page control showing the current section of the requested book, laid out
// by Layout on every size change. Page turns, zoom changes and back and forward run through the
// view's history, whose live entry is the state shown. The tab strip, the web control and the
// page-description page control are not hosted yet.

#include <wx/panel.h>

#include "ui/app/KvOptions.h"

#include <cstdint>
#include <memory>
#include <string>

#include "book/KvStateHistory.h"

class wxTextCtrl;

namespace Kv {
class Book;
class Document;
class Section;
}
namespace MFC_Controls {
class BannerWnd;
class KvViewCtrl;
class PdfCtrl;
class SkinButtonCtrl;
}
class KvApp;
class KvDoc;

class KvView : public wxPanel {
public:
    // Toolbar and child ids.
    static constexpr int kBack = 1004;
    static constexpr int kForward = 1005;
    static constexpr int kFitPage = 1010;
    static constexpr int kFitWidth = 1011;
    static constexpr int kZoomIn = 1015;
    static constexpr int kZoomOut = 1073;
    static constexpr int kPreviousPage = 1018;
    static constexpr int kNextPage = 1020;
    static constexpr int kPageBox = 1062;
    static constexpr int kTitleView = 1023;
    static constexpr int kBannerStrip = 1035;
    static constexpr int kPdfControl = 1002;
    // Zoom settings as the page control takes them.
    static constexpr double kFitPageZoom = -1.0;
    static constexpr double kFitWidthZoom = 0.0;
    static constexpr double kMaxScale = 4.0;
    static constexpr double kZoomStep = 1.33;

    KvView(wxWindow* parent, KvApp& app, KvDoc& document);
    ~KvView() override;

    // The catalogue's name, and the book's title with the requested section.
    wxString GetCatalogueText() const;
    wxString GetBookText() const;

    // The magnifier and window settings the view keeps, first taken from the preferences.
    KvOptions::ViewSettings& GetSettings() { return settings_; }
    // The options command: runs the options dialog on the catalogue and takes the magnifier
    // size chosen; answers the dialog's result.
    int OnOptions();
    using wxPanel::Layout;
    // Places every child for the client size.
    void Layout(int cx, int cy);

    // Shows a page of the current section (-1 its opening page); false when it has none.
    bool SetPage(std::int32_t page);
    void OnPreviousPage();
    void OnNextPage();
    // Turns to the page of the typed label ("Page 12" counts as "12"); a label the section
    // does not have is reported and leaves the page.
    void GoToTypedLabel(const std::string& typed);
    void OnFitPage() { ChangeZoom(kFitPageZoom); }
    void OnFitWidth() { ChangeZoom(kFitWidthZoom); }
    void OnZoomIn();
    void OnZoomOut();
    void OnBack();
    void OnForward();

    MFC_Controls::PdfCtrl* GetPageControl() const { return pdf_; }
    wxTextCtrl* GetPageBox() const { return pageBox_; }
    MFC_Controls::KvViewCtrl* GetTitleView() const { return title_; }
    MFC_Controls::BannerWnd* GetBannerStrip() const { return banners_; }
    MFC_Controls::SkinButtonCtrl* GetButton(int id) const;
    Kv::KvStateHistory& GetHistory() { return history_; }
    Kv::Section* GetSection() const { return section_; }
    Kv::Document* GetSectionDocument() const { return sectionDocument_.get(); }
    // The shown page index; -1 when no page is shown.
    std::int32_t GetPageIndex() const { return shownPage_; }
    // The place the page area takes in the view.
    wxRect GetPageArea() const;

private:
    void CreateToolbar();
    void CreateChildren();
    void StartOnRequestedSection();
    bool OpenSection(std::int32_t bookIndex, std::int32_t sectionIndex);
    void ShowCurrentPage();
    void ShowPageLabel();
    void ChangeZoom(double zoom);
    bool ShowState(const Kv::KvStateItem& target, std::string& message);
    void Tell(const std::string& text);
    void UpdateButtons();
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);

    KvApp& app_;
    KvDoc& document_;
    Kv::KvStateHistory history_;
    Kv::Book* book_ = nullptr;
    Kv::Section* section_ = nullptr;
    std::shared_ptr<Kv::Document> sectionDocument_;
    std::int32_t shownPage_ = -1;
    MFC_Controls::PdfCtrl* pdf_ = nullptr;
    MFC_Controls::KvViewCtrl* title_ = nullptr;
    MFC_Controls::BannerWnd* banners_ = nullptr;
    wxTextCtrl* pageBox_ = nullptr;
    bool painted_ = false;
    KvOptions::ViewSettings settings_;
};
