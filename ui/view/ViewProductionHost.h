#pragma once
// The main view's answers to the PDF page control's production tools: the tool of the
// application's production flags, the program's message boxes and prompts, and the book's
// production log and comment file as the application keeps them (inside the book's folder).

#include "ui/controls/page/ProductionHost.h"

class ViewHost;
class KvView;

class ViewProductionHost : public MFC_Controls::ProductionHost {
public:
    // The view owns the host; the prompts sit over it.
    ViewProductionHost(ViewHost& app, KvView& view) : app_(app), view_(view) {}

    MFC_Controls::ProductionTool CurrentTool() override;
    bool ToolsOn() override;
    int CommentKind() override { return loggingChoice_; }
    bool AskYesNo(const std::string& question) override;
    void Tell(const std::string& text) override;
    bool AskUrl(std::string& url) override;
    bool AskJpegPath(std::string& path) override;
    bool AskComment(std::string& comment) override;
    std::string ProductionLogPath() override;
    std::string CommentPath() override;
    // The section's alternate production file.
    std::string SecondaryPdfPath() override;
    std::int32_t ProductionPosition() override { return position_; }
    // The name chosen in the View tab's production pane (empty without the pane).
    std::string ProductionPaneText() override;
    // Outlines the ad in blue and moves the production pane to its next entry.
    void DisplayAdLinked(const v5r::Rect& bead) override;

    // The logging choice of production mode 5: 0 rasterize areas, 1 links, 2 comments; -1
    // before any was chosen.
    void SetLoggingChoice(int choice) { loggingChoice_ = choice; }
    int GetLoggingChoice() const { return loggingChoice_; }
    // The production pane's chosen row: its page (from 1) and its note's ordinal.
    void SetChoice(std::int32_t page, std::int32_t ordinal) {
        page_ = page;
        position_ = ordinal;
    }
    std::int32_t GetChoicePage() const { return page_; }
    // The View tab's production pane emptied, or listed with every entry checked; nothing
    // without the pane.
    void ClearPane();
    void CheckAllPane();

private:
    ViewHost& app_;
    KvView& view_;
    int loggingChoice_ = -1;
    std::int32_t page_ = 0;
    std::int32_t position_ = 0;
};
