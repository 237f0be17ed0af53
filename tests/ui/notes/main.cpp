// The notes tests run on the program's own application object with the tab pages installed,
// and with the sample publisher's resource module, which turns the notes, highlights and
// notes-export switches on. Started as
// "--note-edits <folder>" the program is instead the note editor that a test kills.
#include <cstring>
#include <memory>

#include "resources/ResourceModule.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/notes/NoteEditor.h"
#include "tests/ui/testing/UiTestRun.h"
#include "ui/app/KvApp.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/ViewTabStrip.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

namespace {

std::unique_ptr<Kv::ResourceModule> notesOn;

// The sample publisher's resource module, which turns notes, highlights and their export on.
void SwitchNotesOn() {
    notesOn = std::make_unique<Kv::ResourceModule>(varolis::testing::SourceDir() / "tools" /
                                                   "sample" / "program" / "extres");
    UiResources::SetModule(notesOn.get());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], notes_testing::kEditorSwitch) == 0) {
        return notes_testing::RunNoteEditor(argv[2]);
    }
    Tabs::ViewTabStrip::Install();
    return varolis::testing::RunUiTests(
        argc, argv, [] { return static_cast<wxApp*>(new KvApp); },
        [] {
            KvApp::Get().InitVarolis();
            SwitchNotesOn();
        });
}
