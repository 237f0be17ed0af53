// The user's settings file found to be no settings file (here one larger than any settings
// file): the program starts with the built-in settings and tells the file once, over its
// window, naming it.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry/Hive.h"
#include "platform/registry/IniFile.h"
#include "support/core/FileFault.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/skin/KvLabel.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ModalAnswers;

TEST(SettingsFile, AFileLargerThanAnySettingsFileIsToldOnceOverTheShownWindow) {
    const fs::path hive = platform::registry::Hive::FileOf("HKEY_CURRENT_USER");
    fs::create_directories(hive.parent_path());
    // The one comment line alone holds kMaxFileBytes characters, so the section line, the
    // semicolon and the line ends push the file past the limit whatever its value is.
    std::ofstream(hive, std::ios::binary | std::ios::trunc)
        << "[Varolis\\DEFAULTS]\n;" << std::string(platform::registry::IniFile::kMaxFileBytes, 'x')
        << "\n";
    std::vector<std::string> told;
    bool overTheWindow = false;
    // Two answers are queued although one dialog is expected: a second telling would then be
    // answered and recorded too, and the comparison of told below would fail on it.
    for (int i = 0; i < 2; ++i) {
        ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
            auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096));
            // A dialog without a KvLabel under this id still leaves an entry, so an unexpected
            // dialog shows up in the comparison instead of passing unnoticed.
            told.push_back(label ? label->GetText() : "(another dialog)");
            KvFrame* frame = KvApp::Get().GetFrame();
            overTheWindow = frame && frame->IsShownOnScreen() && dialog.GetParent() == frame;
            ModalAnswers::Click(dialog, 1);
        });
    }
    KvApp& app = KvApp::Get();
    ASSERT_TRUE(app.InitInstance(
        KvCommandLine::Parse({"-d", VAROLIS_SAMPLE_DIR, "-b", "yel", "-s", "Yellow Pages"})));
    varolis::testing::PumpUntil([&] { return !told.empty(); }, "the settings file to be told");
    // The wait above ends at the first telling; this further round gives a second one the chance
    // to appear before told is compared.
    varolis::testing::Pump();
    EXPECT_EQ(told, std::vector<std::string>{v5r::FileFault::Text(
                        hive.string(), v5r::FileFault::Kind::kDamaged)});
    EXPECT_TRUE(overTheWindow);
    // The second answer is still queued when the file was told once, and must not be left for a
    // later test's dialog.
    ModalAnswers::Instance().Clear();
    app.GetFrame()->Destroy();
    varolis::testing::Pump();
    app.ClearClosePending();
}

}  // namespace
