#include "ui/tabs/catalog/NotesExport.h"

#include "book/AtomicTextFile.h"
#include "book/StickyNote.h"
#include "ui/controls/UiResources.h"

namespace Tabs::Catalog {

namespace {

constexpr int kStickyNoteText = 357;
constexpr int kHighlightText = 358;

}  // namespace

bool NotesExport::Write(const std::string& path, const std::vector<NoteRow>& rows, bool stickyNotes,
                        bool highlights) {
    // The name is the user's, taken as typed.
    Kv::AtomicTextFile file(path, false, Kv::AtomicTextFile::Naming::kExact);
    if (!file.IsOpen()) return false;
    const std::string stickyNote = UiResources::LoadString(kStickyNoteText);
    const std::string highlight = UiResources::LoadString(kHighlightText);
    for (const NoteRow& row : rows) {
        const bool isHighlight = row.note->GetKind() == Kv::StickyNote::kHighlight;
        if (isHighlight ? !highlights : !stickyNotes) continue;
        // The file's stream writes every line feed, also those inside a text, as CR LF.
        file.WriteLine(row.label + " " + (isHighlight ? highlight : stickyNote));
        file.WriteLine(row.note->GetText());
        file.WriteLine(std::string());
    }
    return file.Commit();
}

}  // namespace Tabs::Catalog
