#pragma once
// The note editor a test kills: it edits one note of a notes file over and over, saving after
// each edit as the note windows do, and prints the number of each edit once it is saved.

#include <string>

namespace notes_testing {

inline constexpr const char* kEditorSwitch = "--note-edits";
inline constexpr const char* kEditorBook = "EDIT";
inline constexpr int kEditorYear = 2026;
inline constexpr int kEditorNotes = 3;

// The text of the edit with that number: long enough that a write takes several blocks.
std::string EditText(int number);
// Makes the notes file of three notes when it is missing, then edits the second note's text
// until killed.
int RunNoteEditor(const char* folder);

}  // namespace notes_testing
