/*
 * Copies a file on a worker thread while a modal dialog shows the progress. OnInitDialog starts
 * the worker; Download opens the files, Copy moves the bytes and ReadSignature follows a whole
 * copy. The worker touches no control: progress and result reach the user-interface thread through
 * CallAfter, and OnDownloadEnded joins the worker before it ends the dialog.
 */
#include "ui/dialogs/KvUpgradeDlg.h"

#include <wx/gauge.h>
#include <wx/statbmp.h>

#include <climits>
#include <filesystem>

#include "support/core/Paths.h"
#include "support/streams/V5R_Fstream.h"
#include "ui/controls/UiResources.h"

namespace {

constexpr int kTemplate = 391;
constexpr int kPicture = 1130;
constexpr int kPictureBitmap = 159;
constexpr int kProgress = 1003;
constexpr std::int64_t kGaugeLimit = INT_MAX;

// The gauge counts in units small enough for its int range.
std::int64_t Unit(std::int64_t range) { return range > kGaugeLimit ? range / kGaugeLimit + 1 : 1; }

}  // namespace

KvUpgradeDlg::KvUpgradeDlg(std::string source, std::string destination, wxWindow* parent)
    : KvSkinDlg(kTemplate, parent),
      source_(std::move(source)),
      destination_(std::move(destination)) {
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE) return event.Skip();
        RequestStop();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // The thread stays joinable until OnDownloadEnded joins it, so a close is vetoed even when
        // the copy has finished but its result is still queued.
        if (!worker_.joinable()) return event.Skip();
        event.Veto();
        RequestStop();
    });
}

KvUpgradeDlg::~KvUpgradeDlg() {
    // The flag goes up before the join, which would otherwise wait for the whole copy; destroying
    // a joinable std::thread would terminate the program.
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

wxGauge* KvUpgradeDlg::GetProgressBar() const { return dynamic_cast<wxGauge*>(Control(kProgress)); }

void KvUpgradeDlg::OnInitDialog() {
    KvSkinDlg::OnInitDialog();
    if (auto* picture = dynamic_cast<wxStaticBitmap*>(Control(kPicture))) {
        picture->SetBitmap(UiResources::LoadBitmap(kPictureBitmap));
    }
    if (wxGauge* bar = GetProgressBar()) {
        bar->SetRange(100);
        bar->SetValue(0);
    }
    StartDownload();
}

void KvUpgradeDlg::OnButton(int id) {
    if (id == IDCANCEL) RequestStop();
}

void KvUpgradeDlg::RequestStop() { stop_ = true; }

void KvUpgradeDlg::StartDownload() {
    worker_ = std::thread([this] {
        const int result = Download();
        CallAfter([this, result] { OnDownloadEnded(result); });
    });
}

int KvUpgradeDlg::Download() {
    std::string source = source_;
    std::string destination = destination_;
    v5r::NormalizeUrl(source);
    v5r::NormalizeUrl(destination);
    V5R_Fstream in(source, std::ios::in | std::ios::binary);
    if (!in.is_open()) return IDCANCEL;
    V5R_Fstream out(destination, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return IDCANCEL;
    const std::int64_t size = in.rdbuf()->GetFileSize();
    range_ = size;
    const bool whole = Copy(in, out, size) && !in.read_failed();
    // Both files are closed before the result is judged, so that out.fail() covers the close too
    // and the file is no longer open here when it is removed.
    in.close();
    out.close();
    if (stop_ || !whole || out.fail()) {
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
        return IDCANCEL;
    }
    ReadSignature();
    return IDOK;
}

bool KvUpgradeDlg::Copy(std::istream& in, std::ostream& out, std::int64_t size) {
    char block[kBlockSize];
    for (;;) {
        // Posting before the read lets the final pass, which reads nothing, report the full count.
        PostProgress(copied_);
        in.read(block, sizeof block);
        const std::streamsize got = in.gcount();
        if (got <= 0 || stop_) break;
        out.write(block, got);
        if (!out) return false;
        copied_ += got;
    }
    // A negative size skips the length check. With 2500 announced, reads of 1024, 1024 and 452
    // bytes add up to it.
    return size < 0 || copied_ == size;
}

void KvUpgradeDlg::ReadSignature() {
    V5R_Fstream in(source_ + ".sig", std::ios::in | std::ios::binary);
    if (!in.is_open()) return;
    char bytes[kMaxSignatureBytes + 1];
    in.read(bytes, sizeof bytes);
    if (in.read_failed()) return;
    signature_.assign(bytes, static_cast<std::size_t>(in.gcount()));
}

void KvUpgradeDlg::PostProgress(std::int64_t position) {
    position_ = position;
    if (progressPosted_.exchange(true)) return;
    CallAfter([this] {
        // Cleared before the position is read, so a post made meanwhile queues another update and
        // the newest position is not lost.
        progressPosted_ = false;
        ShowProgress();
    });
}

void KvUpgradeDlg::ShowProgress() {
    wxGauge* bar = GetProgressBar();
    const std::int64_t range = range_;
    if (!bar || range <= 0) return;
    // A range of 5,000,000,000 gives unit 3 and 1,666,666,666 gauge steps.
    const std::int64_t unit = Unit(range);
    bar->SetRange(static_cast<int>(range / unit));
    bar->SetValue(static_cast<int>(position_ / unit));
}

void KvUpgradeDlg::OnDownloadEnded(int result) {
    if (worker_.joinable()) worker_.join();
    ShowProgress();
    if (IsModal()) EndModal(result);
}
