#pragma once
// The "Print Layout" dialog: prints the listings selected in the result list as address labels
// on a chosen label sheet or as a report list, in a print font the user may choose, with the
// name turned to first-name order unless kept as listed and an addressee text appended. OK asks
// for a printer and prints (ListingPrintout); the dialog ends after that. Every way out ends
// it with IDOK.

#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs/KvSkinDlg.h"
#include "ui/listings/ListingPrintout.h"

class wxPrintout;

namespace MFC_Controls {
class ReverseListCtrl;
}

class CDlgPrintSetDlg : public KvSkinDlg {
public:
    static constexpr int kTemplate = 454;
    static constexpr int kLabels = 1016;
    static constexpr int kReport = 1046;
    static constexpr int kTotalListings = 1110;
    static constexpr int kTotalPages = 1111;
    static constexpr int kLabelFormat = 1050;
    static constexpr int kFont = 1112;
    static constexpr int kLastNameFirst = 1017;
    static constexpr int kAppendToName = 1172;
    static constexpr int kAddressee = 1044;
    static constexpr int kPrint = 1113;
    static constexpr int kCancel = 1114;

    // Runs the print job; true when it printed. The default asks for a printer first.
    using PrintJob = std::function<bool(wxPrintout&)>;

    // list: the result list whose selected rows print; business: the kind of its rows.
    CDlgPrintSetDlg(wxWindow* parent, const MFC_Controls::ReverseListCtrl& list, bool business);

    // Shows the dialog; always IDOK.
    int DoModal();
    void SetPrintJob(PrintJob job) { printJob_ = std::move(job); }
    const ListingPrintout::Font& GetPrintFont() const { return font_; }

protected:
    void OnInitDialog() override;
    void OnButton(int id) override;

private:
    void PrintListings();
    void OnLabelFormatChange();
    void OnReport();
    void OnLabels();
    void OnFont();
    void OnAppendToName();
    void UpdatePageCount();
    ListingLabels SheetLayout() const;
    std::vector<ListingPrintout::Listing> Listings() const;
    bool RunPrintJob(wxPrintout& printout);
    bool Checked(int id) const;
    void SetText(int id, int value);

    const MFC_Controls::ReverseListCtrl& list_;
    std::vector<long> rows_;
    bool business_;
    ListingPrintout::Font font_;
    PrintJob printJob_;
};
