/*
 * Answers the page control's production tools from the application's production flags, which are
 * read anew at each call, so a mode switched off shows in the next answer. The prompts open over
 * the view and hand back text only when the user confirms. What needs the View tab does nothing,
 * or answers an empty text, while the view has no tabs. The logging choice, set from outside,
 * decides which tool mode 5 stands for.
 */
#include "ui/view/ViewProductionHost.h"

#include <wx/filedlg.h>

#include "book/sections/Section.h"
#include "ui/dialogs/KvAskStrDlg.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/dialogs/KvCommentStrDlg.h"
#include "ui/view/KvView.h"
#include "ui/view/ProductionModes.h"

using MFC_Controls::ProductionTool;

namespace {

constexpr int kMessageBox = 392;
constexpr int kPromptDialog = 520;
constexpr int kCommentDialog = 559;
constexpr std::uint32_t kBlue = 0xFF0000;  // 0x00BBGGRR

}  // namespace

// The order of the tests is the precedence when several flags are on: the display-ad tool comes
// before rasterizing, and mode 4 before mode 5.
ProductionTool ViewProductionHost::CurrentTool() {
    const ProductionModes& modes = app_.Production();
    if (!modes.Get(ProductionModes::kTools)) return ProductionTool::kNone;
    if (modes.Get(ProductionModes::kOnlineDisplayAd)) return ProductionTool::kOnlineDisplayAd;
    if (modes.Get(ProductionModes::kRasterize)) return ProductionTool::kRasterize;
    if (modes.Get(ProductionModes::kUrl)) return ProductionTool::kUrl;
    if (modes.Get(ProductionModes::kContinuousUrl)) return ProductionTool::kContinuousUrl;
    if (modes.Get(ProductionModes::kMode4)) return ProductionTool::kUrlLogging;
    if (modes.Get(ProductionModes::kMode5)) {
        if (loggingChoice_ == 2) return ProductionTool::kComment;
        // A choice of -1, before any was made, falls to rasterize logging just as 0 does.
        return loggingChoice_ == 1 ? ProductionTool::kUrlLogging
                                   : ProductionTool::kRasterizeLogging;
    }
    if (modes.Get(ProductionModes::kDisplayAdLinking)) return ProductionTool::kDisplayAdLinking;
    return ProductionTool::kNone;
}

bool ViewProductionHost::ToolsOn() { return app_.Production().Get(ProductionModes::kTools); }

bool ViewProductionHost::AskYesNo(const std::string& question) {
    return KvAskTellDlg(kMessageBox, &view_).AskYesNo(question) == KvSkinDlg::IDYES;
}

void ViewProductionHost::Tell(const std::string& text) {
    KvAskTellDlg(kMessageBox, &view_).Tell(text);
}

bool ViewProductionHost::AskUrl(std::string& url) {
    return KvAskStrDlg(kPromptDialog, &view_).Ask("Enter URL:", url) == KvSkinDlg::IDOK;
}

bool ViewProductionHost::AskComment(std::string& comment) {
    MFC_Application_Framework::KvCommentStrDlg dialog(kCommentDialog, &view_);
    // On cancel the caller's text stays as it was.
    if (dialog.ShowModal() != MFC_Application_Framework::KvCommentStrDlg::IDOK) return false;
    comment = dialog.m_strComment;
    return true;
}

bool ViewProductionHost::AskJpegPath(std::string& path) {
    wxFileDialog dialog(&view_, wxString(), wxString(), wxString(),
                        wxS("JPEG Images (*.jpg)|*.jpg"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath().utf8_string();
    // A name typed without the ending gets it here: "photo" becomes "photo.jpg".
    if (!path.ends_with(".jpg")) path += ".jpg";
    return true;
}

std::string ViewProductionHost::ProductionLogPath() { return app_.Production().logPath; }

std::string ViewProductionHost::CommentPath() { return app_.Production().commentPath; }

std::string ViewProductionHost::SecondaryPdfPath() {
    const Kv::Section* section = view_.GetSection();
    return section ? section->GetAlternateProductionFile() : std::string();
}

std::string ViewProductionHost::ProductionPaneText() {
    ViewTabs* tabs = view_.GetTabs();
    return tabs ? tabs->GetProductionReport() : std::string();
}

void ViewProductionHost::DisplayAdLinked(const v5r::Rect& bead) {
    // The outline is drawn before the pane moves on, and also when there is no pane to move.
    view_.GetProduction().OutlinePageRectangle(bead, kBlue);
    if (ViewTabs* tabs = view_.GetTabs()) tabs->ProductionNext();
}

void ViewProductionHost::ClearPane() {
    if (ViewTabs* tabs = view_.GetTabs()) tabs->ProductionClear();
}

void ViewProductionHost::CheckAllPane() {
    if (ViewTabs* tabs = view_.GetTabs()) tabs->ProductionCheckAll();
}
