#include "ui/tabs/reverse/ShadeForReverseSearch.h"

#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "indexes/DBTable.h"
#include "indexes/Database.h"
#include "indexes/IndexKVMapIndex.h"
#include "support/core/MachineInfo.h"
#include "support/core/V5R_Exception.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/dialogs/KvSkinDlg.h"
#include "ui/tabs/search/SearchGuard.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewFailureTexts.h"

namespace Tabs::ReverseSearch {

namespace {

using Criterion = Kv::IndexPowerSearch::Criterion;
using MFC_Controls::ReverseListCtrl;

constexpr int kMessageBox = 392;
constexpr int kBroadWarning = 182;
constexpr int kNoMatch = 102;
constexpr int kFirstNameText = 227;
constexpr int kBusinessNameText = 230;
constexpr int kProvinceText = 238;
constexpr int kPostalCodeText = 239;
constexpr int kPowerSearchId = 7;
constexpr int kDirectionGap = 10;
// Pixels kept free between two controls of a row drawn together.
constexpr int kColumnGap = 2;
// The gap between Search and Clear in dialog units, as the template has it.
constexpr int kButtonGap = 10;
// A step of the fill gives the event loop back after this long, or at the end of a block.
constexpr auto kStepTime = std::chrono::milliseconds(40);
constexpr const char* kDirections[] = {"N", "S", "E", "W", "NE", "NW", "SE", "SW"};

std::string FromText(const wxString& text) {
    const wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
    return std::string(bytes.data(), bytes.length());
}

// The toolkit's own upper-case entry leaves the caret before each typed letter under GTK, so
// typed words come out reversed; the box's text is upper-cased after each change instead.
void KeepUpperCase(wxWindow& box) {
    box.Bind(wxEVT_TEXT, [&box](wxCommandEvent& event) {
        event.Skip();
        auto* entry = dynamic_cast<wxTextEntry*>(&box);
        if (!entry) return;
        const wxString text = entry->GetValue();
        const wxString upper = text.Upper();
        if (upper == text) return;
        const long caret = entry->GetInsertionPoint();
        entry->ChangeValue(upper);
        entry->SetInsertionPoint(caret);
    });
}

// The first table of the book's database at position; null when the book has none, and with
// failure the text telling why when the database's schema cannot be read.
Kv::DBTable* TableOf(Kv::Book& book, std::size_t position, std::string& failure) {
    const std::shared_ptr<Kv::BookImages> images = book.GetImages();
    if (!images || images->databases.size() <= position) return nullptr;
    auto* database = dynamic_cast<Kv::Database*>(images->databases[position].database.get());
    if (!database) return nullptr;
    try {
        return database->GetTable(0);
    } catch (const std::exception&) {
        failure = FailureText(std::current_exception(), &book);
        return nullptr;
    }
}

wxString CountText(std::size_t done, std::size_t total) {
    return wxString::Format(wxS("%zu of %zu"), done, total);
}

}  // namespace

struct ShadeForReverseSearch::Fill {
    Kv::IndexPowerSearch* index = nullptr;
    std::vector<Kv::IndexHit> hits;
    std::size_t next = 0;
    bool business = false;
    // The country setting the rows are formatted for, read once per fill.
    std::string country;
    // Answers whether Escape was pressed; the application feeds it from its key events.
    v5r::MachineInfo_for_Windows keys;
};

ShadeForReverseSearch::ShadeForReverseSearch(KvView& view)
    : SkinShadePage(kTemplate), view_(view) {}

ShadeForReverseSearch::~ShadeForReverseSearch() {
    if (!fill_) return;
    fill_->index->CloseTable();
    view_.GetListings().GetFlags().searchIdle = true;
}

void ShadeForReverseSearch::OnInitPane() {
    country_ = ReverseListCtrl::Country();
    if (country_ == "canada") {
        FindWindow(kStateLabel)->SetLabel(UiResources::LoadText(kProvinceText));
        FindWindow(kZipLabel)->SetLabel(UiResources::LoadText(kPostalCodeText));
    }
    if (auto* direction = dynamic_cast<wxComboBox*>(FindWindow(kDirection))) {
        for (const char* text : kDirections) direction->Append(wxString::FromAscii(text));
    }
    Kv::Book* book = view_.GetCurrentBook();
    if (book) {
        residence_ = TableOf(*book, 0, residenceFailure_);
        business_ = TableOf(*book, 1, businessFailure_);
    }
    maximumHeight = GetSize().GetHeight();
    BindControls();
    dynamic_cast<wxRadioButton*>(FindWindow(kResidence))->SetValue(true);
    view_.GetListings().GetResultList()->SetSingleStyle(wxLC_HRULES | wxLC_VRULES, false);
    OnResidence();
    defaultButtonId = kSearch;
    enterClicksDefault = true;
}

// A phone box takes at most length digits; a full box hands the focus on to the next one, so
// that a whole number typed in one go fills all three.
void ShadeForReverseSearch::LimitPhoneBox(int id, unsigned length, int next) {
    auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    if (!box) return;
    box->SetMaxLength(length);
    if (next == 0) return;
    box->Bind(wxEVT_TEXT, [this, box, length, next](wxCommandEvent& event) {
        event.Skip();
        wxWindow* following = FindWindow(next);
        if (following && box->HasFocus() && box->GetValue().length() == length)
            following->SetFocus();
    });
}

void ShadeForReverseSearch::BindControls() {
    for (int id : {kFirstName, kLastName, kStreetName}) KeepUpperCase(*FindWindow(id));
    const wxTextValidator digits(wxFILTER_DIGITS);
    for (int id : {kHouseNumber, kAreaCode, kExchange, kLine}) {
        FindWindow(id)->SetValidator(digits);
    }
    LimitPhoneBox(kAreaCode, 3, kExchange);
    LimitPhoneBox(kExchange, 3, kLine);
    LimitPhoneBox(kLine, 4, 0);
    rightMargin_ = FindWindow(kFirstName)->GetPosition().x;
    templateRoom_ = std::max(GetClientSize().GetWidth() - 2 * rightMargin_, 1);
    for (wxWindow* control : GetChildren())
        templateRects_.emplace_back(control->GetId(), control->GetRect());
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); }, kSearch);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); }, kClear);
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnResidence(); }, kResidence);
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnBusiness(); }, kBusiness);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        LayOut();
        event.Skip();
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        if (event.IsShown()) {
            FindWindow(kLastName)->SetFocus();
            // The entries know the room their digits need once they are realised on screen.
            CallAfter([this] { LayOut(); });
        }
        event.Skip();
    });
}

bool ShadeForReverseSearch::IsEnterField(const wxWindow& focus) const {
    return focus.GetParent() == this && dynamic_cast<const wxTextEntry*>(&focus) != nullptr;
}

bool ShadeForReverseSearch::Business() const {
    const auto* business = dynamic_cast<const wxRadioButton*>(FindWindow(kBusiness));
    return business && business->GetValue();
}

Kv::DBTable* ShadeForReverseSearch::ChosenTable() const {
    return Business() ? business_ : residence_;
}

wxString ShadeForReverseSearch::Text(int id) const {
    const auto* entry = dynamic_cast<const wxTextEntry*>(FindWindow(id));
    return entry ? entry->GetValue() : wxString();
}

void ShadeForReverseSearch::OnResidence() { SwitchKind(false); }

void ShadeForReverseSearch::OnBusiness() { SwitchKind(true); }

void ShadeForReverseSearch::SwitchKind(bool business) {
    wxWindow* firstLabel = FindWindow(kFirstNameLabel);
    const int text = business ? kBusinessNameText : kFirstNameText;
    firstLabel->SetLabel(UiResources::LoadText(text) + wxS(":"));
    FindWindow(kLastNameLabel)->Show(!business);
    FindWindow(kFirstName)->Show(!business);
    FindWindow(kFirstName)->Enable(!business);
    LayOut();
    OnClear();
    Kv::DBTable* table = business ? business_ : residence_;
    if (table) {
        FillFieldBox(table, 9, kCity);
        FillFieldBox(table, 10, kState);
        FillFieldBox(table, 11, kZip);
    }
    FindWindow(kCity)->MoveAfterInTabOrder(FindWindow(kStreetName));
    if (country_ == "canada") {
        FindWindow(kDirection)->MoveAfterInTabOrder(FindWindow(kStreetName));
        FindWindow(kCity)->MoveAfterInTabOrder(FindWindow(kDirection));
    }
    FindWindow(kState)->MoveAfterInTabOrder(FindWindow(kCity));
    FindWindow(kZip)->MoveAfterInTabOrder(FindWindow(kState));
}

void ShadeForReverseSearch::FillFieldBox(Kv::DBTable* table, int number, int id) {
    const std::int32_t position = table->FindFieldPosition(number);
    Kv::IndexKVMapIndex* list =
        position < 0 ? nullptr
                     : table->GetFields()[static_cast<std::size_t>(position)].second.get();
    wxWindow* made = RecreateCombo(id, list != nullptr);
    auto* box = dynamic_cast<wxComboBox*>(made);
    if (!box || !list) return;
    wxArrayString texts;
    // A damaged list is told and the box is left for typing.
    const bool read = SearchGuard::Look([&] {
        for (Kv::IndexHit hit = list->FirstEntry(); !list->IsAtEnd(); hit = list->NextEntry()) {
            const std::string text = list->GetHitText(hit);
            if (text.size() > 1) texts.Add(wxString(text.data(), wxConvISO8859_1, text.size()));
        }
    });
    if (read) box->Append(texts);
}

// A field with a list index gets a sorted drop-down of its values; any other field a plain
// type-in box.
wxWindow* ShadeForReverseSearch::RecreateCombo(int id, bool asList) {
    wxWindow* old = FindWindow(id);
    if (!old) return nullptr;
    const wxRect rect = old->GetRect();
    const wxFont font = old->GetFont();
    old->Destroy();
    wxWindow* box = nullptr;
    if (asList) {
        box = new wxComboBox(this, id, wxString(), rect.GetPosition(), rect.GetSize(), 0, nullptr,
                             wxCB_DROPDOWN | wxCB_SORT);
    } else {
        box = new wxTextCtrl(this, id, wxString(), rect.GetPosition(), rect.GetSize());
    }
    box->SetFont(font);
    KeepUpperCase(*box);
    return box;
}

void ShadeForReverseSearch::OnClear() {
    for (int id : {kFirstName, kLastName, kHouseNumber, kStreetName, kAreaCode, kExchange, kLine}) {
        if (auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(id))) box->Clear();
    }
    for (int id : {kDirection, kCity, kState, kZip}) {
        if (auto* list = dynamic_cast<wxComboBox*>(FindWindow(id))) list->SetSelection(wxNOT_FOUND);
        if (auto* box = dynamic_cast<wxTextEntry*>(FindWindow(id))) box->SetValue(wxString());
    }
}

void ShadeForReverseSearch::LayOut() {
    wxWindow* name = FindWindow(kLastName);
    wxWindow* street = FindWindow(kStreetName);
    if (!name || !street) return;
    const int right = GetClientSize().GetWidth() - rightMargin_;
    ScaleColumns(right);
    const int left = FindWindow(Business() ? kFirstNameLabel : kLastNameLabel)->GetPosition().x;
    name->SetSize(left, name->GetPosition().y, std::max(right - left, 10), name->GetSize().y);
    if (country_ != "canada") {
        const int streetLeft = street->GetPosition().x;
        street->SetSize(streetLeft, street->GetPosition().y, std::max(right - streetLeft, 10),
                        street->GetSize().y);
    } else {
        PlaceStreetColumn(right);
    }
    PlacePhoneRow();
    FitToMargin(right);
    PlaceButtons(right);
}

// A pane narrower than the template draws the template's columns together: each control keeps
// its row and its place in proportion, and its width (for a label or a radio button the width
// its text needs) as far as the next control of its row or the right margin allows.
void ShadeForReverseSearch::ScaleColumns(int right) {
    const double factor = std::min(1.0, static_cast<double>(right - rightMargin_) / templateRoom_);
    std::vector<int> lefts;
    for (const auto& [id, rect] : templateRects_) {
        lefts.push_back(rightMargin_ +
                        static_cast<int>(std::lround((rect.x - rightMargin_) * factor)));
    }
    for (std::size_t i = 0; i < templateRects_.size(); ++i) {
        const auto& [id, rect] = templateRects_[i];
        wxWindow* control = FindWindow(id);
        if (!control) continue;
        int limit = right;
        for (std::size_t j = 0; j < templateRects_.size(); ++j) {
            const wxRect& other = templateRects_[j].second;
            const bool sameRow = other.y < rect.GetBottom() && rect.y < other.GetBottom();
            if (sameRow && lefts[j] > lefts[i]) limit = std::min(limit, lefts[j] - kColumnGap);
        }
        const bool text =
            dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxRadioButton*>(control);
        const int wanted = text ? control->GetBestSize().GetWidth() : rect.width;
        const int width = std::max(std::min(wanted, limit - lefts[i]), 10);
        control->SetSize(lefts[i], control->GetPosition().y, width, control->GetSize().y);
    }
}

// The phone boxes each as wide as the toolkit's entry needs for all its digits (the template's
// boxes and a narrow pane leave less room than its inner padding takes), from the area code's
// place on; each control after a box in its row moves right as far as the box grew.
void ShadeForReverseSearch::PlacePhoneRow() {
    wxWindow* first = FindWindow(kAreaCode);
    if (!first) return;
    const wxRect row = first->GetRect();
    std::vector<wxWindow*> controls;
    for (wxWindow* control : GetChildren()) {
        const wxRect rect = control->GetRect();
        if (rect.y <= row.GetBottom() && row.y <= rect.GetBottom() && rect.x >= row.x)
            controls.push_back(control);
    }
    std::sort(controls.begin(), controls.end(),
              [](wxWindow* a, wxWindow* b) { return a->GetPosition().x < b->GetPosition().x; });
    int shift = 0;
    for (wxWindow* control : controls) {
        wxRect rect = control->GetRect();
        rect.x += shift;
        if (auto* box = dynamic_cast<wxTextCtrl*>(control)) {
            const wxString widest(wxS('0'), control->GetId() == kLine ? 4u : 3u);
            const int wanted = box->GetSizeFromTextSize(box->GetTextExtent(widest)).GetWidth();
            if (wanted > rect.width) {
                shift += wanted - rect.width;
                rect.width = wanted;
            }
        }
        control->SetSize(rect);
    }
}

// Whatever still runs past the right margin ends at it.
void ShadeForReverseSearch::FitToMargin(int right) {
    for (wxWindow* control : GetChildren()) {
        const int id = control->GetId();
        if (id == kSearch || id == kClear) continue;
        const wxRect rect = control->GetRect();
        if (rect.GetRight() < right) continue;
        control->SetSize(rect.x, rect.y, std::max(right - rect.x, 10), rect.height);
    }
}

// Search and Clear share the row between the margins, centred, each at most as wide as the
// template makes it.
void ShadeForReverseSearch::PlaceButtons(int right) {
    wxWindow* search = FindWindow(kSearch);
    wxWindow* clear = FindWindow(kClear);
    if (!search || !clear) return;
    const int gap = ConvertDialogToPixels(wxSize(kButtonGap, 0)).x;
    const int room = right - rightMargin_;
    const int width = std::max(std::min(search->GetSize().x, (room - gap) / 2), 10);
    const int left = rightMargin_ + std::max((room - 2 * width - gap) / 2, 0);
    const int top = search->GetPosition().y;
    search->SetSize(left, top, width, search->GetSize().y);
    clear->SetSize(left + width + gap, top, width, clear->GetSize().y);
}

void ShadeForReverseSearch::PlaceStreetColumn(int right) {
    wxWindow* street = FindWindow(kStreetName);
    // The street name in the left column with the direction beside it; the street box gives
    // up width where the direction box would otherwise run past the right margin.
    const int column = rightMargin_;
    wxWindow* direction = FindWindow(kDirection);
    const int gap = ConvertDialogToPixels(wxSize(kDirectionGap, 0)).x;
    const int width = std::min(street->GetSize().x, right - gap - direction->GetSize().x - column);
    street->SetSize(column, street->GetPosition().y, std::max(width, 10), street->GetSize().y);
    direction->Move(street->GetRect().GetRight() + 1 + gap, street->GetPosition().y);
    wxWindow* streetLabel = FindWindow(kStreetNameLabel);
    streetLabel->Move(column, streetLabel->GetPosition().y);
    wxWindow* directionLabel = FindWindow(kDirectionLabel);
    directionLabel->Move(direction->GetPosition().x, streetLabel->GetPosition().y);
}

std::vector<Criterion> ShadeForReverseSearch::BuildCriteria() {
    std::vector<Criterion> criteria;
    const auto add = [&criteria](std::int32_t field, std::string value) {
        if (!value.empty()) criteria.push_back({field, std::move(value)});
    };
    add(0, FromText(Text(kLastName)));
    if (FindWindow(kFirstName)->IsEnabled()) add(1, FromText(Text(kFirstName)));
    add(5, FromText(Text(kHouseNumber)));
    std::string street = FromText(Text(kStreetName));
    if (!street.empty()) abbreviations_.NormaliseStreet(street);
    add(7, street);
    std::string direction = FromText(Text(kDirection));
    if (direction.size() == 1) direction += ' ';
    add(6, direction);
    add(2, FromText(Text(kAreaCode)));
    add(3, FromText(Text(kExchange)));
    add(4, FromText(Text(kLine)));
    add(9, FromText(Text(kCity)));
    add(10, FromText(Text(kState)));
    add(11, FromText(Text(kZip)));
    return criteria;
}

void ShadeForReverseSearch::OnSearch() {
    if (fill_ || !view_.GetListings().GetFlags().searchIdle) return;
    Kv::DBTable* table = ChosenTable();
    auto* index =
        table ? dynamic_cast<Kv::IndexPowerSearch*>(table->FindIndex(kPowerSearchId)) : nullptr;
    view_.GetListings().GetResultList()->DeleteAllRows();
    view_.GetListings().GetDataList()->DeleteAllRows();
    view_.GetListings().SetResultCountText(wxS("0"));
    view_.GetListings().EnableSelectionCommands(false);
    // Without the chosen table or its index nothing can be searched: as with empty criteria;
    // a table whose schema could not be read is told.
    if (!index || BuildCriteria().empty()) {
        view_.GetListings().SetResultCountText(wxS(" "));
        const std::string& failure = Business() ? businessFailure_ : residenceFailure_;
        if (!index && !failure.empty() && !BuildCriteria().empty()) Tell(failure);
        return;
    }
    RunSearch(*index);
}

void ShadeForReverseSearch::Tell(const std::string& text) {
    KvAskTellDlg(kMessageBox, this).Tell(text);
}

void ShadeForReverseSearch::RunSearch(Kv::IndexPowerSearch& index) {
    std::vector<Kv::IndexHit> hits;
    try {
        if (!FindHits(index, hits)) return;
    } catch (const v5r::V5R_INTERRUPT_EXCEPTION&) {
        return EndSearch(index);
    } catch (const std::exception&) {
        // A damaged index or record file is told naming the file; the pane stays usable.
        EndSearch(index);
        return Tell(FailureText(std::current_exception(), view_.GetCurrentBook()));
    }
    if (!hits.empty()) return StartFill(index, std::move(hits));
    view_.GetListings().SetResultCountText(CountText(0, 0));
    view_.GetListings().SetSearchProgress(0);
    Tell(UiResources::LoadString(kNoMatch));
    EndSearch(index);
}

// Opens the table and finds the records the criteria match; false when the user called off a
// broad search.
bool ShadeForReverseSearch::FindHits(Kv::IndexPowerSearch& index, std::vector<Kv::IndexHit>& hits) {
    const std::vector<Criterion> criteria = BuildCriteria();
    index.OpenTable();
    if (index.IsBroadSearch(criteria, kBroadThreshold)) {
        KvAskTellDlg ask(kMessageBox, this);
        if (ask.AskContinue(UiResources::LoadString(kBroadWarning)) != KvSkinDlg::IDYES) {
            index.CloseTable();
            return false;
        }
    }
    view_.GetListings().GetFlags().searchIdle = false;
    FindWindow(kSearch)->Disable();
    view_.GetListings().GetResultList()->Refresh();
    view_.GetListings().GetResultList()->Update();
    wxBusyCursor wait;
    hits = index.FindByCriteria(criteria, nullptr, nullptr);
    return true;
}

void ShadeForReverseSearch::StartFill(Kv::IndexPowerSearch& index, std::vector<Kv::IndexHit> hits) {
    fill_ = std::make_unique<Fill>();
    fill_->index = &index;
    fill_->business = Business();
    fill_->country = ReverseListCtrl::Country();
    fill_->hits = std::move(hits);
    view_.GetListings().GetFlags().businessRows = fill_->business;
    view_.GetListings().GetResultList()->ReserveRows(static_cast<long>(fill_->hits.size()));
    CallAfter(&ShadeForReverseSearch::FillStep);
}

bool ShadeForReverseSearch::FillStopped() {
    return fill_->keys.IsEscapePressed() || view_.GetListings().GetFlags().searchIdle;
}

void ShadeForReverseSearch::FillStep() {
    if (!fill_) return;
    Fill& fill = *fill_;
    ReverseListCtrl& list = *view_.GetListings().GetResultList();
    const std::size_t total = fill.hits.size();
    if (FillStopped()) {
        // The rows added so far stay; the list no longer counts the rows that did not come.
        list.SetItemCount(list.GetRowCount());
        view_.GetListings().SetResultCountText(CountText(fill.next, total));
        return EndSearch(*fill.index);
    }
    const std::size_t first = fill.next;
    try {
        AddRows(fill, list);
    } catch (const std::exception&) {
        // A record file cut or emptied since its indexes were made: the rows added so far stay
        // and the file is told.
        list.SetItemCount(list.GetRowCount());
        view_.GetListings().SetResultCountText(CountText(fill.next, total));
        EndSearch(*fill.index);
        return Tell(FailureText(std::current_exception(), view_.GetCurrentBook()));
    }
    view_.GetListings().SetSearchProgress(static_cast<int>(fill.next * 100 / total));
    const bool blockDone = fill.next % kBlock == 0 || fill.next == total;
    view_.GetListings().SetResultCountText(blockDone ? wxString::Format(wxS("%zu"), total)
                                                     : CountText(fill.next, total));
    RefreshFilledRows(list, first, fill.next);
    if (fill.next == total) return EndSearch(*fill.index);
    CallAfter(&ShadeForReverseSearch::FillStep);
}

// Adds the rows of one step: up to the end of a block of records, the first screenful, or the
// step's time.
void ShadeForReverseSearch::AddRows(Fill& fill, ReverseListCtrl& list) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t total = fill.hits.size();
    do {
        if (fill.next % kBlock == 0) {
            const std::size_t end = std::min(fill.next + kBlock, total);
            fill.index->PrefetchRecords(fill.hits, static_cast<std::int32_t>(fill.next),
                                        static_cast<std::int32_t>(end));
        }
        list.AddRecordRow(fill.index->GetRecordText(fill.hits[fill.next]),
                          static_cast<long>(fill.next), fill.country);
        ++fill.next;
    } while (fill.next < total && fill.next % kBlock != 0 && fill.next != kFirstPaint &&
             std::chrono::steady_clock::now() - start < kStepTime);
}

void ShadeForReverseSearch::RefreshFilledRows(ReverseListCtrl& list, std::size_t from,
                                              std::size_t to) {
    // Rows outside the visible ones are painted when scrolled to; repainting the whole list for
    // them would cost more than adding them.
    const long top = list.GetTopItem();
    const long bottom = top + list.GetCountPerPage() + 1;
    if (static_cast<long>(from) > bottom || static_cast<long>(to) <= top) return;
    list.Refresh();
    // The first rows are painted before the next step adds more.
    if (from == 0) list.Update();
}

void ShadeForReverseSearch::EndSearch(Kv::IndexPowerSearch& index) {
    MFC_Controls::ListingFlags& flags = view_.GetListings().GetFlags();
    if (fill_) flags.businessRows = fill_->business;
    if (!flags.searchIdle) {
        view_.GetListings().SetSearchProgress(0);
        view_.GetListings().FocusResults();
    }
    flags.searchIdle = true;
    FindWindow(kSearch)->Enable();
    index.CloseTable();
    fill_.reset();
}

}  // namespace Tabs::ReverseSearch
