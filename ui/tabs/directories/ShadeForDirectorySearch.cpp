/*
 * Runs a query on a catalogue index, turns the hits into a two-level tree and opens the directory
 * behind a clicked result. A search empties the tree, pictures_ and hits_ together, refills hits_
 * and builds the groups from it. A result carries its hit's position in hits_ as item data, and a
 * click reads that position back to find the book code, so hits_ must stay unchanged while the
 * tree stands. The base class holds this flow; the derived panes supply the group texts, the
 * results, the lower layout and the answer when nothing opens.
 */
#include "ui/tabs/directories/ShadeForDirectorySearch.h"

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include <memory>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/CatalogueIndexLine.h"
#include "indexes/CatalogueMapIndex.h"
#include "support/core/StringUtils.h"
#include "ui/controls/UiResources.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/tabs/directories/DirectoryOpening.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/ResultsLine.h"
#include "ui/tabs/search/SearchGuard.h"
#include "ui/view/KvView.h"

namespace Tabs::Directories {

namespace {

constexpr int kPictures = 343;
constexpr int kPictureSize = 16;
constexpr int kMessageBox = 392;
constexpr int kVedarHint = 255;
constexpr int kCommunityHint = 189;
constexpr int kVedarRole = 10;
constexpr int kCommunityRole = 4;
constexpr int kNotAvailable = 400;
constexpr int kWebSiteAddress = 192;
constexpr int kWebSiteName = 142;
constexpr int kOtherCommunities = 140;
constexpr int kFindLocally = 137;
constexpr int kFindLive = 138;
constexpr int kFindAtSite = 139;
constexpr int kGroupIndent = 30;
constexpr int kLegendSlack = 24;
// The community pane's lower part in pixels: the legend's height and its distance from the
// bottom edge, the "Legend:" label above it and the tree's gap above that label.
constexpr int kLegendHeight = 84;
constexpr int kLegendAboveBottom = 102;
constexpr int kLegendLabelAbove = 24;
constexpr int kTreeAboveLabel = 18;

bool SameCode(const std::string& a, const std::string& b) {
    return v5r::CompareNoCase(a.c_str(), b.c_str()) == 0;
}

// The picture of the strip; black stands for "no ink".
wxBitmap StripPicture(int image) {
    // Image 3 starts at x = 48 and needs a strip at least 64 pixels wide; a missing or shorter
    // strip gives an invalid bitmap, which callers test with IsOk.
    const wxBitmap strip = UiResources::LoadBitmap(kPictures);
    const int x = image * kPictureSize;
    if (!strip.IsOk() || strip.GetWidth() < x + kPictureSize) return wxBitmap();
    return strip.GetSubBitmap(wxRect(x, 0, kPictureSize, kPictureSize));
}

}  // namespace

ShadeForDirectorySearch::ShadeForDirectorySearch(KvView& view, int templateId, int roleId,
                                                 int hintString)
    : SearchPane(view, templateId, kResults), roleId_(roleId), hintString_(hintString) {}

// The tree leaves white pixels out: the strip's black mask becomes white.
wxBitmap ShadeForDirectorySearch::Picture(int image) {
    const wxBitmap picture = StripPicture(image);
    if (!picture.IsOk()) return picture;
    wxImage pixels = picture.ConvertToImage();
    pixels.Replace(0, 0, 0, 255, 255, 255);
    return wxBitmap(pixels);
}

void ShadeForDirectorySearch::InitPane() {
    tree_ = MakeResultTree(kTree);
    // Without a tree the rest of the setup is skipped: the margins stay 0 and the search button
    // isn't bound. The other methods test tree_ for this reason.
    if (!tree_) return;
    // Both margins are measured once, before any layout moves the tree, and LayOut and LayoutLower
    // keep them at every later size.
    margin_ = LeftMarginOf(tree_);
    bottomMargin_ = BottomMarginOf(tree_);
    if (wxWindow* hint = FindWindow(kHint)) hint->SetLabel(UiResources::LoadText(hintString_));
    defaultButtonId = kSearch;
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); }, kSearch);
    constexpr unsigned kOnItem =
        MFC_Controls::CCherryTree::TVHT_ONITEMLABEL | MFC_Controls::CCherryTree::TVHT_ONITEMICON;
    BindActivation(*tree_, kOnItem, [this](HTREEITEM item) { OnTreeClick(item); });
}

void ShadeForDirectorySearch::OnPaneShown() {
    if (wxWindow* query = FindWindow(kQuery)) query->SetFocus();
    ShowDirectoryHelpPage(MainView(), *this);
}

// Looks the index up afresh on each call, so it follows the document's present catalogue.
// NextIndex takes no argument, so the position of the walk is kept by the catalogue, and a second
// walk must not be started inside this one.
Kv::Index* ShadeForDirectorySearch::FindIndex() const {
    Kv::Archive* catalogue = DocumentCatalogue(MainView());
    if (!catalogue) return nullptr;
    for (Kv::CatalogueIndexLine* line = catalogue->FirstIndex(); line;
         line = catalogue->NextIndex()) {
        if (line->GetRoleId() != roleId_) continue;
        // The first line with the role decides: if it is of another type the result is null, and
        // later lines with the same role aren't tried.
        auto* searchable = dynamic_cast<Kv::CatalogueMapIndex*>(line);
        return searchable ? &searchable->GetIndex() : nullptr;
    }
    return nullptr;
}

std::string ShadeForDirectorySearch::GetResultsText() const {
    return ResultsLine(FindWindow(kResults)).GetText();
}

void ShadeForDirectorySearch::OnSearch() {
    ResultsLine& results = Results();
    results.Idle();
    if (!tree_) return;
    tree_->DeleteAllItems();
    // The map is keyed by the items just deleted. An entry left behind could lend its old picture
    // id to a new item that gets the same handle.
    pictures_.clear();
    hits_.clear();
    Kv::Index* index = FindIndex();
    const auto* query = dynamic_cast<wxTextCtrl*>(FindWindow(kQuery));
    // An empty query or a missing index ends here, with the line idle, the tree empty and no hits.
    if (!index || !query || query->IsEmpty()) return;
    // A damaged or unreadable index is told and leaves the pane as it was before the search.
    SearchGuard::Run(results, [&] {
        bool exact = false;
        bool truncated = false;
        // The hits are stored before ShowHits runs, because it and BuildTree read them from hits_
        // rather than from a parameter.
        hits_ = index->Search(query->GetValue().utf8_string(), &exact, &truncated);
        ShowHits(exact, truncated);
    });
}

// No hits give a count of 0 and no tree. One exact hit is told as a single match, while one
// inexact hit gives a count of 1 marked as alternate. Several hits give their count, marked as
// alternate when they aren't exact.
void ShadeForDirectorySearch::ShowHits(bool exact, bool truncated) {
    ResultsLine& results = Results();
    const auto count = static_cast<long>(hits_.size());
    if (hits_.empty()) {
        results.Count(0);
    } else if (hits_.size() == 1 && exact) {
        BuildTree();
        // Has to follow BuildTree, because FinishTree writes a plain count to the same results
        // line.
        results.SingleMatch();
    } else {
        BuildTree();
        results.Count(count);
        if (!exact) results.Alternate();
    }
    if (truncated && hits_.size() > 1) ResultsLine::TellTooMany();
}

ShadeForDirectorySearch::HTREEITEM ShadeForDirectorySearch::AddGroup(const std::string& text) {
    const HTREEITEM group = tree_->InsertItem(text);
    SetPicture(group, kOpenGroup);
    return group;
}

ShadeForDirectorySearch::HTREEITEM ShadeForDirectorySearch::AddResult(HTREEITEM group,
                                                                      const std::string& text,
                                                                      int image,
                                                                      std::intptr_t data) {
    const HTREEITEM item = tree_->InsertItem(text, group);
    tree_->SetItemData(item, data);
    SetPicture(item, image);
    return item;
}

// The first call for an item creates its entry with id 0, which means no picture yet, so the
// picture goes to kLeftFirst. Later calls pass the stored id as the place. The image number is
// kept too, since OnTreeClick reads a group's open state from it.
void ShadeForDirectorySearch::SetPicture(HTREEITEM item, int image) {
    Shown& shown = pictures_[item];
    const int place = shown.pictureId ? shown.pictureId : MFC_Controls::CCherryTree::kLeftFirst;
    shown.pictureId = tree_->AddItemBitmap(item, Picture(image), place);
    shown.image = image;
}

int ShadeForDirectorySearch::GetItemImage(HTREEITEM item) const {
    const auto found = pictures_.find(item);
    return found == pictures_.end() ? -1 : found->second.image;
}

// A new group starts wherever a hit's group text differs from the one before.
void ShadeForDirectorySearch::BuildTree() {
    Kv::Index* index = FindIndex();
    if (!index || !tree_) return;
    std::string previous;
    HTREEITEM group = 0;
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        const HitFields fields(*index, hits_[i]);
        const std::string text = GroupText(fields);
        // Only neighbouring hits are compared: texts X, X, Y give two groups, but X, Y, X give
        // three. The test for a null group covers a first hit with an empty text, which would
        // equal the initial value of previous and leave its result without a group.
        if (!group || text != previous) group = AddGroup(DoubleAmpersands(text));
        previous = text;
        AddHitResult(group, fields, i);
    }
    // Runs before FinishTree so that a group added here is expanded along with the others, or
    // deleted if it has no result.
    EndTree();
    FinishTree();
}

void ShadeForDirectorySearch::FinishTree() {
    // Empty groups arise when AddHitResult lists none of a group's hits. They are collected first
    // and deleted after the walk, because the walk needs each group's handle to reach its next
    // sibling.
    std::vector<HTREEITEM> empty;
    for (HTREEITEM group = tree_->GetRootItem(); group; group = tree_->GetNextSiblingItem(group)) {
        if (!tree_->ItemHasChildren(group)) {
            empty.push_back(group);
            continue;
        }
        tree_->Expand(group, MFC_Controls::CCherryTree::Expand::kExpand);
    }
    for (HTREEITEM group : empty) {
        tree_->DeleteItem(group);
        pictures_.erase(group);
    }
    if (const HTREEITEM first = tree_->GetRootItem()) tree_->SelectItem(first);
    Results().Count(static_cast<long>(hits_.size()));
}

void ShadeForDirectorySearch::OnTreeClick(HTREEITEM item) {
    if (!tree_ || !tree_->ItemExists(item)) return;
    wxBusyCursor wait;
    // Only groups have no parent. The picture tells whether the group is open, and it is changed
    // together with the expansion, so the two must be kept in step.
    if (tree_->GetParentItem(item) == 0) {
        const bool open = GetItemImage(item) == kOpenGroup;
        tree_->Expand(item, open ? MFC_Controls::CCherryTree::Expand::kCollapse
                                 : MFC_Controls::CCherryTree::Expand::kExpand);
        SetPicture(item, open ? kClosedGroup : kOpenGroup);
        return;
    }
    const std::intptr_t data = tree_->GetItemData(item);
    Kv::Index* index = FindIndex();
    // The web site's result has data -1 and goes straight to OnNotOpened. The range test keeps any
    // other value that isn't a position in hits_ from being used as one.
    if (data == kWebSiteItem || !index || data < 0 ||
        static_cast<std::size_t>(data) >= hits_.size()) {
        OnNotOpened();
        return;
    }
    // Field 3, counted from 0, is D, the book code.
    const std::string code = HitFields(*index, hits_[static_cast<std::size_t>(data)])[3];
    if (!OpenByCode(code)) OnNotOpened();
}

// Tries the document's catalogue first and keeps the section name the view shows now. Codes are
// compared without regard to case, and an empty code opens nothing.
bool ShadeForDirectorySearch::OpenByCode(const std::string& code) {
    Kv::Archive* catalogue = DocumentCatalogue(MainView());
    if (!catalogue || code.empty()) return false;
    const std::string section = CurrentSectionName(MainView());
    for (std::size_t i = 0; i < catalogue->GetBookCount(); ++i) {
        if (!SameCode(catalogue->GetBook(i)->GetCode(), code)) continue;
        if (OpenDirectory(MainView(), nullptr, i, section, false)) return true;
        // Only the first book with the code is tried here. If it doesn't open, the search goes on
        // in the parent catalogue, where the first match gives the final answer and the
        // catalogue's own version requirement is checked too.
        break;
    }
    const std::shared_ptr<Kv::Archive> parent = catalogue->GetParentArchive();
    if (!parent) return false;
    for (std::size_t i = 0; i < parent->GetBookCount(); ++i) {
        if (SameCode(parent->GetBook(i)->GetCode(), code))
            return OpenDirectory(MainView(), parent, i, section, true);
    }
    return false;
}

// Sets the controls both panes share and leaves the rest to LayoutLower. With a margin of 10, a
// pane 300 wide gives these controls a width of 280.
void ShadeForDirectorySearch::LayOut(int cx, int cy) {
    for (int id : {kQuery, kResults, kHint}) PlaceAcross(FindWindow(id), margin_, cx - 2 * margin_);
    FitLine(FindWindow(kHint));
    Centre(FindWindow(kSearch), cx);
    LayoutLower(cx, cy);
}

ShadeForVEDARSearch::ShadeForVEDARSearch(KvView& view)
    : ShadeForDirectorySearch(view, kTemplate, kVedarRole, kVedarHint) {}

void ShadeForVEDARSearch::InitPane() {
    ShadeForDirectorySearch::InitPane();
    // The filter limits typing in the query box to digits.
    if (wxWindow* query = FindWindow(kQuery)) query->SetValidator(wxTextValidator(wxFILTER_DIGITS));
}

std::string ShadeForVEDARSearch::GroupText(const HitFields& fields) const { return fields[0]; }

void ShadeForVEDARSearch::AddHitResult(HTREEITEM group, const HitFields& fields, std::size_t hit) {
    // The result reads C, then B: fields "b" and "c" for B and C show as "c, b" under the group
    // named by A.
    AddResult(group, DoubleAmpersands(fields[2] + ", " + fields[1]), kCodeResult,
              static_cast<std::intptr_t>(hit));
}

void ShadeForVEDARSearch::OnNotOpened() {
    KvAskTellDlg(kMessageBox, this).Tell(UiResources::LoadString(kNotAvailable));
}

void ShadeForVEDARSearch::LayoutLower(int width, int height) {
    // The top stays where it is and only the height follows the pane: a height of 400, a bottom
    // margin of 10 and a top of 100 give 290.
    if (tree_)
        tree_->SetSize(Margin(), tree_->GetPosition().y, width - 2 * Margin(),
                       height - BottomMargin() - tree_->GetPosition().y);
}

ShadeForCommunitySearch::ShadeForCommunitySearch(KvView& view)
    : ShadeForDirectorySearch(view, kTemplate, kCommunityRole, kCommunityHint) {}

void ShadeForCommunitySearch::InitPane() {
    ShadeForDirectorySearch::InitPane();
    const std::string address = UiResources::LoadString(kWebSiteAddress);
    // The address has to be settled before FillLegend, which adds the web site's line only when
    // webSite_ isn't empty.
    if (address.find("http://") != std::string::npos) webSite_ = address;
    FillLegend();
}

void ShadeForCommunitySearch::FillLegend() {
    auto* legend = dynamic_cast<wxListCtrl*>(FindWindow(kLegend));
    if (!legend || !tree_) return;
    auto* images = new wxImageList(kPictureSize, kPictureSize, true);
    for (int image = 0; image <= kCodeResult; ++image) {
        const wxBitmap picture = StripPicture(image);
        // An image's place in the list must equal its picture number, so a picture that can't be
        // loaded is replaced by a blank one instead of being left out. Black is masked here, so
        // the strip's pixels are used without the change to white that the tree needs.
        images->Add(picture.IsOk() ? picture : wxBitmap(kPictureSize, kPictureSize), *wxBLACK);
    }
    // The list control takes ownership of the images and deletes them.
    legend->AssignImageList(images, wxIMAGE_LIST_SMALL);
    legend->AppendColumn(wxS("Legend"), wxLIST_FORMAT_LEFT, tree_->GetSize().x - kLegendSlack);
    auto add = [legend](int text, int image) {
        legend->InsertItem(legend->GetItemCount(), UiResources::LoadText(text), image);
    };
    Kv::Archive* catalogue = DocumentCatalogue(MainView());
    add(kFindLocally, kFoundLocally);
    if (catalogue && catalogue->GetParentArchive()) add(kFindLive, kFoundLive);
    if (!webSite_.empty()) add(kFindAtSite, kWebSite);
    // The legend only explains the pictures: nothing in it can be chosen.
    legend->Bind(wxEVT_LIST_ITEM_SELECTED, [legend](wxListEvent& event) {
        legend->SetItemState(event.GetIndex(), 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    });
}

// The order of the tests is the order of preference. Own books count only when the catalogue isn't
// official. After that a code and a parent catalogue are enough for kFoundLive; the parent's books
// aren't searched until the click. The web site comes last, and without it the hit gets -1 and no
// result.
int ShadeForCommunitySearch::ResultImage(const std::string& code) const {
    Kv::Archive* catalogue = DocumentCatalogue(MainView());
    if (!catalogue) return -1;
    if (!catalogue->IsOfficial()) {
        for (std::size_t i = 0; i < catalogue->GetBookCount(); ++i) {
            if (SameCode(catalogue->GetBook(i)->GetCode(), code)) return kFoundLocally;
        }
    }
    if (!code.empty() && catalogue->GetParentArchive()) return kFoundLive;
    return webSite_.empty() ? -1 : kWebSite;
}

std::string ShadeForCommunitySearch::GroupText(const HitFields& fields) const {
    // E names the community when it is filled, otherwise A does: with A "X", B "Y" and E empty the
    // group is "X, Y", and with E "Z" it is "Z, Y".
    return (fields[4].empty() ? fields[0] : fields[4]) + ", " + fields[1];
}

void ShadeForCommunitySearch::AddHitResult(HTREEITEM group, const HitFields& fields,
                                           std::size_t hit) {
    tree_->SetIndent(kGroupIndent);
    const int image = ResultImage(fields[3]);
    if (image >= 0)
        AddResult(group, DoubleAmpersands(fields[2]), image, static_cast<std::intptr_t>(hit));
}

void ShadeForCommunitySearch::EndTree() {
    if (webSite_.empty()) return;
    const HTREEITEM other = AddGroup(DoubleAmpersands(UiResources::LoadString(kOtherCommunities)));
    tree_->SetItemFontStyle(other, true, false);
    // The result's data is kWebSiteItem, so a click on it reaches OnNotOpened, which opens the
    // address.
    AddResult(other, DoubleAmpersands(UiResources::LoadString(kWebSiteName)), kWebSite,
              kWebSiteItem);
}

void ShadeForCommunitySearch::OnNotOpened() {
    // Without an address the click has no effect and no message is shown.
    if (!webSite_.empty()) MainView().OpenLink(webSite_, true);
}

void ShadeForCommunitySearch::LayoutLower(int width, int height) {
    auto* legend = FindWindow(kLegend);
    auto* label = FindWindow(kLegendLabel);
    if (!tree_ || !legend || !label) return;
    // Worked upwards from the bottom edge: a height of 400 puts the legend at 298 to 382 and the
    // label at 274, and the tree ends at 256.
    const int legendTop = height - kLegendAboveBottom;
    legend->SetSize(Margin(), legendTop, width - 2 * Margin(), kLegendHeight);
    label->SetSize(Margin(), legendTop - kLegendLabelAbove, width - 2 * Margin(),
                   label->GetSize().y);
    const int treeTop = tree_->GetPosition().y;
    // Reads the label's new position, so the label must be placed first. In a low pane the
    // difference can turn negative, and the height is then held at 0.
    tree_->SetSize(Margin(), treeTop, width - 2 * Margin(),
                   std::max(0, label->GetPosition().y - kTreeAboveLabel - treeTop));
}

}  // namespace Tabs::Directories
