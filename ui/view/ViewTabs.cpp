/*
 * Holds the installed maker in a function-local static, made on first use, and builds the tabs
 * through it.
 */
#include "ui/view/ViewTabs.h"

ViewTabs::Maker& ViewTabs::InstalledMaker() {
    static Maker maker;
    return maker;
}

void ViewTabs::InstallMaker(Maker maker) { InstalledMaker() = std::move(maker); }

std::unique_ptr<ViewTabs> ViewTabs::Make(KvView& view, int stripId) {
    const Maker& maker = InstalledMaker();
    return maker ? maker(view, stripId) : nullptr;
}
