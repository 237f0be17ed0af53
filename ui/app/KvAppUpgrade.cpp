// The application's upgrade: the request when a catalogue or book needs a newer program, and
// the download, check and hand-off at exit.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "book/Archive.h"
#include "platform/registry/Hive.h"
#include "platform/shell/ExitHandoff.h"
#include "platform/shell/TempFiles.h"
#include "support/core/Paths.h"
#include "support/online/V5R_HttpProtocol.h"
#include "support/streams/Log.h"
#include "support/streams/V5R_Fstream.h"
#include "ui/app/KvApp.h"
#include "ui/app/UpgradeSignature.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/dialogs/KvUpgradeDlg.h"

namespace fs = std::filesystem;

// The dialog reads the signature file that the check takes.
static_assert(KvUpgradeDlg::kMaxSignatureBytes == UpgradeSignature::kMaxFileBytes);

namespace {

constexpr int kMessageBox = 392;
constexpr int kUpgradeQuestion = 135;
constexpr int kUpgradeForbidden = 136;
constexpr int kVersion = 1000;
constexpr const char* kInstallerArguments = "-fupgrade";
constexpr const char* kRecordKey = KvApp::kUpgradeRecordKey;
constexpr const char* kRefused =
    "The upgrade program could not be verified as coming from the publisher. It was deleted "
    "and not started.";
constexpr const char* kNotNewer =
    "The upgrade program does not install a newer version than this one. It was deleted and "
    "not started.";

// Ends a folder with a separator so that a file name can be appended: "cat" becomes "cat/", while
// "cat/" and "cat\" stay as they are. An empty folder stays empty, so the name does not turn into
// one at the root.
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// The file name at the end of a local path or URL.
std::string LastComponent(const std::string& location) {
    // Both separators count, so "up/setup.exe" and "up\setup.exe" both give "setup.exe". A
    // location that ends in a separator gives an empty name.
    const std::size_t slash = location.find_last_of("/\\");
    return slash == std::string::npos ? location : location.substr(slash + 1);
}

}  // namespace

// Asks for and arranges the upgrade but fetches nothing. Setting upgradePending_ makes OnIdle
// leave the main loop, and RunExitSteps then calls StartUpgrade with the program and arguments
// chosen here.
int KvApp::RunUpgrade(Kv::Archive* catalogue) {
    if (!UpgradeSignature::BuiltIn().HasKey()) {
        v5r::Log("KvApp::RunUpgrade: this build has no upgrade key and refuses every upgrade");
    }
    if (!preferences_.GetUpgrade() || !UpgradeSignature::BuiltIn().HasKey()) {
        ShowTell(LoadString(kUpgradeForbidden));
        return kUpgradeNotAllowed;
    }
    const int answer = KvAskTellDlg(kMessageBox, nullptr).AskYesNo(LoadString(kUpgradeQuestion));
    if (answer != KvSkinDlg::IDYES) return answer;
    upgradePending_ = true;
    // Opening a catalogue by URL installs a progress callback; it is taken off before the probe
    // below and the later download.
    v5r::SetProgressCallback(nullptr);
    const std::string base = WithSeparator(catalogue->GetPath());
    upgradeArguments_.clear();
    if (preferences_.GetClientType() == 1) {
        upgradeAddress_ = catalogue->GetFilePath();
        upgradeProgram_ = base + "setupax.exe";
        return kUpgradeArranged;
    }
    // client32.exe is preferred and started without arguments. If it cannot be opened, setup.exe
    // from the same folder is taken with kInstallerArguments, which is why the arguments were
    // cleared above.
    upgradeProgram_ = base + "client32.exe";
    V5R_Fstream probe(upgradeProgram_, std::ios::in | std::ios::binary);
    if (!probe.is_open()) {
        upgradeProgram_ = base + "setup.exe";
        upgradeArguments_ = kInstallerArguments;
    }
    return kUpgradeArranged;
}

std::string KvApp::GetUpgradeFolder() const {
    return (platform::shell::UserCacheFolder(GetProgId()) / "upgrade").string();
}

// Returns true once the program is verified and handed over. Each refusal or failure after the
// temporary file exists removes that file before returning false.
bool KvApp::StartUpgrade() {
    upgradePending_ = false;
    const std::string folder = GetUpgradeFolder();
    platform::shell::MakePrivateFolder(folder);
    std::string file;
    const int descriptor = v5r::CreateTempFile(folder, "kv", file);
    if (descriptor < 0) {
        v5r::Log("KvApp::StartUpgrade: no file for the upgrade program in " + folder);
        return false;
    }
    // Just the name is needed from here on: the dialog and the signature check both take the path.
    close(descriptor);
    KvUpgradeDlg dialog(upgradeProgram_, file, nullptr);
    std::error_code ignored;
    if (dialog.ShowModal() != KvSkinDlg::IDOK) {
        fs::remove(file, ignored);
        return false;
    }
    // The check comes before the file is made executable and before the upgrade record is written,
    // so a refused program leaves neither behind.
    const UpgradeSignature::Result checked = UpgradeSignature::BuiltIn().Check(
        file, dialog.GetSignature(), LastComponent(upgradeProgram_), LoadString(kVersion));
    if (checked != UpgradeSignature::Result::Verified) {
        fs::remove(file, ignored);
        v5r::Log("KvApp::StartUpgrade: refused the upgrade program " + upgradeProgram_);
        ShowTell(checked == UpgradeSignature::Result::NotNewer ? kNotNewer
                 : checked == UpgradeSignature::Result::NoKey  ? LoadString(kUpgradeForbidden)
                                                               : kRefused);
        return false;
    }
    chmod(file.c_str(), 0700);
    if (preferences_.GetClientType() == 1) WriteUpgradeRecord();
    std::vector<std::string> arguments;
    if (!upgradeArguments_.empty()) arguments.push_back(upgradeArguments_);
    // The file is not removed on this path, because it is the program to be started.
    platform::shell::ReplaceProcessAtExit(file, arguments);
    return true;
}

// The "Upgrade" value of "1" makes UnregisterServer return early, so shortcuts and settings
// survive an uninstall that belongs to an upgrade.
void KvApp::WriteUpgradeRecord() {
    platform::registry::Hive machine(platform::registry::Hive::FileOf("HKEY_LOCAL_MACHINE"));
    const std::string key = preferences_.GetComponentKey();
    machine.Set(kRecordKey, "Upgrade", "1");
    machine.Set(kRecordKey, "tempURL", upgradeAddress_);
    machine.Set(kRecordKey, "tempCKey", key);
    machine.Set(kRecordKey, "tempDisplayName",
                "Varolis directory browser v" + LoadString(kVersion) + " (" + key + ")");
}
