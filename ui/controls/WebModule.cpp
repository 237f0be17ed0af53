/*
 * Opens the web view module on first need and passes calls on to it through its table of
 * functions. One process-wide record holds the table, the outcome of the single attempt to open it
 * and the live controls. The Make functions trigger the opening and register what they get, and a
 * destroy handler takes each control off the list again, which lets AnyShownLoading walk the list
 * without meeting a dead pointer. The record has no lock.
 */
#include "ui/controls/WebModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/registry/IniFile.h"
#include "support/streams/Log.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/skin/CBannerCtrl.h"

namespace MFC_Controls {

namespace {

struct Module {
    // Set before the first attempt, so a failure is remembered and not retried.
    bool tried = false;
    const WebModuleCalls* calls = nullptr;
    // What the user is told; the log has the loader's own reason.
    std::string error;
    // The controls the module made that are not yet destroyed.
    std::vector<HtmlCtrl*> controls;
};

Module& TheModule() {
    static Module module;
    return module;
}

using Entry = const WebModuleCalls* (*)();

// A program linked with the module has it already; others open it beside themselves or where
// the installation put it.
void* OpenModule() {
    // With RTLD_NOLOAD this opens nothing: it yields a handle only when the module is already in
    // the process.
    if (void* handle = dlopen(WebModule::kFileName, RTLD_NOW | RTLD_NOLOAD)) return handle;
    const std::filesystem::path folder = platform::registry::ModulePath().parent_path();
    const std::vector<std::filesystem::path> places = {
        folder / WebModule::kFileName,
        (folder / VAROLIS_WEB_MODULE_FROM_PROGRAM / WebModule::kFileName).lexically_normal()};
    for (const std::filesystem::path& file : places) {
        std::error_code missing;
        // With an error code, a failed check counts as a missing file instead of throwing.
        if (!std::filesystem::exists(file, missing)) continue;
        // RTLD_NOW resolves the module's functions here, so a missing symbol fails the opening
        // with a reason and not a later call.
        if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        // Taken straight away, since reading the reason also clears it.
        const char* why = dlerror();
        v5r::Log("dlopen " + file.string() + ": " + (why ? why : "no reason given"));
        // The first file that exists decides: when it cannot be opened, the next place is not
        // tried.
        return nullptr;
    }
    v5r::Log("The web view module is neither at " + places.front().string() + " nor at " +
             places.back().string());
    return nullptr;
}

// Keeps the control among the made ones until its window is destroyed.
template <typename Control>
Control* Kept(Control* control) {
    if (!control) return nullptr;
    HtmlCtrl* kept = control;
    TheModule().controls.push_back(kept);
    kept->Bind(wxEVT_DESTROY, [kept](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events climb from child windows to their parents, so one from a window inside
        // the control can arrive here; only the control's own removes it.
        if (event.GetEventObject() != kept) return;
        std::vector<HtmlCtrl*>& controls = TheModule().controls;
        controls.erase(std::remove(controls.begin(), controls.end(), kept), controls.end());
    });
    return control;
}

}  // namespace

// Only reports; unlike Calls it does not open the module.
bool WebModule::IsLoaded() { return TheModule().calls != nullptr; }

const WebModuleCalls* WebModule::Calls() {
    Module& module = TheModule();
    if (module.tried) return module.calls;
    module.tried = true;
    if (void* handle = OpenModule()) {
        // A module without the entry function, or whose function returns null, ends in the same
        // error as a missing one. The handle is not closed after success, because the table points
        // into the module's code.
        auto entry = reinterpret_cast<Entry>(dlsym(handle, kEntry));
        if (entry) module.calls = entry();
    }
    if (!module.calls) {
        module.error = std::string("Web pages cannot be shown: the program's web view module ") +
                       kFileName + " could not be loaded.";
        v5r::Log(module.error);
    }
    return module.calls;
}

const std::string& WebModule::LoadError() { return TheModule().error; }

HtmlCtrl* WebModule::MakeHtmlCtrl(wxWindow* parent, int id, const wxPoint& pos,
                                  const wxSize& size) {
    const WebModuleCalls* calls = Calls();
    // When the module returns null, Kept passes it on without registering anything.
    return calls ? Kept(calls->makeHtml(parent, id, pos, size)) : nullptr;
}

HtmlCtrl* WebModule::MakeHtmlCtrlInPlace(int id, wxWindow* parent) {
    const WebModuleCalls* calls = Calls();
    return calls ? Kept(calls->makeHtmlInPlace(id, parent)) : nullptr;
}

CBannerCtrl* WebModule::MakeBanner(wxWindow* parent, int id, const wxPoint& pos,
                                   const wxSize& size) {
    const WebModuleCalls* calls = Calls();
    return calls ? Kept(calls->makeBanner(parent, id, pos, size)) : nullptr;
}

bool WebModule::AnyShownLoading() {
    const std::vector<HtmlCtrl*>& controls = TheModule().controls;
    // With no controls the answer is false, and a control still loading on a hidden tab or window
    // does not count.
    return std::any_of(controls.begin(), controls.end(), [](const HtmlCtrl* control) {
        return control->IsShownOnScreen() && control->IsLoading();
    });
}

// A control exists only when the module made it, so the calls are there.
void WebModule::Navigate(HtmlCtrl& control, const std::string& address) {
    Calls()->navigate(control, address);
}

// Like the other members that take a control, this uses the table without a null test, so the
// control must come from one of the Make functions.
void WebModule::AddTrustedFolder(HtmlCtrl& control, const std::string& folder) {
    Calls()->addTrustedFolder(control, folder);
}

void WebModule::WhenLoaded(HtmlCtrl& control, std::function<void()> loaded) {
    Calls()->whenLoaded(control, std::move(loaded));
}

bool WebModule::LoadBanner(CBannerCtrl& banner, bool force) {
    return Calls()->loadBanner(banner, force);
}

int WebModule::ImageWidth(const CBannerCtrl& banner) { return Calls()->imageWidth(banner); }

int WebModule::ImageHeight(const CBannerCtrl& banner) { return Calls()->imageHeight(banner); }

}  // namespace MFC_Controls
