#pragma once
// The production-mode state of the application: the production-tools switch that gates every
// other flag, the two page-control overlays, the mutually exclusive tool modes, the production
// log's counters and paths, and the status line written to the log at exit.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class ProductionModes {
public:
    enum Flag {
        kTools,
        kOverlayA,
        kOverlayB,
        kOnlineDisplayAd,
        kRasterize,
        kUrl,
        kMode3,
        kContinuousUrl,
        kDisplayAdLinking,
        kMode4,
        kMode5,
        kMode6,
        kFlagCount
    };

    bool Get(Flag flag) const { return flags_[flag]; }

    // Production tools on (every other flag off) or off (everything off); the new state.
    bool ToggleTools();
    // An overlay flips; the new state.
    bool ToggleOverlay(Flag overlay);
    // A tool mode flips; switching it on switches the other tool modes off (the overlays
    // stay). The new state.
    bool ToggleMode(Flag mode);
    // The flags of a production mode 0 to 6; any other mode switches everything off.
    void SetMode(int mode);
    void ClearAll();

    bool IsSelectionMode() const { return flags_[kTools] && flags_[kMode4]; }
    bool IsCommentMode() const { return flags_[kTools] && flags_[kMode5]; }
    bool IsContinuousUrlMode() const { return flags_[kTools] && flags_[kContinuousUrl]; }
    bool IsDisplayAdLinkingMode() const { return flags_[kTools] && flags_[kDisplayAdLinking]; }
    // True when the exit writes the status line: production tools on with mode 4, 5 or 6.
    bool WantsStatusLine() const;

    // The production log named by the book's production record, confined to the book's folder
    // ('\\' read as '/'); nothing when the path is empty, leads outside the folder or ends in a
    // link to nothing.
    static std::optional<std::string> ConfinedPath(const std::string& bookFolder,
                                                   const std::string& recordPath);
    // The log path cut before its last '.' with ".cmt"; empty as for SiblingOf.
    static std::string CommentPathOf(const std::string& logPath);
    // The log path cut before its last '.' with the extension, its links followed; empty when
    // the name has no '.' or the sibling leads out of the log's folder.
    static std::string SiblingOf(const std::string& logPath, const char* extension);

    // "COMPLETE\n" when done equals total, else "INCOMPLETE|done|total\n".
    std::string StatusLine() const;
    // Appends the status line to the log; a log that cannot be opened is skipped.
    void AppendStatusLine() const;

    std::string logPath;
    std::string commentPath;
    std::int32_t start = 0;
    std::int32_t total = 0;
    std::int32_t done = 0;
    bool refreshPending = false;

private:
    void ClearModes();

    std::array<bool, kFlagCount> flags_{};
};
