/*
 * Builds a tree of section groups from '<' and '>' markers in section titles. ParseGroupMarkers
 * opens and closes groups and hands back the trailing closers, which PlaceSection applies after
 * adding the section. An open group is owned by the stack and joins its parent only when closed;
 * the destructor closes those left over.
 */
#include "book/GroupStack.h"

namespace Kv {

GroupStack::GroupStack(SectionGroup& bottom) : bottom_(bottom) {}

GroupStack::~GroupStack() {
    while (!open_.empty()) Close();
}

SectionGroup& GroupStack::Top() { return open_.empty() ? bottom_ : *open_.back(); }

void GroupStack::Close() {
    if (open_.empty()) return;
    std::unique_ptr<SectionGroup> group = std::move(open_.back());
    // The group must leave the stack first, so that Top is its parent and not the group itself.
    open_.pop_back();
    Top().AddChild(std::move(group));
}

void GroupStack::ParseGroupMarkers(std::string& title, bool& closersPresent, std::string& closers) {
    std::size_t start = 0;
    while (start < title.size() && title[start] == '<') {
        Close();
        ++start;
    }
    title.erase(0, start);
    // "<A>B>Intro<<" closes one group, opens A and then B inside it, and leaves the title "Intro"
    // with closers "<<".
    for (std::size_t mark = title.find('>'); mark != std::string::npos; mark = title.find('>')) {
        open_.push_back(std::make_unique<SectionGroup>(title.substr(0, mark)));
        title.erase(0, mark + 1);
    }
    const std::size_t close = title.find('<');
    closersPresent = close != std::string::npos;
    closers = closersPresent ? title.substr(close) : std::string();
    if (closersPresent) title.erase(close);
}

SectionGroup* GroupStack::PlaceSection(std::unique_ptr<SectionGroup> section,
                                       const std::string& closers) {
    SectionGroup* placed = section.get();
    Top().AddChild(std::move(section));
    for (char c : closers) {
        if (c == '<') Close();
    }
    return placed;
}

}  // namespace Kv
