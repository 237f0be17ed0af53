/*
 * Splits '|' separated records into fields, formats them into display texts and serves both to
 * virtual lists on demand. Adding a record through the result list also inserts its raw fields
 * into the linked data list at the same row, and the two must stay in step because sorting relies
 * on it. A sort works out an order from the raw fields, rearranges the data list by it, and then
 * rebuilds the display rows from that list. The control's item count is set separately from the
 * stored rows, so it can run ahead of them during a fill.
 */
#include "ui/controls/lists/ReverseListCtrl.h"

#include <wx/utils.h>

#include <algorithm>
#include <numeric>

#include "support/core/Ascii.h"
#include "ui/controls/UiResources.h"

namespace MFC_Controls {

namespace {

constexpr int kCountry = 205;
constexpr int kNameTitle = 219;
constexpr int kHouseNumber = 5;
constexpr int kUnit = 8;
// House numbers and units are padded on the left to this width so that they sort by value.
constexpr std::size_t kNumberWidth = 15;
constexpr const char* kDataTitles[ReverseListCtrl::kFieldCount] = {
    "Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven"};

wxString ToText(const std::string& text) { return wxString(text.data(), wxConvISO8859_1, text.size()); }

// Glue goes before every part but the first, even around an empty one: "12", "" and "Main" come
// out with two spaces between the words.
std::string Joined(std::initializer_list<const std::string*> parts, const char* glue = " ") {
    std::string text;
    for (const std::string* part : parts) {
        if (!text.empty() || part != *parts.begin()) text += glue;
        text += *part;
    }
    return text;
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// With fields 5 to 8 holding "12", "N", "Main" and "3", the result is "3 - 12 Main N" for Canada
// and "12 N Main 3" otherwise.
std::string Address(const ReverseListCtrl::Fields& f, bool canada) {
    const std::string& n = f[kHouseNumber];
    const std::string d = TrimmedRight(f[6]);
    const std::string& s = f[7];
    const std::string& u = f[kUnit];
    if (!d.empty()) {
        if (canada) return u.empty() ? Joined({&n, &s, &d}) : u + " - " + Joined({&n, &s, &d});
        return u.empty() ? Joined({&n, &d, &s}) : Joined({&n, &d, &s, &u});
    }
    if (!u.empty()) {
        if (canada) return n.empty() ? u + " - " + s : u + " - " + Joined({&n, &s});
        return n.empty() ? Joined({&s, &u}) : Joined({&n, &s, &u});
    }
    return n.empty() ? s : Joined({&n, &s});
}

// Bytes compare from the left, so "5" would sort after "12"; padded with zeros to 15 characters it
// sorts before. Longer texts are left as they are.
std::string SortKey(const std::string& text, int field) {
    const bool number = field == kHouseNumber || field == kUnit;
    if (!number || text.size() >= kNumberWidth) return text;
    return std::string(kNumberWidth - text.size(), '0') + text;
}

}  // namespace

std::string ReverseListCtrl::Country() {
    std::string country = UiResources::LoadString(kCountry);
    v5r::ToAsciiLower(country);
    return country;
}

ReverseListCtrl::ReverseListCtrl(wxWindow* parent, int id, ListingFlags& flags)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
      flags_(flags) {
    Bind(wxEVT_LIST_COL_CLICK, &ReverseListCtrl::OnColumnClick, this);
    // A header drag or size change leaves no stale pixels behind.
    Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& event) {
        Refresh();
        event.Skip();
    });
}

void ReverseListCtrl::SetUpResultColumns(int width) {
    DeleteAllColumns();
    const bool canada = Country() == "canada";
    // The six widths add up to 6w when w is even: a width of 615 gives w = 100, h = 50 and columns
    // of 150, 150, 100, 50, 50 and 100, 600 in all.
    const int w = std::max(width - 15, 0) / 6;
    const int h = w / 2;
    const int titles[kColumnCount] = {kNameTitle, 220, 221, canada ? 223 : 222, canada ? 225 : 224,
                                      226};
    const int widths[kColumnCount] = {w + h, w + h, w, h, h, w};
    for (int i = 0; i < kColumnCount; ++i)
        AppendColumn(UiResources::LoadText(titles[i]), wxLIST_FORMAT_LEFT, widths[i]);
}

void ReverseListCtrl::SetUpDataColumns() {
    DeleteAllColumns();
    for (const char* title : kDataTitles) AppendColumn(wxString::FromAscii(title));
}

// The result has exactly count fields, so a split into kFieldCount lets FormatRow index up to 11
// without checks. Once the bars run out the rest is no longer consumed and fills the remaining
// fields: "a|b" split into three gives a, b, b.
ReverseListCtrl::Fields ReverseListCtrl::SplitRecord(const std::string& text, int count) {
    Fields fields;
    std::string rest = text;
    for (int i = 0; i < count; ++i) {
        const std::size_t bar = rest.find('|');
        if (bar != std::string::npos) {
            fields.push_back(rest.substr(0, bar));
            rest.erase(0, bar + 1);
        } else if (rest.find('\r') != std::string::npos) {
            fields.push_back(rest.substr(0, rest.size() - 1));
        } else {
            fields.push_back(rest);
        }
    }
    return fields;
}

ReverseListCtrl::Fields ReverseListCtrl::FormatRow(Fields& f, const std::string& country,
                                                   bool business) {
    const bool canada = country == "canada";
    // "K1A0B1" becomes "K1A 0B1". That has seven characters, so formatting the stored fields again
    // during a sort adds no second space.
    if (canada && f[11].size() == 6) f[11].insert(3, " ");
    Fields texts;
    texts.push_back(business ? f[0] : f[0] + ", " + f[1]);
    texts.push_back(Address(f, canada));
    texts.push_back(f[9]);
    texts.push_back(f[10]);
    texts.push_back(f[11]);
    texts.push_back("(" + f[2] + ") " + f[3] + "-" + f[4]);
    return texts;
}

void ReverseListCtrl::AddRecordRow(const std::string& record, long row) {
    AddRecordRow(record, row, Country());
}

void ReverseListCtrl::AddRecordRow(const std::string& record, long row, const std::string& country) {
    Fields fields = SplitRecord(record, kFieldCount);
    // FormatRow comes first because it may change the fields, and the data list then takes them
    // over by move.
    InsertRow(row, FormatRow(fields, country, flags_.businessRows));
    if (data_) data_->InsertRow(row, std::move(fields));
}

void ReverseListCtrl::InsertRow(long row, Fields texts) {
    // A row past the end is appended, so the stored rows have no gaps.
    const auto at = static_cast<std::size_t>(std::clamp(row, 0L, GetRowCount()));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(texts));
    if (GetItemCount() < GetRowCount()) SetItemCount(GetRowCount());
}

void ReverseListCtrl::DeleteAllRows() {
    rows_.clear();
    SetItemCount(0);
    Refresh();
}

void ReverseListCtrl::ReserveRows(long count) {
    rows_.reserve(static_cast<std::size_t>(std::max(count, 0L)));
    SetItemCount(std::max(count, GetRowCount()));
}

const ReverseListCtrl::Fields& ReverseListCtrl::GetRow(long row) const {
    static const Fields kNone;
    // The shared empty row lets the control ask for rows that are reserved but not added yet.
    if (row < 0 || row >= GetRowCount()) return kNone;
    return rows_[static_cast<std::size_t>(row)];
}

std::vector<long> ReverseListCtrl::GetSelectedRows() const {
    std::vector<long> rows;
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(item);
    return rows;
}

wxString ReverseListCtrl::OnGetItemText(long item, long column) const {
    const Fields& row = GetRow(item);
    if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return wxString();
    return ToText(row[static_cast<std::size_t>(column)]);
}

// Marks column 0 as current without moving rows, so a click on that column then does nothing.
bool ReverseListCtrl::ResetSort() {
    sortColumn_ = 0;
    return true;
}

// Keys run from least to most significant: column 1 sorts by field 7, then 5, 8 and 6.
std::vector<int> ReverseListCtrl::SortKeys(int column, bool business) {
    switch (column) {
    case 0: return business ? std::vector<int>{0} : std::vector<int>{1, 0};
    case 1: return {6, 8, 5, 7};
    case 2: return {10, 9};
    case 3: return {9, 10};
    case 4: return {11};
    case 5: return {2, 3};
    default: return {};
    }
}

std::vector<std::size_t> ReverseListCtrl::SortedOrder(const std::vector<int>& keys) const {
    // Stable passes, one per key in the order given, equal one stable sort that compares the
    // last key first; the keys are made once per row so the comparison only compares bytes.
    const std::size_t count = data_->rows_.size();
    std::vector<std::vector<std::string>> sortKeys(count);
    for (std::size_t r = 0; r < count; ++r) {
        const Fields& fields = data_->rows_[r];
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            const auto at = static_cast<std::size_t>(*key);
            // The throw comes before either list or the sort column has changed.
            if (at >= fields.size()) throw std::out_of_range("invalid vector<T> subscript");
            sortKeys[r].push_back(SortKey(fields[at], *key));
        }
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&sortKeys](std::size_t a, std::size_t b) {
        // Each row's keys were pushed last key first, so comparing the vectors weighs the primary
        // key first.
        return sortKeys[a] < sortKeys[b];
    });
    return order;
}

void ReverseListCtrl::SortByColumn(int column) {
    if (!data_ || column == sortColumn_ || !flags_.searchIdle) return;
    const std::vector<int> keys = SortKeys(column, flags_.businessRows);
    if (keys.empty()) return;
    wxBusyCursor wait;
    std::vector<char> selected(data_->rows_.size(), 0);
    for (long row : GetSelectedRows()) {
        // A selected row that has no data row yet has no place in the order, so its selection is
        // dropped.
        if (static_cast<std::size_t>(row) < selected.size()) selected[static_cast<std::size_t>(row)] = 1;
    }
    const std::vector<std::size_t> order = SortedOrder(keys);
    sortColumn_ = column;
    std::vector<Fields> data;
    data.reserve(order.size());
    for (std::size_t from : order) data.push_back(std::move(data_->rows_[from]));
    data_->rows_ = std::move(data);
    const std::string country = Country();
    rows_.clear();
    for (Fields& fields : data_->rows_) {
        // FormatRow may edit its argument, so it gets a copy and the data list's fields stay as
        // they are.
        Fields copy = fields;
        rows_.push_back(FormatRow(copy, country, flags_.businessRows));
    }
    SetItemCount(GetRowCount());
    // Item -1 addresses all items; the old selection goes by position, which no longer fits the
    // new order.
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    // order[row] is the old index of the row now shown here: with order 2, 0, 1 and old row 0
    // selected, new row 1 becomes selected.
    for (std::size_t row = 0; row < order.size(); ++row) {
        if (selected[order[row]]) SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    Refresh();
}

void ReverseListCtrl::OnColumnClick(wxListEvent& event) { SortByColumn(event.GetColumn()); }

}  // namespace MFC_Controls
