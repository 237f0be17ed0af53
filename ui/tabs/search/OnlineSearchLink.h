#pragma once
// The online search link of the heading and business-name panes: one bold blue item in a
// small owner-drawn tree under the results line, made when strings 243 (its text) and 244 (the
// web address template) are set (neither reads "NONE"). A click opens a web search for the
// typed term in the book's city and state: the template's "*STATE*", "*PROVINCE*", "*CITY*",
// "*TERM*" and "*TYPE*" take their values percent-encoded once (blanks as '+'), and only
// an http or https address is opened. With the query box empty it opens string 192's address.

#include <string>

class KvView;

namespace MFC_Controls {
class CCherryTree;
}

namespace Tabs {

class OnlineSearchLink {
public:
    static constexpr int kText = 243;
    static constexpr int kTemplate = 244;
    static constexpr int kHomeAddress = 192;

    // Reads the strings; off when either reads "NONE" or is empty. The view (whose book gives
    // the city and state) outlives the link.
    explicit OnlineSearchLink(KvView& view);
    bool IsOn() const { return !text_.empty() && !template_.empty(); }
    void TurnOff();
    // Inserts the link's item into the tree.
    void Fill(MFC_Controls::CCherryTree& tree) const;
    // The address a click opens for the query ("" when none is opened); typeString is the
    // pane's string for "*TYPE*" (used unless it reads "NONE").
    std::string Address(const std::string& query, int typeString) const;
    // Opens Address through the view, wrapped by the catalogue's redirector.
    void Open(const std::string& query, int typeString) const;

private:
    KvView& view_;
    std::string text_;
    std::string template_;
};

}  // namespace Tabs
