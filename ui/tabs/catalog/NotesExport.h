#pragma once
// The sticky-notes text export: for each listed note of a chosen kind, in the list's order,
// the page label with "Sticky Note" or "Highlight", the note's text, and an empty line; lines
// end with CR LF. The file is written under a temporary name and takes the target's name only
// when every line reached the disk.

#include <string>
#include <vector>

#include "ui/tabs/catalog/NoteRow.h"

namespace Tabs::Catalog {

class NotesExport {
public:
    // False, with the target as it was, when the file could not be written.
    static bool Write(const std::string& path, const std::vector<NoteRow>& rows, bool stickyNotes,
                      bool highlights);
};

}  // namespace Tabs::Catalog
