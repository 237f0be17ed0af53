// The application's run loop under its error guard, the hot keys, idle work, production modes
// and the exit.
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <thread>

#include "book/Book.h"
#include "indexes/Libraries.h"
#include "support/core/FileFault.h"
#include "support/core/MachineInfo.h"
#include "support/core/NumberText.h"
#include "support/core/V5R_Exception.h"
#include "support/online/NetworkFailure.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/streams/Log.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvFrame.h"
#include "ui/app/SettledWindow.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/view/KvView.h"
#include "ui/view/StrayPresses.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMessageBox = 392;
constexpr int kUnknownError = 134;
constexpr int kHelpDesk = 258;
constexpr int kHelpDeskNumber = 260;
constexpr int kErrorIntro = 261;
constexpr int kClearCacheQuestion = 183;
constexpr int kToolsOn = 173;
constexpr int kToolsOff = 174;

std::string HelpDesk(const std::string& format, const std::string& number) {
    const std::size_t mark = format.find("%s");
    if (mark == std::string::npos) return format;
    return format.substr(0, mark) + number + format.substr(mark + 2);
}

void FrameworkMessage(const std::string& text) {
    wxMessageDialog(nullptr, wxString::FromUTF8(text), wxS("Varolis"), wxOK).ShowModal();
}

long long Milliseconds(std::chrono::system_clock::time_point point) {
    return std::chrono::duration_cast<std::chrono::microseconds>(point.time_since_epoch()).count();
}

}  // namespace

// A file's fault that reached the loop came from data the program does not control (a damaged,
// missing or changed book file on a road that did not tell it where it was read): it is told as
// file faults are, and the loop goes on. Anything else is the program's own fault and is thrown
// on to the guard.
bool KvApp::OnExceptionInMainLoop() {
    try {
        throw;
    } catch (const v5r::FileFault& fault) {
        TellFileFault(fault.what());
        return true;
    }
}

// Queued calls (CallAfter) and posted events run here, outside the toolkit's guard of the
// handlers of window events: a file's fault from one is told as above, and the calls queued after
// it run at the next pass, which is asked for at once.
void KvApp::ProcessPendingEvents() {
    try {
        wxApp::ProcessPendingEvents();
    } catch (const v5r::FileFault& fault) {
        TellFileFault(fault.what());
        WakeUpIdle();
    }
}

void KvApp::TellFileFault(const std::string& text) {
    if (std::find(faultsTold_.begin(), faultsTold_.end(), text) != faultsTold_.end()) return;
    faultsTold_.push_back(text);
    ShowTell(text, GetTopWindow());
    CallAfter([this, text] { std::erase(faultsTold_, text); });
}

bool KvApp::StoreCurrentException() {
    storedException_ = std::current_exception();
    return true;
}

void KvApp::RethrowStoredException() {
    if (!storedException_) return;
    std::exception_ptr stored = storedException_;
    storedException_ = nullptr;
    std::rethrow_exception(stored);
}

int KvApp::OnRun() {
    try {
        return wxApp::OnRun();
    } catch (const V5R_EXCEPTION& error) {
        return EndOnError(error.what());
    } catch (const std::string& error) {
        return EndOnError(error);
    } catch (const char* error) {
        return EndOnError(error ? error : "");
    } catch (...) {
        return EndOnError("Internal Application Error");
    }
}

std::string KvApp::GuardMessage(const std::string& error) const {
    return LoadString(kErrorIntro) + error + "\n\n" +
           HelpDesk(LoadString(kHelpDesk), LoadString(kHelpDeskNumber)) + "\n";
}

int KvApp::EndOnError(const std::string& error) {
    if (frame_) frame_->Hide();
    ShowTell(GuardMessage(error.empty() ? LoadString(kUnknownError) : error));
    RunExitSteps();
    return kErrorStatus;
}

void KvApp::ShowTell(const std::string& text, wxWindow* parent) {
    KvAskTellDlg(kMessageBox, parent).Tell(text);
}

void KvApp::InstallNetworkFailureHandler() {
    v5r::NetworkFailureHandler handler;
    handler.end = [this](v5r::NetworkFailureKind kind, const std::string& message) {
        // Reads the program cancelled itself fail to their callers; the program goes on.
        if (kind == v5r::NetworkFailureKind::Cancelled) return;
        EndOnNetworkFailure(message);
    };
    handler.askRetry = [](const std::string&) { return false; };
    v5r::SetNetworkFailureHandler(handler);
}

void KvApp::EndOnNetworkFailure(const std::string& message) {
    if (!wxIsMainThread()) {
        {
            std::lock_guard<std::mutex> lock(pendingFailureLock_);
            if (!pendingFailure_) pendingFailure_ = message;
        }
        CallAfter([this, message] { EndOnNetworkFailure(message); });
        // The program ends on the user-interface thread; this reader waits for it.
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    {
        std::lock_guard<std::mutex> lock(pendingFailureLock_);
        pendingFailure_.reset();
    }
    if (frame_) frame_->Hide();
    ShowTell(message);
    RunExitSteps();
    std::fflush(nullptr);
    std::exit(kNetworkFailureStatus);
}

void KvApp::EndOnPendingNetworkFailure() {
    std::optional<std::string> message;
    {
        std::lock_guard<std::mutex> lock(pendingFailureLock_);
        message = pendingFailure_;
    }
    if (message) EndOnNetworkFailure(*message);
}

int KvApp::OnExit() {
    RunExitSteps();
    return wxApp::OnExit();
}

void KvApp::RunExitSteps() {
    if (cleanedUp_) return;
    cleanedUp_ = true;
    if (production_.WantsStatusLine()) production_.AppendStatusLine();
    if (upgradePending_) StartUpgrade();
    Kv::Libraries::Stop();
    if (document_) preferences_.ClearFirstRun();
}

void KvApp::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (!closePending_ && !upgradePending_) return;
    closePending_ = false;
    ExitMainLoop();
}

void KvApp::OnActivateApp(wxActivateEvent& event) {
    if (event.GetActive())
        Kv::FontInstaller::InstallAll();
    else
        Kv::FontInstaller::UninstallAll();
    event.Skip();
}

int KvApp::FilterEvent(wxEvent& event) {
    if (event.GetEventCategory() == wxEVT_CATEGORY_USER_INPUT) {
        if (auto* mouse = dynamic_cast<wxMouseEvent*>(&event)) {
            return StrayPresses::Redeliver(*mouse) ? Event_Processed : Event_Skip;
        }
    }
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP) return Event_Skip;
    const auto& key = static_cast<wxKeyEvent&>(event);
    if (key.GetKeyCode() == WXK_ESCAPE) {
        v5r::MachineInfo_for_Windows::SetEscapeDown(type == wxEVT_KEY_DOWN);
    }
    if (type != wxEVT_KEY_DOWN) return Event_Skip;
    if (key.GetKeyCode() == WXK_ESCAPE && production_.IsContinuousUrlMode() && view_) {
        view_->GetProduction().AddLinkAnnotation();
        return Event_Processed;
    }
    if ((key.GetKeyCode() == WXK_PAGEUP || key.GetKeyCode() == WXK_PAGEDOWN) &&
        HandlePageKey(key.GetKeyCode())) {
        return Event_Processed;
    }
    if (key.GetKeyCode() == WXK_TAB && key.RawControlDown() && view_) {
        view_->SelectNextTab();
        return Event_Processed;
    }
    return HandleHotKey(key) ? Event_Processed : Event_Skip;
}

// Page Up and Page Down scroll the view's page whichever control of the main window has the
// focus, and the focus stays there. The key then goes on to that control, unless it is the PDF
// page control, which would scroll the page a second time.
bool KvApp::HandlePageKey(int key) {
    wxWindow* focus = wxWindow::FindFocus();
    if (!view_ || !focus || wxGetTopLevelParent(focus) != wxGetTopLevelParent(view_)) return false;
    view_->OnPageKey(key);
    if (wxWindow::FindFocus() != focus) focus->SetFocus();
    const wxWindow* page = view_->GetPageControl();
    return page && (focus == page || page->IsDescendant(focus));
}

bool KvApp::HandleHotKey(const wxKeyEvent& event) {
    if (!event.RawControlDown() || !event.ShiftDown()) return false;
    const bool tools = production_.Get(ProductionModes::kTools);
    switch (event.GetKeyCode()) {
        case 'A':
            OnAppAbout();
            return true;
        case 'C':
            ClearCache();
            return true;
        case 'P':
            ToggleProductionTools();
            return true;
        case 'I':
            if (tools) ToggleOverlay(ProductionModes::kOverlayA);
            return true;
        case 'T':
            if (tools) ToggleOverlay(ProductionModes::kOverlayB);
            return true;
        case 'O':
            return ToggleToolMode(ProductionModes::kOnlineDisplayAd, "Online Display Ad");
        case 'R':
            return ToggleToolMode(ProductionModes::kRasterize, "Rasterize selection");
        case 'U':
            return ToggleToolMode(ProductionModes::kUrl, "URL");
        case 'W':
            ToggleToolMode(ProductionModes::kContinuousUrl, "Continuous URL");
            if (view_) {
                if (tools) view_->ApplyLinkStyle(production_.IsContinuousUrlMode());
                view_->GetPageControl()->Refresh(false);
            }
            return true;
        case 'D':
            return ToggleDisplayAdLinking();
        default:
            return false;
    }
}

bool KvApp::ToggleToolMode(ProductionModes::Flag flag, const char* name) {
    if (!production_.Get(ProductionModes::kTools)) return true;
    const bool on = production_.ToggleMode(flag);
    FrameworkMessage(std::string(name) + " mode has been " + (on ? "ACTIVATED." : "DE-ACTIVATED."));
    return true;
}

// On, the View tab's panes are made anew with the production pane, which lists the section's
// ads not found; off, that list is emptied and single pages shown.
bool KvApp::ToggleDisplayAdLinking() {
    if (!production_.Get(ProductionModes::kTools)) return true;
    const bool on = production_.ToggleMode(ProductionModes::kDisplayAdLinking);
    if (!on) {
        production_.refreshPending = true;
        if (view_) view_->GetProduction().GetHost().ClearPane();
        if (view_) view_->SetFacingPages(false);
    }
    FrameworkMessage(std::string("Display Ad Linking mode has been ") +
                     (on ? "ACTIVATED." : "DE-ACTIVATED."));
    if (on) ListAdsNotFound();
    return true;
}

void KvApp::ListAdsNotFound() {
    production_.refreshPending = false;
    if (!view_) return;
    wxBusyCursor wait;
    view_->OnFitPage();
    view_->GetProduction().RebuildViewPanes();
    view_->GetProduction().GetHost().CheckAllPane();
}

// The overlay drawn over the page or not; while it is on the caret layer is off.
void KvApp::ToggleOverlay(ProductionModes::Flag overlay) {
    const bool on = production_.ToggleOverlay(overlay);
    if (!view_) return;
    MFC_Controls::PdfCtrl& page = *view_->GetPageControl();
    if (on) {
        page.DisableTextLayer();
    } else {
        page.EnableTextLayer();
    }
    view_->GetProduction().ApplyOverlays();
}

void KvApp::ToggleProductionTools() {
    if (production_.Get(ProductionModes::kTools) && view_) view_->EndProductionTools();
    if (production_.Get(ProductionModes::kDisplayAdLinking)) {
        production_.refreshPending = true;
        if (view_) view_->GetProduction().GetHost().ClearPane();
    }
    const bool on = production_.ToggleTools();
    if (view_) view_->GetProduction().ApplyOverlays();
    FrameworkMessage(LoadString(on ? kToolsOn : kToolsOff));
}

void KvApp::ClearCache() {
    if (KvAskTellDlg(kMessageBox, frame_).AskYesNo(LoadString(kClearCacheQuestion)) !=
        KvSkinDlg::IDYES) {
        return;
    }
    for (const std::string& folder : {cacheRoot_, roamingFolder_, lowFolder_}) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.is_regular_file(error)) fs::remove(entry.path(), error);
        }
    }
}

void KvApp::SetProductionMode(int mode, Kv::Book* book) {
    const bool on = mode >= 0 && mode <= 6;
    // Switching on or off, the window shows the whole page as large as the screen allows.
    if (view_) {
        view_->OnFitPage();
        if (frame_) {
            frame_->Maximize();
            frame_->Update();
        }
    }
    production_.SetMode(mode);
    if (view_) view_->GetProduction().ApplyOverlays();
    if (view_ && on) view_->UpdateControlStates();
    if (view_ && (mode == 1 || mode == 4)) {
        view_->GetPageControl()->DisableTextLayer();
        view_->GetPageControl()->Refresh(false);
    }
    if (view_ && mode == 5) view_->SetCommentKind(0);
    if (view_ && mode == 6) {
        wxBusyCursor wait;
        view_->GetProduction().RebuildViewPanes();
    }
    if (mode == 0) ListAdsNotFound();
    if (mode < 4 || mode > 6 || !book) return;
    const std::optional<std::string> log =
        ProductionModes::ConfinedPath(book->GetFolder(), book->GetProductionFile2());
    if (!log) {
        // Logging and clean-up without their file would do nothing and report success.
        production_.logPath.clear();
        production_.commentPath.clear();
        SetProductionMode(-1, nullptr);
        ShowTell("The production log " + book->GetProductionFile2() +
                     " lies outside the book's folder and is not written.\nProduction Mode has "
                     "been turned off.",
                 frame_);
        return;
    }
    production_.logPath = *log;
    production_.start = v5r::ParseLeadingInt(book->GetProductionFile3());
    production_.total = v5r::ParseLeadingInt(book->GetProductionFile4());
    if (mode == 5) production_.commentPath = ProductionModes::CommentPathOf(*log);
}

bool KvApp::OnFirstPaint() {
    if (firstPaintSeen_) return true;
    firstPaintSeen_ = true;
    firstPaint_ = std::chrono::system_clock::now();
    WriteTimings();
    if (commandLine_.quitWhenSettled && frame_) {
        settledWatch_ = std::make_unique<SettledWindow>(
            *frame_, SettledWindow::kLimit, [this] { return view_ && view_->HasSettled(); },
            [this](const wxImage& picture, bool settled) {
                if (!settled) {
                    std::cerr << "The window had not settled after "
                              << SettledWindow::kLimit.count()
                              << " seconds: its picture shows it as it stood then.\n";
                }
                SaveScreenshot(picture);
                ExitMainLoop();
            });
        return true;
    }
    if (!commandLine_.screenshotPath.empty()) TakeScreenshot();
    if (!commandLine_.quitAfterFirstPaint) return true;
    ExitMainLoop();
    return false;
}

void KvApp::WriteTimings() {
    if (commandLine_.timingsPath.empty()) return;
    std::ofstream out(commandLine_.timingsPath);
    out << "toolkit_ready_us " << v5r::IntToString(Milliseconds(toolkitReady_)) << "\n"
        << "document_open_us " << v5r::IntToString(Milliseconds(documentOpen_)) << "\n"
        << "first_paint_us " << v5r::IntToString(Milliseconds(firstPaint_)) << "\n";
    // The size of the page picture the first paint showed, for a side-by-side render of the same
    // page at the same size; none when it showed no page.
    MFC_Controls::PageCtrl* page = view_ ? view_->GetCurrentPageControl() : nullptr;
    if (!page || !page->IsShown() || !page->GetLayout().hasPage) return;
    out << "first_page_width_px " << page->GetLayout().imageWidth << "\n"
        << "first_page_height_px " << page->GetLayout().imageHeight << "\n";
}

void KvApp::TakeScreenshot() {
    if (!frame_) return;
    frame_->Update();
    wxYield();
    const wxRect rect = frame_->GetScreenRect();
    wxBitmap picture(rect.GetSize(), 24);
    wxMemoryDC memory(picture);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    SaveScreenshot(picture.ConvertToImage());
}

void KvApp::SaveScreenshot(const wxImage& picture) {
    if (commandLine_.screenshotPath.empty()) return;
    if (!picture.SaveFile(wxString::FromUTF8(commandLine_.screenshotPath), wxBITMAP_TYPE_PNG)) {
        v5r::Log("The screenshot " + commandLine_.screenshotPath + " could not be written");
    }
}
