/*
 * Turns two resource strings into a clickable web search link. The constructor loads both, Fill
 * draws the item, and a click reaches Open, which hands the view whatever Address builds. An empty
 * address means that nothing opens.
 */
#include "ui/tabs/search/OnlineSearchLink.h"

#include "book/Book.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/CCherryTree.h"
#include "ui/listings/LinkTemplate.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/view/KvView.h"

namespace Tabs {

namespace {

const std::string kNone = "NONE";

bool IsWebAddress(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

}  // namespace

OnlineSearchLink::OnlineSearchLink(KvView& view)
    : view_(view),
      text_(UiResources::LoadString(kText)),
      template_(UiResources::LoadString(kTemplate)) {
    if (text_ == kNone || template_ == kNone) TurnOff();
}

// Clearing both texts makes IsOn false, so Fill leaves an empty tree.
void OnlineSearchLink::TurnOff() {
    text_.clear();
    template_.clear();
}

void OnlineSearchLink::Fill(MFC_Controls::CCherryTree& tree) const {
    tree.DeleteAllItems();
    if (!IsOn()) return;
    const MFC_Controls::HTREEITEM item = tree.InsertItem(DoubleAmpersands(text_));
    tree.SetItemFontStyle(item, true, false);
    tree.SetItemTextColor(item, wxColour(0, 0, 255));
}

std::string OnlineSearchLink::Address(const std::string& query, int typeString) const {
    // Tested before IsOn, so an empty query can give the home address even when the link is off.
    if (query.empty()) {
        const std::string home = UiResources::LoadString(kHomeAddress);
        return IsWebAddress(home) ? home : std::string();
    }
    if (!IsOn() || !IsWebAddress(template_)) return {};
    Kv::Book* book = view_.GetCurrentBook();
    std::string city = book ? book->GetIYPInfo1() : std::string();
    // The title stands in for a missing city; a missing state stays empty.
    if (city.empty() && book) city = book->GetTitle();
    const std::string state = book ? book->GetIYPInfo2() : std::string();
    // The values go in as they stand: the template encodes each one once.
    std::vector<std::pair<std::string, std::string>> tokens = {
        {"*STATE*", state}, {"*PROVINCE*", state}, {"*CITY*", city}, {"*TERM*", query}};
    const std::string type = UiResources::LoadString(typeString);
    // With "NONE" no value is passed for this token.
    if (type != kNone) tokens.emplace_back("*TYPE*", type);
    return LinkTemplate::FillTokens(template_, tokens);
}

void OnlineSearchLink::Open(const std::string& query, int typeString) const {
    const std::string address = Address(query, typeString);
    if (!address.empty()) view_.OpenLink(address, true);
}

}  // namespace Tabs
