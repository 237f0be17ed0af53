/*
 * Fills a notes file up to its set number of notes, then rewrites one note and saves it in an
 * endless loop, which a failed save ends with result 1.
 */
#include <iostream>
#include <memory>
#include <string>

#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "tests/ui/notes/NoteEditor.h"

namespace notes_testing {

std::string EditText(int number) {
    // Neighbouring edits differ in their filling too: edit 27 is filled with 'b', as 27 % 26 is 1.
    return "edit " + std::to_string(number) + "\n" + std::string(20000, 'a' + number % 26);
}

int RunNoteEditor(const char* folder) {
    Kv::StickyNoteList notes(folder, kEditorBook, kEditorYear);
    notes.Load();
    while (notes.GetNotes().size() < static_cast<std::size_t>(kEditorNotes)) {
        auto note = std::make_shared<Kv::StickyNote>();
        note->SetText(EditText(0));
        notes.Add(note);
    }
    if (!notes.Save()) return 1;
    const std::shared_ptr<Kv::StickyNote> edited = notes.GetNotes()[1];
    for (int number = 1;; ++number) {
        edited->SetText(EditText(number));
        if (!notes.Save()) return 1;
        // std::endl flushes, so the number of a saved edit is not left in a buffer when the
        // process is killed.
        std::cout << number << std::endl;
    }
}

}  // namespace notes_testing
