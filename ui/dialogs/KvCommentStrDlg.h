#pragma once
// Asks for a free comment in a multi-line box (Enter starts a new line). On OK the text as
// typed, line breaks included, is in m_strComment; Cancel leaves it empty.

#include <string>

#include "ui/controls/skin/TemplateDialog.h"

namespace MFC_Application_Framework {

class KvCommentStrDlg : public MFC_Controls::TemplateDialog {
public:
    static constexpr int kCommentBox = 1199;

    KvCommentStrDlg(int templateId, wxWindow* parent);

    std::string m_strComment;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

}  // namespace MFC_Application_Framework
