#pragma once
// The about box on dialog 100: the product name, the maker's notice and web address, and the
// version.

#include "ui/dialogs/KvSkinDlg.h"

class KvAbout : public KvSkinDlg {
public:
    explicit KvAbout(wxWindow* parent = nullptr);

protected:
    void OnInitDialog() override;
};
