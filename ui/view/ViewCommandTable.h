#pragma once
// The main view's commands: the one table of them, each entry a toolbar button (0 for none), a
// view-menu entry (0 for none), what it does and when it can run (null: always); and the
// toolbar buttons' enabled states, decided from the table and what the view shows.

#include <vector>

#include "ui/view/ViewIds.h"

class KvView;
namespace Kv {
class KvStateHistory;
}

class ViewCommandTable : private ViewIds {
public:
    struct Command {
        int id;
        int menuId;
        void (*run)(KvView&);
        bool (*enabled)(ViewCommandTable&);
        // The command draws or reads the shown page again: it runs once the view has read the
        // section's file again when it changed (ViewSectionReads::ReadsShownSection), and not when
        // the file cannot be read, which is told.
        bool readsShownPage = false;
    };
    static const std::vector<Command>& Table();

    explicit ViewCommandTable(KvView& view);
    ViewCommandTable(const ViewCommandTable&) = delete;
    ViewCommandTable& operator=(const ViewCommandTable&) = delete;

    // Runs the command of a button or menu id if it can run now; false for an id of no command.
    bool Run(int id);
    // Whether the command of a button or menu id can run now; false for an id of no command.
    bool IsEnabled(int id);
    // Every toolbar button's enabled state from what the view shows.
    void UpdateButtonStates();
    // Set while an image cover shows in the web control, which still counts as a cover.
    void SetCoverInWebControl(bool on) { coverInWebControl_ = on; }

private:
    // Which of the page buttons and the page box can be used.
    struct PageTurns {
        bool previous = false;
        bool box = false;
        bool next = false;
    };
    static const Command* Find(int id);
    bool IsCoverShown() const;
    PageTurns GetPageTurns();
    void UpdatePageButtons();
    bool IsPageShown() const;
    bool CanZoomIn();
    bool CanZoomOut();
    bool CanExportPage();
    void UpdateListingButtons();

    KvView& view_;
    Kv::KvStateHistory& history_;
    bool coverInWebControl_ = false;
};
