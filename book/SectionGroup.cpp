/*
 * Keeps an owning tree of named nodes, each with one built-in cursor for walking its children.
 * FirstChild rewinds that cursor and NextChild advances it, so two walks over the same group at
 * once would disturb each other. Removal by pointer goes through TakeDescendant, a depth-first
 * search that unlinks the node from whichever group holds it.
 */
#include "book/SectionGroup.h"

namespace Kv {

SectionGroup::SectionGroup(std::string name) : name_(std::move(name)) {}

SectionGroup::~SectionGroup() = default;

SectionGroup* SectionGroup::FirstChild() {
    cursor_ = 0;
    atEnd_ = children_.empty();
    return atEnd_ ? nullptr : children_.front().get();
}

SectionGroup* SectionGroup::NextChild() {
    if (atEnd_) return nullptr;
    if (++cursor_ >= children_.size()) {
        atEnd_ = true;
        return nullptr;
    }
    return children_[cursor_].get();
}

bool SectionGroup::TestAll() {
    for (const auto& child : children_) {
        if (!child->TestAll()) return false;
    }
    return true;
}

void SectionGroup::AddChild(std::unique_ptr<SectionGroup> child) {
    children_.push_back(std::move(child));
}

void SectionGroup::RemoveChild(std::size_t index) {
    if (index >= children_.size()) return;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    // Later children have moved down one place, so a running walk ends here until FirstChild
    // restarts it.
    atEnd_ = true;
}

bool SectionGroup::RemoveDescendant(const SectionGroup* node) {
    return TakeDescendant(node) != nullptr;
}

std::unique_ptr<SectionGroup> SectionGroup::TakeDescendant(const SectionGroup* node) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == node) {
            // Moved out first, so the erase destroys an empty pointer and not the node.
            std::unique_ptr<SectionGroup> taken = std::move(children_[i]);
            RemoveChild(i);
            return taken;
        }
        if (std::unique_ptr<SectionGroup> taken = children_[i]->TakeDescendant(node)) return taken;
    }
    return nullptr;
}

void SectionGroup::DeleteChildren() {
    children_.clear();
    atEnd_ = true;
}

}  // namespace Kv
