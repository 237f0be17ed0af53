/*
 * Answers the production tools' questions from the program's production modes and from dialogs.
 * CurrentTool reduces the modes that are set to a single tool, the Ask methods wait for a modal
 * dialog and report whether the user confirmed it, and the two paths are read from the production
 * settings at each call.
 */
#include "ui/app/ViewProductionHost.h"

#include <wx/filedlg.h>

#include "ui/app/KvApp.h"
#include "ui/app/KvAskStrDlg.h"
#include "ui/app/KvAskTellDlg.h"

using MFC_Controls::ProductionTool;

namespace {

constexpr int kMessageBox = 392;
constexpr int kPromptDialog = 520;

}  // namespace

ProductionTool ViewProductionHost::CurrentTool() {
    const ProductionModes& modes = app_.Production();
    // This mode gates the others: while it is off, no other mode yields a tool.
    if (!modes.Get(ProductionModes::kTools)) return ProductionTool::kNone;
    // The order of the tests decides when several modes are set: with both kRasterize and kUrl on,
    // the tool is kRasterize.
    if (modes.Get(ProductionModes::kOnlineDisplayAd)) return ProductionTool::kOnlineDisplayAd;
    if (modes.Get(ProductionModes::kRasterize)) return ProductionTool::kRasterize;
    if (modes.Get(ProductionModes::kUrl)) return ProductionTool::kUrl;
    if (modes.Get(ProductionModes::kContinuousUrl)) return ProductionTool::kContinuousUrl;
    if (modes.Get(ProductionModes::kMode4)) return ProductionTool::kUrlLogging;
    if (modes.Get(ProductionModes::kMode5)) {
        // Within this mode the logging choice selects the tool: 2 gives comments, 1 gives URL
        // logging, and any other value gives rasterize logging.
        if (loggingChoice_ == 2) return ProductionTool::kComment;
        return loggingChoice_ == 1 ? ProductionTool::kUrlLogging : ProductionTool::kRasterizeLogging;
    }
    if (modes.Get(ProductionModes::kDisplayAdLinking)) return ProductionTool::kDisplayAdLinking;
    return ProductionTool::kNone;
}

bool ViewProductionHost::AskYesNo(const std::string& question) {
    return KvAskTellDlg(kMessageBox, parent_).AskYesNo(question) == KvSkinDlg::IDYES;
}

void ViewProductionHost::Tell(const std::string& text) { KvAskTellDlg(kMessageBox, parent_).Tell(text); }

bool ViewProductionHost::AskUrl(std::string& url) {
    return KvAskStrDlg(kPromptDialog, parent_).Ask("Enter URL:", url) == KvSkinDlg::IDOK;
}

bool ViewProductionHost::AskComment(std::string& comment) {
    return KvAskStrDlg(kPromptDialog, parent_).Ask("Please Type Your Comment in the box below:", comment) ==
           KvSkinDlg::IDOK;
}

bool ViewProductionHost::AskJpegPath(std::string& path) {
    wxFileDialog dialog(parent_, wxString(), wxString(), wxString(), wxS("JPEG Images (*.jpg)|*.jpg"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // A cancelled dialog leaves the caller's path as it was.
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath().utf8_string();
    if (!path.ends_with(".jpg")) path += ".jpg";
    return true;
}

std::string ViewProductionHost::ProductionLogPath() { return app_.Production().logPath; }

std::string ViewProductionHost::CommentPath() { return app_.Production().commentPath; }

// Only the position moves on, by one for each linked ad; the rectangle plays no part.
void ViewProductionHost::DisplayAdLinked(const v5r::Rect&) { ++position_; }
