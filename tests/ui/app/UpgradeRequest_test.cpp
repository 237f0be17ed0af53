/*
 * Checks the three answers an upgrade request can give: forbidden by the preference, declined by
 * the user, or arranged with a program and its arguments. Each modal dialog's answer is queued
 * before the request that opens it, and the tests share one application object, so they put back
 * the state they change.
 */
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include "book/Archive.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/dialogs/KvAskTellDlg.h"

namespace {

using varolis::testing::ModalAnswers;
using varolis::testing::ScratchDir;

TEST(UpgradeRequest, ThePreferenceForbidsOrTheUserDeclines) {
    KvApp& app = KvApp::Get();
    Kv::Archive catalogue("/srv/books/catalogue/_bksinst.kva", false);
    app.GetPreferences().SetUpgrade(false);
    std::string message;
    // The request blocks in its dialog, so the text is copied out while the dialog is open.
    ModalAnswers::Instance().ExpectShown([&message](wxDialog& dialog) {
        message = dynamic_cast<MFC_Controls::KvLabel&>(*dialog.FindWindow(1096)).GetText();
        ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
    });
    EXPECT_EQ(app.RunUpgrade(&catalogue), KvApp::kUpgradeNotAllowed);
    EXPECT_EQ(message, app.LoadString(136));
    EXPECT_FALSE(app.IsUpgradePending());
    // Allowed again, so that the second request gets as far as asking the user.
    app.GetPreferences().SetUpgrade(true);

    std::string question;
    ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDCANCEL, [&question](wxDialog& dialog) {
        question = dynamic_cast<KvAskTellDlg&>(dialog).GetText();
    });
    EXPECT_EQ(app.RunUpgrade(&catalogue), KvApp::kUpgradeDeclined);
    EXPECT_EQ(question, app.LoadString(135));
    EXPECT_FALSE(app.IsUpgradePending());
}

TEST(UpgradeRequest, TheClientBesideTheCatalogueElseTheInstaller) {
    ScratchDir dir;
    dir.Write("with/client32.exe", "program");
    dir.Write("without/readme.txt", "");
    KvApp& app = KvApp::Get();
    const struct {
        const char* folder;
        const char* program;
        const char* arguments;
    } cases[] = {{"with/", "client32.exe", ""}, {"without/", "setup.exe", "-fupgrade"}};
    for (const auto& c : cases) {
        Kv::Archive catalogue((dir / c.folder / "catalogue" / "_bksinst.kva").string(), false);
        ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
        EXPECT_EQ(app.RunUpgrade(&catalogue), KvApp::kUpgradeArranged);
        EXPECT_TRUE(app.IsUpgradePending());
        // Otherwise the second case's pending check would pass on the first case's flag.
        app.ClearUpgradePending();
        // The folder's trailing slash survives the path join, so the program name is simply
        // appended.
        EXPECT_EQ(app.GetUpgradeProgram(), (dir / c.folder).string() + c.program);
        EXPECT_EQ(app.GetUpgradeArguments(), c.arguments);
    }
}

}  // namespace
