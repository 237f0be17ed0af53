#pragma once
// The application object: start-up and configuration, the resource module, the preferences,
// the download caches, the production modes, the guarded run loop, the hot keys and the exit.
//
// Start-up keeps the order of the program's steps without the component-object ones (class id,
// registration, automation, hosting in a browser), which have nothing to stand on here.

#include <wx/app.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "book/BookFactory.h"
#include "book/FontInstaller.h"
#include "book/Preferences_for_windows.h"
#include "book/sections/BannerClock.h"
#include "resources/ResourceModule.h"
#include "support/core/Version.h"
#include "support/online/Factory.h"
#include "support/online/V5R_CacheMgr.h"
#include "ui/app/CommandLine.h"
#include "ui/view/ProductionModes.h"
#include "ui/view/ViewHost.h"

namespace Kv {
class Archive;
class Book;
}  // namespace Kv
class KvDoc;
class KvFrame;
class KvView;
class SettledWindow;
class wxImage;

class KvApp : public wxApp, public ViewHost {
public:
    KvApp();
    ~KvApp() override;

    static KvApp& Get();

    // The toolkit's entry points: its own start (in the environment PrepareToolkitEnvironment
    // sets), start-up, the guarded loop, the exit, the hot keys.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    int FilterEvent(wxEvent& event) override;
    // A handler's v5r::FileFault is told over the main window and the loop goes on; anything
    // else goes on to the guard of OnRun, which ends the program. The toolkit calls it from
    // inside its catch block for the handlers of window events and timers, in the loops of
    // modal windows too; ProcessPendingEvents does the same for queued calls, which the
    // toolkit runs outside that guard.
    bool OnExceptionInMainLoop() override;
    void ProcessPendingEvents() override;
    bool StoreCurrentException() override;
    void RethrowStoredException() override;

    // The start-up sequence on a parsed command line; false ends the program.
    bool InitInstance(const KvCommandLine& commandLine);
    // The configuration step; throws V5R_EXCEPTION.
    void InitVarolis();
    // The command line's catalogue request into the profile's "ARGS" group.
    void StoreArgs(const KvCommandLine& commandLine);

    std::string GetProgId() const;
    static std::string ProgIdOf(const kvwin::Preferences_for_windows& preferences);
    // The program's key in the profile ("Morvant Software\" and the ProgID or the component
    // key, by the client type of the settings file beside the program).
    static std::string RegistryKeyOf(const kvwin::Preferences_for_windows& preferences);
    void SelectCacheFolders(const std::string& bookCode) override;
    const std::string& GetProgramFolder() const override { return programFolder_; }
    const std::string& GetShrinkSetting() const override { return shrinkSetting_; }
    // The client type string 292 gives ("directory", "catalog", "textbook"), lower case.
    const std::string& GetBookTypeText() const override { return bookTypeText_; }
    const v5r::Version& GetProgramVersion() const override { return programVersion_; }
    const std::string& GetCacheRoot() const { return cacheRoot_; }
    const std::string& GetRoamingFolder() const { return roamingFolder_; }
    const std::string& GetLowFolder() const { return lowFolder_; }
    V5R_CacheMgr& GetCacheA() { return cacheA_; }
    V5R_CacheMgr& GetCacheB() override { return cacheB_; }
    V5R_CacheMgr& GetCacheC() { return cacheC_; }
    kvwin::Preferences_for_windows& GetPreferences() override { return preferences_; }
    const Kv::ResourceModule& GetResources() const { return *resources_; }
    bool IsSmallScreen() const override { return smallScreen_; }
    bool IsNarrowScreen() const override { return narrowScreen_; }
    bool AreLogosAllowed() const override { return logosAllowed_; }
    // The time source of the view's banner rotation: the wall clock unless a test sets its own
    // before the view is made.
    const std::shared_ptr<Kv::BannerClock>& GetBannerClock() const override { return bannerClock_; }
    void SetBannerClock(std::shared_ptr<Kv::BannerClock> clock) { bannerClock_ = std::move(clock); }
    bool IsMagnifierAvailable() const override { return magnifierAvailable_; }
    void SetMagnifierAvailable(bool on) { magnifierAvailable_ = on; }

    // The string; empty when missing.
    std::string LoadString(int id) const override;
    // "RGB(r,g,b)" strings as colour values (red | green << 8 | blue << 16) and as bytes.
    std::uint32_t LoadColor(int id) const;
    std::array<std::uint8_t, 3> LoadColorBytes(int id) const;

    // The screen size the start-up measured (the toolkit's, or the tests' choice).
    void SetScreenSize(int width, int height);
    int GetScreenWidth() const { return screenWidth_; }
    int GetScreenHeight() const { return screenHeight_; }

    KvDoc* GetDocument() { return document_.get(); }
    KvFrame* GetFrame() { return frame_; }
    KvView* GetView() override { return view_; }
    void SetView(KvView* view) override { view_ = view; }

    // Production modes and the hot keys that switch them.
    ProductionModes& Production() override { return production_; }
    bool IsSelectionMode() const { return production_.IsSelectionMode(); }
    bool IsCommentMode() const { return production_.IsCommentMode(); }
    bool IsContinuousUrlMode() const { return production_.IsContinuousUrlMode(); }
    bool IsDisplayAdLinkingMode() const { return production_.IsDisplayAdLinkingMode(); }
    // Mode 0 to 6 with the book whose production record names the log; other modes switch
    // production off. A log path that leads outside the book's folder is refused with a
    // message and no log is kept.
    void SetProductionMode(int mode, Kv::Book* book) override;
    // True when the key-down event was a hot key and is consumed.
    bool HandleHotKey(const wxKeyEvent& event);
    // Page Up or Page Down for the view; true when the key is consumed.
    bool HandlePageKey(int key);

    void OnAppAbout() override;
    // Set when the main frame goes; the next idle pass ends the loop.
    void SetClosePending() override { closePending_ = true; }
    void ClearClosePending() { closePending_ = false; }
    bool IsClosePending() const { return closePending_; }
    // Called by the view when its first page, cover or web page has shown; false when the
    // program ends there (--first-paint-quit).
    bool OnFirstPaint() override;
    // Set while the tear-pages tree removes an item: the view's idle step then does nothing,
    // so it never works on a book or section that is half removed.
    void SetTearPagesBusy(bool busy) { tearPagesBusy_ = busy; }
    bool IsTearPagesBusy() const override { return tearPagesBusy_; }

    // Upgrades. RunUpgrade asks the user when a catalogue or book needs a newer program:
    // kUpgradeArranged (the program then ends and StartUpgrade runs at exit), kUpgradeDeclined,
    // or kUpgradeNotAllowed when the preferences forbid upgrades. StartUpgrade downloads the
    // upgrade program into a private folder, verifies its signature, writes the upgrade record
    // (ClientType 1) and has the process replaced by it at exit; true when that is arranged.
    int RunUpgrade(Kv::Archive* catalogue) override;
    bool StartUpgrade();
    bool IsUpgradePending() const { return upgradePending_; }
    void ClearUpgradePending() { upgradePending_ = false; }
    const std::string& GetUpgradeAddress() const { return upgradeAddress_; }
    const std::string& GetUpgradeProgram() const { return upgradeProgram_; }
    const std::string& GetUpgradeArguments() const { return upgradeArguments_; }
    // The registry record the installer reads: "Upgrade", "tempURL", "tempCKey" and
    // "tempDisplayName" under HKEY_LOCAL_MACHINE "SOFTWARE\Morvant Software\ZEQ".
    static constexpr const char* kUpgradeRecordKey = "SOFTWARE\\Morvant Software\\ZEQ";
    void WriteUpgradeRecord();
    // The private folder that downloaded upgrade programs are written into.
    std::string GetUpgradeFolder() const;

    static constexpr int kUpgradeNotAllowed = 2;
    static constexpr int kUpgradeArranged = 6;
    static constexpr int kUpgradeDeclined = 7;

    // Desktop shortcuts (desktop entries in the user's desktop folder) that open a catalogue
    // with this program. False when the desktop folder is missing or a file cannot be written.
    bool UpdateDesktopShortcut(const std::string& name, const std::string& programPath,
                               const std::vector<std::string>& arguments,
                               const std::string& description, const std::string& iconPath);
    bool CreateDesktopShortcut(const std::string& name, const std::string& catalogue,
                               const std::string& iconFile);
    static bool RemoveDesktopShortcuts();
    // The command line's unregistration: unless an upgrade is in progress (the upgrade record
    // reads "1"), the program's desktop shortcuts, its settings (the profile key) and the
    // upgrade record are removed. It needs neither the toolkit nor a display: an uninstaller
    // runs it before the program's window could start. It removes what exists and makes no
    // file. The exit status of the run: 0, or 1 when the settings could not be removed, which
    // standard error then says.
    static int UnregisterServer();

    // The message of the run-loop guard for an error text.
    std::string GuardMessage(const std::string& error) const;
    // Reports an error that left a handler, cleans up as a normal exit does, and gives the
    // exit status of a failed run.
    int EndOnError(const std::string& error);
    // The network-failure handler's end: the message on the user-interface thread, the
    // clean-up of a normal exit, and the status kNetworkFailureStatus.
    void EndOnNetworkFailure(const std::string& message);
    // On the user-interface thread: ends the program as above when a reader thread met a
    // network failure whose end is still queued (the thread waits for it).
    void EndOnPendingNetworkFailure() override;

    // The user's locale for text, the "C" locale for numbers.
    static void SetUpLocale();

    static constexpr int kErrorStatus = 1;
    static constexpr int kNetworkFailureStatus = 3;

private:
    void SetUpCaches();
    void InstallNetworkFailureHandler();
    void ShowTell(const std::string& text, wxWindow* parent = nullptr);
    // Tells a file's fault that reached the run loop over the main window, unless the same fault
    // is being told already (a window painted again under the message meets it once more).
    void TellFileFault(const std::string& text);
    // A settings file found to be no settings file was read as empty and is replaced on the
    // next write: told once, over the shown window, after the start.
    void TellSettingsFault();
    bool ToggleToolMode(ProductionModes::Flag flag, const char* name);
    void ToggleProductionTools();
    void ToggleOverlay(ProductionModes::Flag overlay);
    bool ToggleDisplayAdLinking();
    // The View tab's panes made anew and its production pane listing the ads not found.
    void ListAdsNotFound();
    void ClearCache();
    void OnIdle(wxIdleEvent& event);
    void OnActivateApp(wxActivateEvent& event);
    // The steps every exit shares: the production log's status line, the private fonts and
    // the user's settings. Runs once.
    void RunExitSteps();
    void WriteTimings();
    void TakeScreenshot();
    void SaveScreenshot(const wxImage& picture);

    std::unique_ptr<Kv::ResourceModule> resources_;
    std::string bookTypeText_;
    v5r::Version programVersion_;
    bool magnifierAvailable_ = true;
    V5R_CacheMgr_for_Windows cacheA_;
    V5R_CacheMgr_for_Windows cacheB_;
    V5R_CacheMgr_for_Windows cacheC_;
    std::string cacheRoot_;
    std::string roamingFolder_;
    std::string lowFolder_;
    std::string programFolder_;
    KvView* view_ = nullptr;
    v5r::Factory_for_Windows platformFactory_;
    kvwin::Preferences_for_windows preferences_;
    Kv::FontInstaller fontInstaller_;
    std::unique_ptr<Kv::Factory_for_Windows> bookModelFactory_;
    bool tearPagesBusy_ = false;
    bool closePending_ = false;
    bool upgradePending_ = false;
    std::string upgradeAddress_;
    std::string upgradeProgram_;
    std::string upgradeArguments_;
    bool narrowScreen_ = false;
    bool smallScreen_ = false;
    bool logosAllowed_ = true;
    std::shared_ptr<Kv::BannerClock> bannerClock_ = Kv::BannerClock::System();
    std::string shrinkSetting_ = "SHRINK";
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    ProductionModes production_;
    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    KvCommandLine commandLine_;
    bool cleanedUp_ = false;
    // The message of a network failure a reader thread met, until the program ends on it.
    std::mutex pendingFailureLock_;
    std::optional<std::string> pendingFailure_;
    bool firstPaintSeen_ = false;
    // The watch of a start that ends once its window has settled.
    std::unique_ptr<SettledWindow> settledWatch_;
    std::exception_ptr storedException_;
    // The files' faults the run loop tells now, each until the loop has handled what came while
    // its message was up.
    std::vector<std::string> faultsTold_;
    std::chrono::system_clock::time_point toolkitReady_;
    std::chrono::system_clock::time_point documentOpen_;
    std::chrono::system_clock::time_point firstPaint_;
};

wxDECLARE_APP(KvApp);
