#pragma once
// The upgrade download: copies the upgrade program from a local path or an http/https URL
// into a local file on a worker thread, with a progress bar and Cancel, and then reads the
// program's signature file from beside it (the location followed by ".sig", UpgradeSignature).
//
// The dialog ends with IDOK only when the whole program was copied (as many bytes as the
// source announced, and no failed read); it ends with IDCANCEL when a file could not be
// opened, the copy broke off or the user stopped it, and the partly written file is then
// removed. The worker ends the dialog itself: Cancel, Esc and the close box only ask it to
// stop, so the dialog and its files never go while the worker still uses them.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "ui/dialogs/KvSkinDlg.h"

class wxGauge;

class KvUpgradeDlg : public KvSkinDlg {
public:
    KvUpgradeDlg(std::string source, std::string destination, wxWindow* parent);
    ~KvUpgradeDlg() override;

    // After the dialog ended: the signature file's text read beside the source (empty when
    // there was none; cut after kMaxSignatureBytes + 1 bytes), and the bytes copied.
    const std::string& GetSignature() const { return signature_; }
    std::int64_t GetBytesCopied() const { return copied_; }
    wxGauge* GetProgressBar() const;

    static constexpr std::size_t kBlockSize = 1024;
    // A signature file is a few short lines; one byte more is read, so that a longer file shows
    // as too long.
    static constexpr std::size_t kMaxSignatureBytes = 1024;

protected:
    void OnInitDialog() override;
    void OnButton(int id) override;

private:
    void StartDownload();
    // The worker's copy; answers the dialog's result.
    int Download();
    bool Copy(std::istream& in, std::ostream& out, std::int64_t size);
    void ReadSignature();
    void PostProgress(std::int64_t position);
    void ShowProgress();
    void OnDownloadEnded(int result);
    void RequestStop();

    const std::string source_;
    const std::string destination_;
    // Written by the user-interface thread, read by the worker between blocks.
    std::atomic<bool> stop_{false};
    // Written by the worker, shown by the user-interface thread.
    std::atomic<std::int64_t> range_{0};
    std::atomic<std::int64_t> position_{0};
    std::atomic<bool> progressPosted_{false};
    // Written by the worker only; read by the user-interface thread after joining it.
    std::string signature_;
    std::int64_t copied_ = 0;
    std::thread worker_;
};
