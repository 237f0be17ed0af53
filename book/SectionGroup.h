#pragma once
// A named node of a book's tree of sections: the book is the root, groups and sections are
// its descendants. The group owns its children.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kv {

class SectionGroup {
public:
    explicit SectionGroup(std::string name);
    virtual ~SectionGroup();
    SectionGroup(const SectionGroup&) = delete;
    SectionGroup& operator=(const SectionGroup&) = delete;

    // Starts the iteration over the children: the first, or null when there are none.
    virtual SectionGroup* FirstChild();
    // Releases what the group has loaded; a plain group holds nothing to release.
    virtual void Unload() {}
    // True when every child answers true (so for a group without children).
    virtual bool TestAll();
    // What a section answers; a plain group is never the default section, makes the link
    // itself its key, names no file and has no document to reset.
    virtual bool IsDefaultSection() { return false; }
    virtual std::string MakeLinkKey(const std::string& link) { return link; }
    virtual bool MatchesLinkKey(const std::string&) { return false; }
    virtual void ResetDocument() {}

    // The next child, or null after the last one until FirstChild starts again.
    SectionGroup* NextChild();
    bool IsAtEnd() const { return atEnd_; }

    std::string GetName() const { return name_; }
    // Renames a book or section; written with the next save of its book.
    void SetName(std::string name) { name_ = std::move(name); }
    std::size_t GetChildCount() const { return children_.size(); }
    SectionGroup* GetChild(std::size_t index) const { return children_.at(index).get(); }
    void AddChild(std::unique_ptr<SectionGroup> child);
    // Deletes the child at the index; an index outside the list does nothing.
    void RemoveChild(std::size_t index);
    void DeleteChildren();
    // Deletes the node from the subtree below this group, wherever it sits; false when it is
    // not there.
    bool RemoveDescendant(const SectionGroup* node);
    // Takes the node out of the subtree below this group, wherever it sits, and hands it to
    // the caller; null when it is not there.
    std::unique_ptr<SectionGroup> TakeDescendant(const SectionGroup* node);

    std::int32_t GetGroupType() const { return groupType_; }
    void SetGroupType(std::int32_t type) { groupType_ = type; }

private:
    std::string name_;
    std::vector<std::unique_ptr<SectionGroup>> children_;
    std::size_t cursor_ = 0;
    bool atEnd_ = true;
    std::int32_t groupType_ = 0;
};

}  // namespace Kv
