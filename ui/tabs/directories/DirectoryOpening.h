#pragma once
// What the directory panes share: the catalogue they work on, the section name the view shows,
// and opening a chosen directory (book) of the catalogue or of its parent catalogue in the
// view, or running the upgrade flow when the directory needs a newer program.

#include <cstddef>
#include <memory>
#include <string>

class KvView;
class wxWindow;

namespace Kv {
class Archive;
}

namespace Tabs::Directories {

// The catalogue of the view's document; null without one.
Kv::Archive* DocumentCatalogue(const KvView& view);
// The name of the section the view shows; empty without one.
std::string CurrentSectionName(const KvView& view);
// Shows the help page "xtr/mapus.htm" of the program's folder in the view, inside one view
// change, when the program has it and the pane is on screen.
void ShowDirectoryHelpPage(KvView& view, const wxWindow& pane);
// Opens the book at the catalogue's position (null catalogue: the document's) at the section of
// that name, inside one view change. When the book (or, with checkCatalogue, the catalogue)
// needs a newer program, runs the upgrade flow for the catalogue instead. True when the book
// was opened.
bool OpenDirectory(KvView& view, const std::shared_ptr<Kv::Archive>& catalogue, std::size_t book,
                   const std::string& sectionName, bool checkCatalogue);

}  // namespace Tabs::Directories
