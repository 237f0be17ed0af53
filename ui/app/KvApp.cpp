/*
 * Starts the application: it loads resources and settings, points the libraries at this object's
 * caches, opens the document and shows the main frame. The toolkit calls Initialize and then
 * OnInit, which parses the arguments and hands them to InitInstance; that runs InitVarolis and
 * StoreArgs, then makes the document and the frame. The steps of InitVarolis are ordered too,
 * since the resource module supplies the strings, and the settings file decides the registry key,
 * the hit limit and the cache folder. The libraries hold the caches by raw pointer, so the
 * destructor withdraws them.
 */
#include "ui/app/KvApp.h"

#include <wx/display.h>
#include <wx/image.h>

#include <clocale>
#include <filesystem>

#include "book/AppFileCache.h"
#include "indexes/Libraries.h"
#include "pdf/document/PdfDocument.h"
#include "platform/registry/IniFile.h"
#include "platform/shell/TempFiles.h"
#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/MachineInfo.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_FreeTextIndex.h"
#include "support/keyed/V5R_MapFile.h"
#include "support/online/NetworkFailure.h"
#include "support/streams/StreamSettings.h"
#include "support/streams/V5R_Fstream.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/app/SettledWindow.h"
#include "ui/app/ToolkitAssertions.h"
#include "ui/app/ToolkitEnvironment.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/ColorText.h"
#include "ui/dialogs/KvAbout.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/dialogs/KvSkinDlg.h"
#include "ui/view/KvView.h"

namespace fs = std::filesystem;

namespace {

// String ids in the resource module; start-up reads the two colours through UiResources and the
// rest through LoadString.
constexpr int kBackgroundColor = 178;
constexpr int kTextColor = 190;
constexpr int kLanguage = 207;
constexpr int kBookType = 292;
constexpr int kShrink = 326;
constexpr int kLogos = 327;
constexpr int kVersion = 1000;
constexpr std::uint32_t kRootCacheLimit = 15360000;
constexpr std::uint32_t kLowCacheLimit = 4096000;

std::string Lower(std::string text) {
    v5r::ToAsciiLower(text);
    return text;
}

}  // namespace

KvApp::KvApp() = default;

// The body runs before the members are destroyed, so clearing the pointers here keeps the
// libraries from holding the address of a dead resource module or cache.
KvApp::~KvApp() {
    UiResources::SetModule(nullptr);
    v5r::SetStreamCacheMgr(nullptr);
    v5r::SetIndexCacheMgr(nullptr);
    v5r::SetMapFileCacheMgr(nullptr);
    Kv::AppFileCache::SetFileCacheMgr(nullptr);
    PdfDocument::SetDefaultCacheMgr(nullptr);
    PdfDocument::SetDefaultAltCacheMgr(nullptr);
}

KvApp& KvApp::Get() { return wxGetApp(); }

void KvApp::SetUpLocale() {
    std::setlocale(LC_ALL, "");
    // Numbers in files, keys and settings never take the user's decimal comma.
    std::setlocale(LC_NUMERIC, "C");
}

// Both calls come before wxApp::Initialize so that the toolkit's own start already runs under
// them.
bool KvApp::Initialize(int& argc, wxChar** argv) {
    PrepareToolkitEnvironment();
    ToolkitAssertions::Install(ToolkitAssertions::Asked());
    return wxApp::Initialize(argc, argv);
}

bool KvApp::OnInit() {
    SetUpLocale();
    toolkitReady_ = std::chrono::system_clock::now();
    wxInitAllImageHandlers();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i].utf8_string());
    commandLine_ = KvCommandLine::Parse(arguments);
    Bind(wxEVT_IDLE, &KvApp::OnIdle, this);
    Bind(wxEVT_ACTIVATE_APP, &KvApp::OnActivateApp, this);
    if (InitInstance(commandLine_)) return true;
    // The toolkit runs no exit of its own after a failed start; an upgrade asked for while
    // opening the catalogue starts from here.
    RunExitSteps();
    return false;
}

bool KvApp::InitInstance(const KvCommandLine& commandLine) {
    InitVarolis();
    StoreArgs(commandLine);
    document_ = std::make_unique<KvDoc>(*this);
    const bool opened = commandLine.fileName.empty()
                            ? document_->OnNewDocument()
                            : document_->OnOpenDocument(commandLine.fileName);
    documentOpen_ = std::chrono::system_clock::now();
    // Ending here leaves frame_ null; OnInit then runs the exit steps.
    if (!opened) return false;
    frame_ = new KvFrame(*this, *document_);
    SetTopWindow(frame_);
    if (smallScreen_) frame_->Maximize();
    frame_->Show();
    frame_->Update();
    frame_->GetView()->FocusResultsOnReverseSearch();
    TellSettingsFault();
    return true;
}

void KvApp::TellSettingsFault() {
    const std::optional<v5r::FileFault> fault = preferences_.SettingsFault();
    if (!fault) return;
    // The text is copied because fault is gone by the time the queued call runs.
    CallAfter([this, text = std::string(fault->what())] { ShowTell(text, frame_); });
}

// Runs after InitVarolis has set the registry key. A switch that was not given makes no call, so
// its entry is not touched here.
void KvApp::StoreArgs(const KvCommandLine& commandLine) {
    if (commandLine.path) preferences_.SetArgsPath(*commandLine.path);
    if (commandLine.book) preferences_.SetArgsBook(*commandLine.book);
    if (commandLine.section) preferences_.SetArgsSection(*commandLine.section);
    if (commandLine.heading) preferences_.SetArgsHeading(*commandLine.heading);
}

void KvApp::InitVarolis() {
    programFolder_ = platform::registry::ModulePath().parent_path().string() + "/";
    resources_ = std::make_unique<Kv::ResourceModule>(fs::path(programFolder_) / "extres");
    UiResources::SetModule(resources_.get());
    // The lambda reads resources_ at each call; resources_ is declared before the factory and so
    // is destroyed after it.
    bookModelFactory_ = std::make_unique<Kv::Factory_for_Windows>(
        [this](int id) { return resources_->GetString(id); });
    preferences_.SetLanguage(v5r::AsciiUpperCopy(LoadString(kLanguage)));
    bookTypeText_ = Lower(LoadString(kBookType));
    shrinkSetting_ = v5r::AsciiUpperCopy(LoadString(kShrink));
    KvSkinDlg::SetColors(UiResources::LoadColor(kTextColor),
                         UiResources::LoadColor(kBackgroundColor));
    programVersion_ = v5r::Version(LoadString(kVersion));
    preferences_.ReadIniSettings();
    // The key is built from the client type and the component key, so the settings have to be read
    // first.
    preferences_.SetRegistryKey(RegistryKeyOf(preferences_));
    if (!V5R_Fstream::startup_http(0)) {
        throw V5R_EXCEPTION("KvApp::InitVarolis - V5R_Fstream::startup_http()");
    }
    // A size chosen before the start is kept; only a zero width asks the first display.
    if (screenWidth_ == 0) {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        SetScreenSize(screen.width, screen.height);
    }
    SetUpCaches();
    PdfDocument::SetReadCharacter('4');
    V5R_FreeTextIndex::hitLimit.Set(preferences_.GetClientType() == 3 ? 25000 : 5000);
    Kv::Libraries::Start();
    InstallNetworkFailureHandler();
}

// A width of 1024 is small but not narrow, 1023 is both and 1025 is neither. Nothing here sets
// logosAllowed_ back to true when a wider size follows.
void KvApp::SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
    v5r::MachineInfo_for_Windows::SetScreenSize(width, height);
    smallScreen_ = width <= 1024;
    narrowScreen_ = width < 1024;
    if (narrowScreen_ && LoadString(kLogos) == "NO") logosAllowed_ = false;
}

// Caches A and C share the root folder and its limit but differ in mode, while B has the Low
// folder and a smaller limit. GetProgId needs the component key, so this must follow
// ReadIniSettings.
void KvApp::SetUpCaches() {
    const fs::path root = platform::shell::UserCacheFolder(GetProgId());
    cacheRoot_ = root.string() + "/";
    roamingFolder_ = cacheRoot_ + "Roaming/";
    lowFolder_ = cacheRoot_ + "Low/";
    platform::shell::MakePrivateFolder(roamingFolder_);
    platform::shell::MakePrivateFolder(lowFolder_);
    cacheA_.SetDirectory(cacheRoot_);
    cacheA_.SetSizeLimit(kRootCacheLimit);
    cacheA_.SetMode(2);
    cacheC_.SetDirectory(cacheRoot_);
    cacheC_.SetSizeLimit(kRootCacheLimit);
    cacheC_.SetMode(3);
    cacheB_.SetDirectory(lowFolder_);
    cacheB_.SetSizeLimit(kLowCacheLimit);
    cacheB_.SetMode(3);
    v5r::SetStreamCacheMgr(&cacheA_);
    v5r::SetIndexCacheMgr(&cacheA_);
    Kv::AppFileCache::SetFileCacheMgr(&cacheA_);
    PdfDocument::SetDefaultCacheMgr(&cacheC_);
    v5r::SetMapFileCacheMgr(&cacheB_);
    PdfDocument::SetDefaultAltCacheMgr(&cacheB_);
}

std::string KvApp::GetProgId() const { return ProgIdOf(preferences_); }

std::string KvApp::ProgIdOf(const kvwin::Preferences_for_windows& preferences) {
    return "Varolis." + v5r::AsciiUpperCopy(preferences.GetComponentKey());
}

// For the component key "abc", client type 1 ends in the ProgID with "ABC"; other types end in
// "abc" as it stands.
std::string KvApp::RegistryKeyOf(const kvwin::Preferences_for_windows& preferences) {
    return "Morvant Software\\" + (preferences.GetClientType() == 1
                                        ? ProgIdOf(preferences)
                                        : preferences.GetComponentKey());
}

// Moves caches A and C together, while B stays in the Low folder. The book named in the
// preferences uses the root, other books the Roaming folder.
void KvApp::SelectCacheFolders(const std::string& bookCode) {
    const std::string& folder =
        bookCode == preferences_.GetBookCode() ? cacheRoot_ : roamingFolder_;
    cacheA_.SetDirectory(folder);
    cacheC_.SetDirectory(folder);
}

// Until InitVarolis has made resources_, the module held by UiResources answers instead.
std::string KvApp::LoadString(int id) const {
    const Kv::ResourceModule& module = resources_ ? *resources_ : UiResources::Module();
    return module.GetString(id).value_or("");
}

// "RGB(255,128,0)" gives 255 + 128 * 256 = 33023.
std::uint32_t KvApp::LoadColor(int id) const { return ColorText::ParseColorRef(LoadString(id)); }

std::array<std::uint8_t, 3> KvApp::LoadColorBytes(int id) const {
    return ColorText::ParseColorBytes(LoadString(id));
}

void KvApp::OnAppAbout() { KvAbout(frame_).ShowModal(); }
