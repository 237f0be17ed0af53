/*
 * Opens a catalogue and settles which book and section the program starts with. Open runs the
 * steps in a fixed order: take the start arguments, read the catalogue and its preferences, check
 * the program version, offer the shortcut, choose the book, then open the user's tear pages. The
 * steps share the requested book and section, which come from the arguments first and are filled
 * or replaced from the preferences. A false result means that nothing should be shown: the user
 * cancelled, an upgrade was called for, or a failure was already told.
 */
#include "ui/app/KvDoc.h"

#include <filesystem>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/SectionGroup.h"
#include "pdf/document/PdfDocument.h"
#include "platform/inet/Inet.h"
#include "platform/shell/UserFolders.h"
#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/MD5.h"
#include "support/core/Paths.h"
#include "support/online/V5R_HttpProtocol.h"
#include "support/streams/FileCopy.h"
#include "support/streams/Log.h"
#include "ui/app/KvApp.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/dialogs/KvWelcomeDlg.h"
#include "ui/view/KvView.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMessageBox = 392;
constexpr int kWelcomeSwitch = 347;
constexpr int kMagnifierSwitch = 339;
constexpr int kTearPagesSwitch = 271;
constexpr int kVersion = 1000;

const char* const kImageExtensions[] = {".png", ".ico",  ".bmp", ".gif",
                                        ".jpg", ".jpeg", ".xpm", ".svg"};

// Judges by the extension alone, without regard to case: "Logo.PNG" passes as ".png", and a name
// without an extension fails. The content is not read.
bool IsImageFile(const std::string& name) {
    std::string extension = fs::path(name).extension().string();
    v5r::ToAsciiLower(extension);
    for (const char* allowed : kImageExtensions) {
        if (extension == allowed) return true;
    }
    return false;
}

}  // namespace

KvDoc::KvDoc(KvApp& app) : app_(app) {
    versionText_ = app_.GetPreferences().GetUpgrade() ? app_.LoadString(kVersion) : "9.9.9";
    title_ = app_.GetProgId();
}

KvDoc::~KvDoc() = default;

// The path from the preferences is a fallback here too: Open prefers a path left in the start
// arguments.
bool KvDoc::OnNewDocument() { return OnOpenDocument(app_.GetPreferences().GetArchivePath()); }

// Turns every exception from Open into a message and a false result. Thrown strings get the
// guard's help desk text and a FileFault tells its own; other failures may name no file, so the
// catalogue's location is told instead.
bool KvDoc::OnOpenDocument(const std::string& path) {
    try {
        return Open(path);
    } catch (const std::string& error) {
        KvAskTellDlg(kMessageBox, nullptr).Tell(app_.GuardMessage(error));
    } catch (const v5r::FileFault& fault) {
        KvAskTellDlg(kMessageBox, nullptr).Tell(fault.what());
    } catch (const std::exception& error) {
        v5r::Log(std::string("KvDoc::OnOpenDocument: ") + error.what());
        KvAskTellDlg(kMessageBox, nullptr).Tell(CatalogueFailure(path));
    } catch (...) {
        KvAskTellDlg(kMessageBox, nullptr).Tell(CatalogueFailure(path));
    }
    return false;
}

// The text telling a catalogue that could not be opened for a failure that names no file: the
// whole path or address of the catalogue, an online one not cut to its server.
std::string KvDoc::CatalogueFailure(const std::string& path) const {
    const std::string& shown = catalogue_ ? catalogue_->GetFilePath() : path;
    return v5r::FileFault::Text(shown, v5r::FileFault::Kind::kUnreadable);
}

// Moves the start arguments out of the preferences. They are cleared so that they count for one
// opening: a second call finds an empty path and Open uses the one it was given.
void KvDoc::TakeArgs(std::string& path) {
    kvwin::Preferences_for_windows& preferences = app_.GetPreferences();
    path = preferences.GetArgsPath();
    requestedBook_ = preferences.GetArgsBook();
    requestedSection_ = preferences.GetArgsSection();
    requestedHeading_ = preferences.GetArgsHeading();
    preferences.SetArgsPath("");
    preferences.SetArgsBook("");
    preferences.SetArgsSection("");
    preferences.SetArgsHeading("");
}

bool KvDoc::Open(const std::string& givenPath) {
    // Both are dropped first, so a failed opening leaves no earlier catalogue behind, and
    // CatalogueFailure falls back to the path when the new one cannot be built.
    catalogue_.reset();
    tearPages_.reset();
    std::string path;
    TakeArgs(path);
    if (path.empty()) path = givenPath;
    catalogue_ = std::make_unique<Kv::Archive>(path, false);
    // The bar under the banners follows the downloads of a catalogue read over the network.
    v5r::SetProgressCallback(v5r::IsUrl(path) ? &ViewDownloadProgress::Callback : nullptr);
    kvwin::Preferences_for_windows& preferences = app_.GetPreferences();
    preferences.Load(catalogue_->GetPath());
    if (catalogue_->IsNewerAppRequired(app_.GetProgramVersion())) {
        // The opening ends here whatever the user answers; RunUpgrade itself notes whether an
        // upgrade is to follow at exit.
        app_.RunUpgrade(catalogue_.get());
        return false;
    }
    TellRefusedCatalogues();
    if (catalogue_->HasShortcut()) ApplyShortcut(path);
    // Arguments win over the preferences: just the values still empty are filled in.
    if (requestedBook_.empty()) requestedBook_ = preferences.GetBookCode();
    if (requestedSection_.empty()) requestedSection_ = preferences.GetSection();
    if (!ChooseBook()) return false;
    // This has to wait for ChooseBook, which may change the requested book.
    app_.SelectCacheFolders(requestedBook_);
    bool found = false;
    const std::size_t index = catalogue_->FindBookByCode(requestedBook_, -1, found);
    // An unknown code falls back to the first book, and the result may be null, as the test below
    // allows for.
    Kv::Book* book = catalogue_->GetBook(found ? index : 0);
    if (book && AsksForNewerProgram(*book)) {
        app_.RunUpgrade(catalogue_.get());
        return false;
    }
    if (v5r::AsciiUpperCopy(app_.LoadString(kMagnifierSwitch)) == "NO") {
        app_.SetMagnifierAvailable(false);
        preferences.SetMagnifierState(false);
    }
    OpenTearPages();
    return true;
}

// Told once as the catalogue opens, not each time the catalogues are looked for; each by the
// address the program would have asked, without the user name and password.
void KvDoc::TellRefusedCatalogues() {
    const std::vector<std::string>& refused = catalogue_->GetRefusedCatalogues();
    if (refused.empty()) return;
    std::string places;
    for (const std::string& place : refused)
        places += platform::inet::WithoutCredentials(place) + "\n";
    KvAskTellDlg(kMessageBox, nullptr)
        .Tell("Unable to access data at:\n\n" + places +
              "\nA catalogue on a server can only lead to catalogues on the same server.");
}

// Whether the book asks for a newer program than this one. A book file that cannot be read
// asks for nothing: the window opens, and its view tells what is wrong with the file as it
// tells a damaged one.
bool KvDoc::AsksForNewerProgram(Kv::Book& book) {
    try {
        return book.IsNewerAppRequired(app_.GetProgramVersion());
    } catch (const v5r::FileFault&) {
        return false;
    }
}

// Creates the desktop shortcut when the preferences report a first use of this archive. If there
// is no icon or its copy fails, iconCopy_ is normally empty and CreateDesktopShortcut uses the
// program's icon.
void KvDoc::ApplyShortcut(const std::string& location) {
    const std::string icon = catalogue_->GetShortcutTarget();
    if (!app_.GetPreferences().IsFirstUseOfArchive(location, catalogue_->GetShortcutName(), icon,
                                                   app_.GetProgramFolder())) {
        return;
    }
    if (!icon.empty()) {
        const fs::path folder = platform::shell::UserDataFolder(app_.GetProgId()) / "icons";
        iconCopy_ = CopyIcon(icon, folder.string());
    }
    app_.CreateDesktopShortcut(catalogue_->GetShortcutName(), location, iconCopy_);
}

std::string KvDoc::CopyIcon(const std::string& iconFile, const std::string& folder) {
    if (!IsImageFile(iconFile)) {
        v5r::Log("KvDoc: the catalogue's icon " + iconFile + " is no image file; not copied");
        return {};
    }
    std::error_code error;
    fs::create_directories(folder, error);
    v5r::MD5 digest;
    // The digest is taken over the icon's path, not its content. The same path therefore gives the
    // same target name, and equal file names from different folders get different ones.
    digest.Digest(iconFile.data(), iconFile.size());
    std::string extension = fs::path(iconFile).extension().string();
    v5r::ToAsciiLower(extension);
    const std::string target =
        (fs::path(folder) / (std::string(digest.HexDigest()) + extension)).string();
    if (v5r::CopyFile(iconFile, target, 0, 0) != 1) return {};
    return target;
}

// Decides whether there is anything to choose. One book with at most one section needs no welcome;
// with more, it is wanted if the requested book is not found, or if it is found, has sections and
// none was requested.
bool KvDoc::IsWelcomeWanted() {
    const std::size_t count = catalogue_->GetBookCount();
    if (count == 0) return false;
    if (count == 1 && catalogue_->GetBook(0)->GetSectionCount() <= 1) return false;
    bool found = false;
    const std::size_t index = catalogue_->FindBookByCode(requestedBook_, -1, found);
    if (!found) return true;
    return requestedSection_.empty() && catalogue_->GetBook(index)->GetSectionCount() > 0;
}

// Returns false only when the user cancels the welcome dialog. With the switch text "NO", in any
// case, no dialog is shown and the book comes from the preferences.
bool KvDoc::ChooseBook() {
    kvwin::Preferences_for_windows& preferences = app_.GetPreferences();
    if (v5r::AsciiUpperCopy(app_.LoadString(kWelcomeSwitch)) != "NO") {
        if (!IsWelcomeWanted()) return true;
        KvWelcomeDlg welcome(nullptr);
        welcome.SetCatalogue(catalogue_.get());
        if (welcome.ShowModal() == KvSkinDlg::IDCANCEL) return false;
        // The choice is read back through the preferences, not from the dialog, so they must be
        // loaded again before the two values are taken.
        preferences.Load(catalogue_->GetPath());
        requestedBook_ = preferences.GetBookCode();
        requestedSection_ = preferences.GetSection();
        return true;
    }
    preferences.Load(catalogue_->GetPath());
    requestedBook_ = preferences.GetBookCode();
    if (!requestedBook_.empty() || catalogue_->GetDefaultBook()) return true;
    if (catalogue_->GetBookCount() == 0) return true;
    // With neither a stored code nor a default book, the first book is taken, with the stored
    // section or else that book's default section.
    Kv::Book& first = *catalogue_->GetBook(0);
    requestedBook_ = first.GetCode();
    requestedSection_ = preferences.GetSection();
    if (requestedSection_.empty()) {
        if (Kv::SectionGroup* section = first.GetDefaultSection())
            requestedSection_ = section->GetName();
    }
    return true;
}

// With the switch text "OFF", tearPages_ stays null as Open left it, so users of it must allow for
// that.
void KvDoc::OpenTearPages() {
    if (v5r::AsciiUpperCopy(app_.LoadString(kTearPagesSwitch)) == "OFF") return;
    PdfDocument::SetReadCharacter('4');
    // The file may have been written as "_BKSINST.KVA": the one there is, whatever its case.
    const fs::path path = v5r::ResolvePathNoCase(
        (platform::shell::DocumentsFolder() / "My TearPages" / "_bksinst.kva").string());
    std::error_code error;
    if (!fs::exists(path, error)) {
        // Without a file on disk, the archive is made from a name and the program version instead
        // of being read from a path.
        tearPages_ = std::make_shared<Kv::Archive>("TearPages", app_.GetProgramVersion());
        return;
    }
    tearPages_ = std::make_shared<Kv::Archive>(path.string(), false);
}
