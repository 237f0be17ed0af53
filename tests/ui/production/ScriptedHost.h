/*
 * Lets a window test stand in for the user and the surrounding program when it drives the page
 * control's tools. The test sets the public fields first; the overrides hand those settings back,
 * and the prompts for a URL, a path and a comment draw on one shared queue through Next.
 * Questions, messages and linked rectangles are kept in order of arrival for the test to check
 * afterwards.
 */
#pragma once
// A production host for the page control's tools in the window tests.

#include <deque>
#include <string>
#include <vector>

#include "ui/controls/page/ProductionHost.h"

namespace page_testing {

// Answers the tools' questions from a script and records what they told.
class ScriptedHost : public MFC_Controls::ProductionHost {
public:
    MFC_Controls::ProductionTool CurrentTool() override { return tool; }
    bool ToolsOn() override { return toolsOn; }
    int CommentKind() override { return commentKind; }
    bool AskYesNo(const std::string& question) override {
        asked.push_back(question);
        return yes;
    }
    void Tell(const std::string& text) override { told.push_back(text); }
    bool AskUrl(std::string& url) override { return Next(url); }
    bool AskJpegPath(std::string& path) override { return Next(path); }
    bool AskComment(std::string& comment) override { return Next(comment); }
    std::string ProductionLogPath() override { return logPath; }
    std::string CommentPath() override { return commentPath; }
    std::string SecondaryPdfPath() override { return secondaryPdf; }
    std::int32_t ProductionPosition() override { return 0; }
    std::string ProductionPaneText() override { return {}; }
    void DisplayAdLinked(const v5r::Rect& bead) override { linked.push_back(bead); }

    // Takes the front answer whichever prompt asks, so answers must be queued in the order the
    // prompts will come. An empty queue gives false and leaves out unchanged.
    bool Next(std::string& out) {
        if (answers.empty()) return false;
        out = answers.front();
        answers.pop_front();
        return true;
    }

    MFC_Controls::ProductionTool tool = MFC_Controls::ProductionTool::kNone;
    bool toolsOn = false;
    int commentKind = -1;
    bool yes = true;
    std::deque<std::string> answers;
    std::vector<std::string> asked;
    std::vector<std::string> told;
    std::vector<v5r::Rect> linked;
    std::string logPath;
    std::string commentPath;
    std::string secondaryPdf;
};

}  // namespace page_testing
