/*
 * Opens the sample catalogue twice through KvDoc and checks that the first opening writes a
 * desktop shortcut that starts this program with the catalogue, and that the second does not write
 * it again.
 */
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <cstdlib>
#include <filesystem>

#include "indexes/Libraries.h"
#include "platform/registry/IniFile.h"
#include "platform/shell/DesktopShortcuts.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/dialogs/KvSkinDlg.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ModalAnswers;
using varolis::testing::ScratchDir;

TEST(CatalogueShortcut, TheFirstUseOfTheCataloguePutsItsShortcutOnTheDesktopOnce) {
    Kv::Libraries::Start();
    ScratchDir dir;
    const fs::path desktop = dir / "Desktop";
    fs::create_directory(desktop);
    // Set before the document is opened, so the shortcut goes into the scratch folder and not onto
    // the desktop of whoever runs the test.
    setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    const std::string catalogue = std::string(VAROLIS_SAMPLE_DIR) + "/books/_bksinst.kva";
    // No default book is stored yet: the welcome dialog asks first.
    ModalAnswers::Instance().ExpectShown(
        [](wxDialog& dialog) { ModalAnswers::Click(dialog, KvSkinDlg::IDOK); });
    {
        // The inner block ends the first document before the second opening.
        KvDoc document(KvApp::Get());
        ASSERT_TRUE(document.OnOpenDocument(catalogue));
    }
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    const fs::path file = desktop / "Harbour City A-W.desktop";
    const auto shortcut = platform::shell::DesktopShortcuts::Read(file);
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->command, (std::vector<std::string>{
                                     platform::registry::ModulePath().string(), "-d", catalogue}));
    EXPECT_EQ(shortcut->description, "Shortcut to open Harbour City A-W");

    // The file is deleted so that a second writing would show: left in place, it would look the
    // same either way.
    fs::remove(file);
    KvDoc again(KvApp::Get());
    ASSERT_TRUE(again.OnOpenDocument(catalogue));
    EXPECT_FALSE(fs::exists(file));
    unsetenv("XDG_DESKTOP_DIR");
}

}  // namespace
