#pragma once
// The "Export Listings" dialog: writes the listings selected in the result list to a delimited
// file (ListingExport) with the file name, delimiter, heading row and addressee option chosen.
// It ends with IDOK once a file was written, IDCANCEL when the user cancelled.

#include <string>
#include <vector>

#include "ui/dialogs/KvSkinDlg.h"
#include "ui/listings/ListingExport.h"

class CDlgExport : public KvSkinDlg {
public:
    static constexpr int kTemplate = 496;
    static constexpr int kFileName = 1152;
    static constexpr int kHeadings = 1151;
    static constexpr int kBrowse = 1154;
    static constexpr int kComma = 1176;
    static constexpr int kPipe = 1178;
    static constexpr int kColon = 1177;
    static constexpr int kOther = 1179;
    static constexpr int kOtherText = 1180;
    static constexpr int kNone = 1016;
    static constexpr int kAppend = 1046;
    static constexpr int kSeparate = 1048;
    static constexpr int kAddressee = 1044;

    // business: the kind of the listing lines (the view's business-rows flag).
    CDlgExport(wxWindow* parent, bool business);

    void SetListings(const std::vector<std::string>& lines) { lines_ = lines; }
    std::string GetDelimiter() const;

protected:
    void OnInitDialog() override;
    void OnButton(int id) override;

private:
    void OnOK();
    void OnBrowse();
    void OnDelimiter(bool other);
    void OnAddressee(bool none);
    void UpdateFileExtension();
    std::string Value(int id) const;
    bool Checked(int id) const;
    void Say(const std::string& text, long style);

    std::vector<std::string> lines_;
    bool business_;
};
