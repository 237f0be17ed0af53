#pragma once
// A one-line text prompt on dialog 520.

#include <string>

#include "ui/dialogs/KvSkinDlg.h"

class KvAskStrDlg : public KvSkinDlg {
public:
    KvAskStrDlg(int templateId, wxWindow* parent);

    // Shows the prompt; on OK the typed text goes into the answer, which Cancel leaves as it
    // was. The dialog's result.
    int Ask(const std::string& prompt, std::string& answer);

protected:
    void OnInitDialog() override;
    void OnButton(int id) override;

private:
    std::string prompt_;
    std::string typed_;
};
