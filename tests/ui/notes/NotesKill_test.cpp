// The notes file when the program dies at once after a note edit: the note editor is killed
// with SIGKILL at several moments; each time the file reads whole, with every note, and the
// edited note holds the last edit reported saved or the one after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/notes/NoteEditor.h"

namespace {

using namespace notes_testing;

// The last edit number the editor printed; 0 before the first.
int LastReported(const std::filesystem::path& log) {
    std::ifstream in(log);
    int last = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) last = std::stoi(line);
    }
    return last;
}

TEST(NotesKill, TheFileIsWholeWhateverMomentTheProgramDies) {
    varolis::testing::ScratchDir scratch;
    const std::filesystem::path folder = scratch.path() / "notes";
    for (int round = 1; round <= 6; ++round) {
        const std::filesystem::path log = scratch.path() / ("editor" + std::to_string(round) + ".log");
        const pid_t editor = varolis::testing::StartProgram(
            {"/proc/self/exe", kEditorSwitch, folder.string()}, log);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (LastReported(log) < round * 2 && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
        }
        ASSERT_EQ(kill(editor, SIGKILL), 0);
        EXPECT_EQ(varolis::testing::WaitProgram(editor), -1) << "round " << round;
        const int reported = LastReported(log);
        ASSERT_GE(reported, round * 2) << "the editor saved too slowly, round " << round;

        Kv::StickyNoteList notes(folder.string(), kEditorBook, kEditorYear);
        notes.Load();
        EXPECT_EQ(notes.GetLoadReport(), "") << "round " << round;
        ASSERT_EQ(notes.GetNotes().size(), static_cast<std::size_t>(kEditorNotes)) << "round " << round;
        const std::string& text = notes.GetNotes()[1]->GetText();
        EXPECT_TRUE(text == EditText(reported) || text == EditText(reported + 1))
            << "round " << round << ": " << text.substr(0, 12) << " after edit " << reported;
        EXPECT_EQ(notes.GetNotes()[0]->GetText(), EditText(0));
        EXPECT_EQ(notes.GetNotes()[2]->GetText(), EditText(0));
    }
}

}  // namespace
