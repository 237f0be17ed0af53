/*
 * Drives the program's upgrade from the check of the offered version to the replacement of the
 * process. A local nginx server hands out a small shell script as the upgrade program, with a
 * signature file made here with the test key; the tests change one thing at a time and look at the
 * message, the files left and the registry record. ArrangeUpgrade has to come before StartUpgrade,
 * which uses what it stored in the shared KvApp. Answers to dialogs are queued before the call
 * that shows them, in the order they appear, because that call returns after the dialogs have
 * closed.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <wx/dialog.h>
#include <wx/gauge.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "book/Archive.h"
#include "platform/registry/Hive.h"
#include "platform/shell/ExitHandoff.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/app/UpgradeSignature.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/dialogs/KvUpgradeDlg.h"

// These tests sign with the test key: they need a build that trusts it.
#if VAROLIS_UPGRADE_TEST_KEY_TRUSTED

namespace {

namespace fs = std::filesystem;
using varolis::testing::ModalAnswers;
using varolis::testing::NginxServer;
using varolis::testing::ScratchDir;

// The name stands both in the script StandInProgram writes and in the handoff test that sets the
// variable, so the script finds its output file through the environment.
constexpr const char* kRecordVariable = "VAROLIS_TEST_UPGRADE_RECORD";
constexpr const char* kRecordKey = "SOFTWARE\\Morvant Software\\ZEQ";

// The test key pair: the program's built-in key in test builds is its public half.
struct KeyPair {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

// The pair is derived from a fixed seed, so each call gives the same keys and a signature made in
// one test can be compared with one made again later.
KeyPair TestKey() {
    static const char seed[] = "varolis upgrade test key seed 01";
    // The array has 33 bytes with its terminating zero, and libsodium reads exactly 32. A seed of
    // another length would not compile.
    static_assert(sizeof seed - 1 == crypto_sign_SEEDBYTES);
    KeyPair pair{};
    // sodium_init returns 0 the first time, 1 when the library was already set up and -1 on
    // failure, so repeated calls pass.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_seed_keypair(pair.publicKey, pair.secretKey,
                             reinterpret_cast<const unsigned char*>(seed));
    return pair;
}

KeyPair OtherKey() {
    KeyPair pair{};
    EXPECT_GE(sodium_init(), 0);
    // A random pair, new on each call. What it signs is well formed but does not match the
    // built-in key.
    crypto_sign_keypair(pair.publicKey, pair.secretKey);
    return pair;
}

std::string Sign(const std::string& bytes, const KeyPair& key) {
    // An Ed25519 signature has a fixed length of 64 bytes, so the length output is not asked for.
    // The result is raw bytes and may contain zeros.
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         key.secretKey);
    return signature;
}

std::string Hex(const std::string& bytes) {
    // sodium_bin2hex also writes a terminating zero, which needs one more byte and is dropped
    // afterwards. A digest of 32 bytes takes a buffer of 65 and gives 64 digits.
    std::string hex(2 * bytes.size() + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.size());
    hex.pop_back();
    return hex;
}

// Gives the 32 raw bytes; the statement holds them as hex.
std::string Sha256(const std::string& bytes) {
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return digest;
}

// The running program's version is 5.0.14 (string 1000).
constexpr const char* kNewer = "5.0.15";

// The signature file of a program: the statement of its name, version and digest, signed.
std::string SignatureFile(const std::string& program, const KeyPair& key,
                          const std::string& name = "setupax.exe",
                          const std::string& version = kNewer) {
    // The signature covers these three lines with their newlines, the last one included, and not
    // the signature line that follows. The program's bytes are bound through the digest, so a
    // change to the name, the version or the program breaks the check.
    const std::string statement =
        "name=" + name + "\nversion=" + version + "\nsha256=" + Hex(Sha256(program)) + "\n";
    return statement + "signature=" + Hex(Sign(statement, key)) + "\n";
}

// A stand-in upgrade program: it writes the arguments it was started with into the file the
// environment names, and ends with status 7.
std::string StandInProgram() {
    // The script prints its own path and then each argument on a line of its own, so a start
    // without arguments records exactly one line. The variable's name is put in after the dollar
    // sign and expanded when the script runs.
    std::string text = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$";
    text += kRecordVariable;
    text += "\"\nexit 7\n";
    // A comment behind the exit, which the shell does not reach. It brings the file to over 4000
    // bytes without changing what it does.
    text += "# " + std::string(4000, 'x') + "\n";
    return text;
}

// Answers the next message box with OK and keeps its text.
void AnswerMessage(std::string& text) {
    // The handler writes through a reference, so the caller's string has to live until the box has
    // been answered. A dialog without this label leaves the string as it was.
    ModalAnswers::Instance().ExpectShown([&text](wxDialog& dialog) {
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096))) {
            text = label->GetText();
        }
        ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
    });
}

// Lets the upgrade dialog run until it ends itself.
void LetRun() {
    // The handler presses nothing: the dialog closes by itself when the copy has finished or
    // failed.
    ModalAnswers::Instance().ExpectShown([](wxDialog&) {});
}

// Arranges an upgrade from the catalogue folder served at the URL, answering Yes (button 1). This
// test program runs as ClientType 1 (its settings file beside it says so): the program is
// "setupax.exe" beside the catalogue's folder.
void ArrangeUpgrade(const std::string& catalogueUrl) {
    Kv::Archive catalogue(catalogueUrl, false);
    ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
    ASSERT_EQ(KvApp::Get().RunUpgrade(&catalogue), KvApp::kUpgradeArranged);
    // The pending mark is taken back here, while the program, arguments and address stay stored,
    // as the checks below and a later StartUpgrade need them.
    KvApp::Get().ClearUpgradePending();
    // Cuts at the last "catalogue/", which the address must contain:
    // ".../books/catalogue/_bksinst.kva" gives ".../books/", and the program is expected there.
    const std::string folder = catalogueUrl.substr(0, catalogueUrl.rfind("catalogue/"));
    EXPECT_EQ(KvApp::Get().GetUpgradeProgram(), folder + "setupax.exe");
    EXPECT_EQ(KvApp::Get().GetUpgradeArguments(), "");
    EXPECT_EQ(KvApp::Get().GetUpgradeAddress(), catalogueUrl);
}

std::size_t FilesIn(const fs::path& folder) {
    std::error_code error;
    std::size_t count = 0;
    // With the error code a folder that does not exist gives the end iterator instead of an
    // exception, so 0 stands for an empty folder and for none at all.
    for (auto it = fs::directory_iterator(folder, error); it != fs::directory_iterator(); ++it)
        ++count;
    return count;
}

std::optional<std::string> RecordValue(const std::string& name) {
    return platform::registry::Hive(platform::registry::Hive::FileOf("HKEY_LOCAL_MACHINE"))
        .Get(kRecordKey, name);
}

TEST(UpgradeKey, TheTestBuildHasTheTestKeyBuiltIn) {
    const KeyPair key = TestKey();
    // Two digits for each byte and the terminating zero, which lets the array be compared as a C
    // string.
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, key.publicKey, sizeof key.publicKey);
    EXPECT_EQ(UpgradeSignature::BuiltIn().PublicKeyHex(), hex);
}

TEST(UpgradeDownload, TheProgramIsCopiedWithProgressAndItsSignatureRead) {
    NginxServer server;
    const std::string program = StandInProgram();
    server.Put("books/setupax.exe", program);
    server.Put("books/setupax.exe.sig", SignatureFile(program, TestKey()));
    ScratchDir dir;
    const fs::path target = dir / "copy.tmp";
    ModalAnswers::Instance().ExpectShown(
        [](wxDialog& dialog) { EXPECT_EQ(dialog.GetTitle(), wxS("Varolis")); });
    KvUpgradeDlg dialog(server.Url("books/setupax.exe"), target.string(), nullptr);
    ASSERT_EQ(dialog.ShowModal(), KvSkinDlg::IDOK);
    const int range = dialog.GetProgressBar()->GetRange();
    // The bar counts in bytes: its range is the program's size, and at the end the value has
    // reached it.
    EXPECT_EQ(range, static_cast<int>(program.size()));
    EXPECT_EQ(dialog.GetProgressBar()->GetValue(), range);
    EXPECT_EQ(dialog.GetBytesCopied(), static_cast<std::int64_t>(program.size()));
    EXPECT_EQ(ScratchDir::Read(target), program);
    EXPECT_EQ(dialog.GetSignature(), SignatureFile(program, TestKey()));
}

TEST(UpgradeDownload, AnUnreachableSourceEndsAtOnceWithCancel) {
    ScratchDir dir;
    // A port that was free a moment ago has no listener, so the connection is refused and the test
    // does not wait for a timeout.
    const std::string url =
        "http://127.0.0.1:" + std::to_string(varolis::testing::FreePort()) + "/client32.exe";
    LetRun();
    KvUpgradeDlg dialog(url, (dir / "copy.tmp").string(), nullptr);
    EXPECT_EQ(dialog.ShowModal(), KvSkinDlg::IDCANCEL);
    EXPECT_FALSE(fs::exists(dir / "copy.tmp"));
}

// Presses Cancel once the bar shows that bytes arrived.
void CancelOnceBytesArrive(wxDialog& dialog) {
    auto& upgrade = dynamic_cast<KvUpgradeDlg&>(dialog);
    // While the bar is at 0 the function queues itself again and returns. The dialog's event loop
    // runs in between, so the copy can go on; a loop in here would hold it up.
    if (upgrade.GetProgressBar()->GetValue() == 0) {
        dialog.CallAfter([&dialog] { CancelOnceBytesArrive(dialog); });
        return;
    }
    ModalAnswers::Click(dialog, KvSkinDlg::IDCANCEL);
}

TEST(UpgradeDownload, CancelStopsTheCopyAndRemovesThePartlyWrittenFile) {
    NginxServer::Options options;
    // At 32 KiB a second the 4 MiB below would take 128 seconds, which leaves ample time to cancel
    // in the middle.
    options.limitRate = 32 * 1024;
    NginxServer server(options);
    const std::string program(4 * 1024 * 1024, 'p');
    server.Put("client32.exe", program);
    ScratchDir dir;
    const fs::path target = dir / "copy.tmp";
    ModalAnswers::Instance().ExpectShown(CancelOnceBytesArrive);
    KvUpgradeDlg dialog(server.Url("client32.exe"), target.string(), nullptr);
    EXPECT_EQ(dialog.ShowModal(), KvSkinDlg::IDCANCEL);
    // More than nothing and less than the whole: the copy had begun and was really cut short, so a
    // file had been there to remove.
    EXPECT_GT(dialog.GetBytesCopied(), 0);
    EXPECT_LT(dialog.GetBytesCopied(), static_cast<std::int64_t>(program.size()));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(FilesIn(dir.path()), 0u);
}

constexpr const char* kUnverified = "could not be verified";
constexpr const char* kNotNewer = "does not install a newer version";

// One way to spoil an upgrade. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores; the message is a part of the text the user must see.
// Both functions get the intact program. An empty signature file means that none is put on the
// server, and without a function of its own the program is served unchanged.
struct Refusal {
    const char* name;
    const char* message;
    std::function<std::string(const std::string& program)> signatureFile;
    std::function<std::string(const std::string& program)> served = [](const std::string& program) {
        return program;
    };
};

class UpgradeRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(UpgradeRefused, TheProgramIsDeletedNotStartedAndNoRecordWritten) {
    NginxServer server;
    const std::string program = StandInProgram();
    server.Put("books/setupax.exe", GetParam().served(program));
    const std::string signatureFile = GetParam().signatureFile(program);
    if (!signatureFile.empty()) server.Put("books/setupax.exe.sig", signatureFile);
    const std::string catalogue = server.Url("books/catalogue/_bksinst.kva");
    ArrangeUpgrade(catalogue);
    KvApp& app = KvApp::Get();
    // Two dialogs follow each other, the download and then the refusal, and the answers are queued
    // in that order. Pending at 0 afterwards shows that both appeared.
    LetRun();
    std::string message;
    AnswerMessage(message);
    EXPECT_FALSE(app.StartUpgrade());
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
    EXPECT_EQ(FilesIn(app.GetUpgradeFolder()), 0u);
    // Compared with this test's address instead of expecting no value, since another test may have
    // left a record of its own.
    EXPECT_NE(RecordValue("tempURL"), catalogue);
}

// The bytes of the older form of signature file: a bare signature of the program's bytes.
std::string BareSignature(const std::string& program) { return Sign(program, TestKey()); }

std::string WithLine(const std::string& program, const std::string& line) {
    // The line goes in before the signature line, so it falls into the part the signature covers,
    // though it was not there when that was signed.
    std::string file = SignatureFile(program, TestKey());
    return file.insert(file.find("signature="), line);
}

// The cases with kUnverified fail on the signature, the name or the digest. Those with kNotNewer
// are signed correctly for these very bytes and this name, so they get as far as the version and
// are refused for that alone.
INSTANTIATE_TEST_SUITE_P(
    Packages, UpgradeRefused,
    ::testing::Values(
        Refusal{"Unsigned", kUnverified, [](const std::string&) { return std::string(); }},
        Refusal{"Tampered", kUnverified,
                [](const std::string& program) { return SignatureFile(program, TestKey()); },
                [](const std::string& program) {
                    std::string changed = program;
                    // Index 20 is the backslash in the script's printf format. The length stays
                    // the same, so the digest is what gives the change away.
                    changed[20] = 'X';
                    return changed;
                }},
        Refusal{"Truncated", kUnverified,
                [](const std::string& program) { return SignatureFile(program, TestKey()); },
                [](const std::string& program) { return program.substr(0, program.size() / 2); }},
        Refusal{"SignedWithAnotherKey", kUnverified,
                [](const std::string& program) { return SignatureFile(program, OtherKey()); }},
        Refusal{"BareSignatureOfTheBytes", kUnverified, BareSignature},
        Refusal{"SignedForAnotherProgram", kUnverified,
                [](const std::string& program) {
                    // Correctly signed for these bytes but under the name client32.exe, while the
                    // program asked for is setupax.exe.
                    return SignatureFile(program, TestKey(), "client32.exe");
                }},
        Refusal{"StatementChangedAfterSigning", kUnverified,
                [](const std::string& program) {
                    std::string file = SignatureFile(program, TestKey());
                    // The first place where 5.0.15 occurs is the version line, and the new text
                    // has the same six characters. The signature is still that of the old
                    // statement.
                    return file.replace(file.find(kNewer), 6, "9.9.99");
                }},
        Refusal{"LineAddedAfterSigning", kUnverified,
                [](const std::string& program) { return WithLine(program, "note=x\n"); }},
        Refusal{"SignatureCut", kUnverified,
                [](const std::string& program) {
                    const std::string file = SignatureFile(program, TestKey());
                    // Takes off the newline and the last two hex digits, then ends the line again:
                    // 126 digits remain, 63 bytes where a signature has 64.
                    return file.substr(0, file.size() - 3) + "\n";
                }},
        Refusal{"SameVersion", kNotNewer,
                [](const std::string& program) {
                    return SignatureFile(program, TestKey(), "setupax.exe", "5.0.14");
                }},
        Refusal{"OlderVersion", kNotNewer,
                [](const std::string& program) {
                    // Compared as text, 9 would come after 14; compared as numbers it comes
                    // before, so the program must be refused.
                    return SignatureFile(program, TestKey(), "setupax.exe", "5.0.9");
                }},
        Refusal{"VersionNotANumber", kNotNewer,
                [](const std::string& program) {
                    return SignatureFile(program, TestKey(), "setupax.exe", "5.0.x");
                }}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(UpgradeVersion, OnlyAHigherDottedVersionIsNewer) {
    const struct {
        const char* offered;
        bool newer;
    } cases[] = {{"5.0.15", true},  {"5.1", true},       {"6", true},        {"5.0.14.1", true},
                 {"5.0.14", false}, {"5.0.14.0", false}, {"5.0.9", false},   {"5.0.013", false},
                 {"", false},       {"5..15", false},    {"5.0.15 ", false}, {"-6", false},
                 {"5.0.15.", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(UpgradeSignature::IsNewer(c.offered, "5.0.14"), c.newer) << c.offered;
    }
}

TEST(UpgradeVersion, AKeyThatIsNotOneAcceptsNothing) {
    ScratchDir dir;
    const std::string program = StandInProgram();
    dir.Write("setupax.exe", program);
    const std::string file = SignatureFile(program, TestKey());
    // No key at all, one of three bytes, and one of the right length whose characters are not hex
    // digits. The file is correctly signed with the test key, so the key alone decides the result.
    for (const std::string& key : {std::string(), std::string("e1e586"), std::string(64, 'g')}) {
        const UpgradeSignature signature(key);
        EXPECT_FALSE(signature.HasKey()) << key;
        EXPECT_EQ(signature.Check(dir / "setupax.exe", file, "setupax.exe", "5.0.14"),
                  UpgradeSignature::Result::NoKey)
            << key;
    }
}

// The process ends, is replaced by the downloaded program, and that program records how it
// was started. The dying run is this test program started again: it finds the record through
// the environment it inherits.
TEST(UpgradeHandoff, AVerifiedProgramReplacesTheProcessAtExit) {
    ScratchDir dir;
    // The dying run comes through this line as well, with a scratch folder of its own. It must
    // keep the path it inherited, or the record would land where the waiting run does not look.
    if (!std::getenv(kRecordVariable)) setenv(kRecordVariable, (dir / "record.txt").c_str(), 1);
    const fs::path record = std::getenv(kRecordVariable);
    EXPECT_EXIT(
        {
            // The server goes before the exit: left running, it would hold the death test's
            // pipe open.
            auto server = std::make_unique<NginxServer>();
            const std::string program = StandInProgram();
            server->Put("books/setupax.exe", program);
            server->Put("books/setupax.exe.sig", SignatureFile(program, TestKey()));
            ArrangeUpgrade(server->Url("books/catalogue/_bksinst.kva"));
            LetRun();
            const bool arranged = KvApp::Get().StartUpgrade();
            server.reset();
            std::exit(arranged ? 0 : 1);
        },
        ::testing::ExitedWithCode(7), "");
    const std::string recorded = ScratchDir::Read(record);
    const fs::path started = recorded.substr(0, recorded.find('\n'));
    // The record is the path and nothing after it: the program was started without arguments.
    EXPECT_EQ(recorded, started.string() + "\n");
    EXPECT_EQ(started.parent_path().filename(), "upgrade");
    // A search from position 0 alone, so 0 means that the name begins with "kv".
    EXPECT_EQ(started.filename().string().rfind("kv", 0), 0u) << started;
    EXPECT_EQ(started.extension(), ".tmp");
    // A repetition in the same process then sets the path of its own scratch folder.
    unsetenv(kRecordVariable);
}

TEST(UpgradeHandoff, TheVerifiedProgramIsKeptPrivateAndTheRecordWrittenForTheInstaller) {
    NginxServer server;
    const std::string program = StandInProgram();
    server.Put("books/setupax.exe", program);
    server.Put("books/setupax.exe.sig", SignatureFile(program, TestKey()));
    const std::string catalogue = server.Url("books/catalogue/_bksinst.kva");
    ArrangeUpgrade(catalogue);
    LetRun();
    KvApp& app = KvApp::Get();
    ASSERT_TRUE(app.StartUpgrade());
    // StartUpgrade has arranged for the program to take over at exit, as the test above shows.
    // This withdraws it, so the test program ends with its own result.
    platform::shell::KeepProcessAtExit();
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(app.GetUpgradeFolder()))
        files.push_back(entry.path());
    // One file: the signature is read but not stored beside the program.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ScratchDir::Read(files[0]), program);
    // The owner may read, write and execute, which starting it requires, and nobody else has
    // access. The folder is closed to others in the same way.
    EXPECT_EQ(fs::status(files[0]).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(app.GetUpgradeFolder()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(RecordValue("Upgrade"), "1");
    EXPECT_EQ(RecordValue("tempURL"), catalogue);
    EXPECT_EQ(RecordValue("tempCKey"), app.GetPreferences().GetComponentKey());
    EXPECT_EQ(RecordValue("tempDisplayName"),
              "Varolis directory browser v5.0.14 (" + app.GetPreferences().GetComponentKey() + ")");
    // The refusal tests expect this same folder to be empty, so the kept program is cleared away.
    fs::remove(files[0]);
}

}  // namespace

#endif
