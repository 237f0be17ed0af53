#pragma once
// What the main view asks of the application that holds it, beyond what the dialogs ask: the
// settings and caches start-up chose, the production modes, and the steps that are the
// application's own (the about box, an upgrade, the first paint, the close). The application
// object implements it; the view, below it, never names the application.

#include <memory>
#include <string>

#include "ui/dialogs/DialogHost.h"

class KvView;
class ProductionModes;
class V5R_CacheMgr;
namespace Kv {
class Archive;
class BannerClock;
class Book;
}  // namespace Kv
namespace v5r {
class Version;
}

class ViewHost : public DialogHost {
public:
    // The view the application's hot keys and exit steps go to; null once it went.
    virtual KvView* GetView() = 0;
    virtual void SetView(KvView* view) = 0;

    virtual const std::string& GetProgramFolder() const = 0;
    virtual const v5r::Version& GetProgramVersion() const = 0;
    virtual const std::string& GetShrinkSetting() const = 0;
    virtual bool IsSmallScreen() const = 0;
    virtual bool IsNarrowScreen() const = 0;
    virtual bool AreLogosAllowed() const = 0;
    // The time source of the view's banner rotation.
    virtual const std::shared_ptr<Kv::BannerClock>& GetBannerClock() const = 0;
    virtual V5R_CacheMgr& GetCacheB() = 0;
    virtual void SelectCacheFolders(const std::string& bookCode) = 0;

    virtual ProductionModes& Production() = 0;
    // Mode 0 to 6 with the book whose production record names the log; other modes switch
    // production off.
    virtual void SetProductionMode(int mode, Kv::Book* book) = 0;
    // Set while the tear-pages tree removes an item.
    virtual bool IsTearPagesBusy() const = 0;

    virtual void OnAppAbout() = 0;
    // Asks the user to upgrade when the catalogue needs a newer program.
    virtual int RunUpgrade(Kv::Archive* catalogue) = 0;
    // The first page, cover or web page has shown; false when the program ends there.
    virtual bool OnFirstPaint() = 0;
    // Ends the program when a reader thread met a network failure whose end is still queued.
    virtual void EndOnPendingNetworkFailure() = 0;
    virtual void SetClosePending() = 0;

protected:
    ~ViewHost() = default;
};
