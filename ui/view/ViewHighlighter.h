#pragma once
// The main view's highlighter and the page control's context menu: the highlighter button
// switches highlighting on the page on and off, and the view menu opened on the page offers
// "Delete Highlight" when a highlight note lies under the point it was opened at.

#include <wx/gdicmn.h>

#include <optional>

#include "ui/view/ViewIds.h"

class KvView;

class ViewHighlighter : private ViewIds {
public:
    explicit ViewHighlighter(KvView& view) : view_(view) {}
    ViewHighlighter(const ViewHighlighter&) = delete;
    ViewHighlighter& operator=(const ViewHighlighter&) = delete;

    // The highlighter on or off; on a cover the user is told that highlights cannot go there.
    void Toggle();
    bool IsOn() const { return on_; }
    // The context menu, opened at a point of the page control's window: the highlighter is
    // switched off first, and the chosen entry runs.
    void OpenContextMenu(const wxPoint& point);
    // Whether a highlight lies under the context menu's point (with highlights switched on).
    bool IsUnderRightClick();
    // Finds the highlight notes whose words lie under the context menu's point; with remove
    // they are deleted, the notes file written and the page and the note panes refreshed.
    // Whether one was found.
    bool DeleteAt(bool remove);

private:
    KvView& view_;
    bool on_ = false;
    // The point the context menu was opened at, while that menu is up.
    std::optional<wxPoint> rightClick_;
};
