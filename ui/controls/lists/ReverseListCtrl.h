#pragma once
// The result list of the reverse search and its hidden twin, the listing data list. The result
// list shows one row per listing (name, address, city, state or province, zip or postal code,
// phone) formatted by the installation's country; the data list keeps the same rows' twelve
// raw record fields in the same order. A header click on the result list sorts the data list by
// several keys and rebuilds the result list from it, keeping the selected rows selected.
//
// Both are virtual list controls: the rows' texts live here and are drawn on demand, so a long
// list fills and sorts without the control storing a text per cell.

#include <wx/listctrl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace MFC_Controls {

// The view's flags that the lists read: false while a search fills the list; true when the
// rows come from the business table.
struct ListingFlags {
    bool searchIdle = true;
    bool businessRows = false;
};

class ReverseListCtrl : public wxListCtrl {
public:
    static constexpr int kFieldCount = 12;
    static constexpr int kColumnCount = 6;
    using Fields = std::vector<std::string>;

    ReverseListCtrl(wxWindow* parent, int id, ListingFlags& flags);

    // The result list's data list (the result list only).
    void SetDataList(ReverseListCtrl* data) { data_ = data; }
    // The result list's six columns by the country setting, or the data list's twelve.
    void SetUpResultColumns(int width);
    void SetUpDataColumns();

    // The record as row `row` of this list (its six display texts) and of the data list (its
    // twelve fields); rows beyond the row count make the count grow.
    void AddRecordRow(const std::string& record, long row);
    // The same, formatted for the country given (as Country() returns it).
    void AddRecordRow(const std::string& record, long row, const std::string& country);
    // Empties the list's texts and its row count.
    void DeleteAllRows();
    // Sets the row count ahead of a fill; rows not added yet show empty.
    void ReserveRows(long count);
    long GetRowCount() const { return static_cast<long>(rows_.size()); }
    // The row's texts in column order; empty for a row not added yet.
    const Fields& GetRow(long row) const;
    // Indexes of the selected rows, in list order.
    std::vector<long> GetSelectedRows() const;

    // Sorts by the result-list column as a header click does: nothing when it is the current
    // sort column or a search is filling the list.
    void SortByColumn(int column);
    virtual bool ResetSort();
    int GetSortColumn() const { return sortColumn_; }

    // The country setting (string 205), lower-cased.
    static std::string Country();
    // The text split into count fields at '|' (a record's last field may end at a CR).
    static Fields SplitRecord(const std::string& text, int count);
    // The six display texts of twelve fields, by the country ("usa", "canada"); the Canadian
    // postal code is changed in fields as well.
    static Fields FormatRow(Fields& fields, const std::string& country, bool business);
    // The data-list fields applied as sort keys for a result-list column, in the order applied
    // (the last is the primary key).
    static std::vector<int> SortKeys(int column, bool business);

private:
    wxString OnGetItemText(long item, long column) const override;
    void OnColumnClick(wxListEvent& event);
    void InsertRow(long row, Fields texts);
    // The data-list rows' order for the keys: stable, the last key first.
    std::vector<std::size_t> SortedOrder(const std::vector<int>& keys) const;

    ListingFlags& flags_;
    ReverseListCtrl* data_ = nullptr;
    std::vector<Fields> rows_;
    int sortColumn_ = 0;
};

}  // namespace MFC_Controls
