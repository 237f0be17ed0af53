#pragma once
// The open section groups while one book file is read. Its bottom is the book and is never
// taken off; a title's group markers open groups ("Name>") and close them ('<'). A group
// becomes a child of the group beneath it when it is closed; groups still open at the end of
// the file are closed then.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/SectionGroup.h"

namespace Kv {

class GroupStack {
public:
    explicit GroupStack(SectionGroup& bottom);
    // Closes the groups still open.
    ~GroupStack();
    GroupStack(const GroupStack&) = delete;
    GroupStack& operator=(const GroupStack&) = delete;

    SectionGroup& Top();
    std::size_t Depth() const { return open_.size(); }

    // Applies the markers of a title: leading '<' close groups, each "Name>" opens one; the
    // text from a further '<' on is handed back as the closers to apply after the section.
    // Leaves the section's own title.
    void ParseGroupMarkers(std::string& title, bool& closersPresent, std::string& closers);
    // Adds the section to the top group, then applies one close per '<' of the closers.
    SectionGroup* PlaceSection(std::unique_ptr<SectionGroup> section, const std::string& closers);
    // Takes the top group off and adds it to the group beneath; with only the bottom left it
    // does nothing, so a file cannot close more groups than it opened.
    void Close();
    // Counts one more "** Section0 **" header of the file; answers how many came before it.
    std::int32_t CountSection0Header() { return section0Headers_++; }

private:
    SectionGroup& bottom_;
    std::int32_t section0Headers_ = 0;
    std::vector<std::unique_ptr<SectionGroup>> open_;
};

}  // namespace Kv
