#include <gtest/gtest.h>
#include <wx/dialog.h>

#include "book/Archive.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/app/UpgradeSignature.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/dialogs/KvAskTellDlg.h"

// A build without an upgrade key (neither a release key nor the test key of a build made for
// tests) refuses every upgrade before the user is asked anything.
#if !VAROLIS_UPGRADE_TEST_KEY_TRUSTED

namespace {

using varolis::testing::ModalAnswers;

TEST(UpgradeWithoutKey, EveryUpgradeIsRefusedWithTheAdministratorsMessage) {
    ASSERT_FALSE(UpgradeSignature::BuiltIn().HasKey());
    KvApp& app = KvApp::Get();
    app.GetPreferences().SetUpgrade(true);
    Kv::Archive catalogue("/srv/books/catalogue/_bksinst.kva", false);
    std::string message;
    ModalAnswers::Instance().ExpectShown([&message](wxDialog& dialog) {
        message = dynamic_cast<MFC_Controls::KvLabel&>(*dialog.FindWindow(1096)).GetText();
        ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
    });
    EXPECT_EQ(app.RunUpgrade(&catalogue), KvApp::kUpgradeNotAllowed);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(message, app.LoadString(136));
    EXPECT_FALSE(app.IsUpgradePending());
}

}  // namespace

#endif
