/*
 * Turns a book position into an open section in the view, and supplies the catalogue and section
 * name that callers need for it. View changes and history changes are opened and closed in pairs,
 * and the early returns come before a pair is opened, so none is left open.
 */
#include "ui/tabs/directories/DirectoryOpening.h"

#include <wx/window.h>

#include <filesystem>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/Section.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/view/KvView.h"

namespace Tabs::Directories {

Kv::Archive* DocumentCatalogue(const KvView& view) { return view.GetDocument().GetCatalogue(); }

std::string CurrentSectionName(const KvView& view) {
    const Kv::Section* section = view.GetSection();
    return section ? section->GetName() : std::string();
}

void ShowDirectoryHelpPage(KvView& view, const wxWindow& pane) {
    // Panes are opened while their tab page is built, hidden or not; only a pane the user
    // sees shows the page.
    if (!pane.IsShownOnScreen()) return;
    const std::filesystem::path page =
        std::filesystem::path(KvApp::Get().GetProgramFolder()) / "xtr" / "mapus.htm";
    // With an error_code the test gives false for a path that can't be read instead of throwing,
    // so a failed lookup ends like a missing page.
    std::error_code error;
    if (!std::filesystem::is_regular_file(page, error)) return;
    view.BeginChange();
    view.ShowHtmlPage(page.string());
    view.EndChange();
}

bool OpenDirectory(KvView& view, const std::shared_ptr<Kv::Archive>& catalogue, std::size_t book,
                   const std::string& sectionName, bool checkCatalogue) {
    KvApp& app = KvApp::Get();
    Kv::Archive* target = catalogue ? catalogue.get() : DocumentCatalogue(view);
    Kv::Book* chosen = target ? target->GetBook(book) : nullptr;
    if (!chosen) return false;
    const v5r::Version& version = app.GetProgramVersion();
    if (checkCatalogue && target->IsNewerAppRequired(version)) {
        app.RunUpgrade(target);
        return false;
    }
    Kv::KvStateHistory& history = view.GetHistory();
    history.BeginChange();
    // Passes on the caller's pointer rather than target, so a null that stands for the document's
    // catalogue stays null here.
    const bool opened = view.OpenBookSectionOrUpgrade(catalogue, static_cast<std::int32_t>(book),
                                                      sectionName, KvView::kOpeningPage);
    history.EndChange();
    return opened;
}

}  // namespace Tabs::Directories
