#include "tests/ui/damage/ToldMessages.h"

#include <wx/msgdlg.h>

#include "tests/ui/testing/ModalAnswers.h"
#include "ui/dialogs/KvAskTellDlg.h"

namespace varolis::testing {

void CatchMessage(std::vector<std::string>& told) {
    ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& dialog) {
        if (auto* box = dynamic_cast<KvAskTellDlg*>(&dialog)) {
            told.push_back(box->GetText());
        } else if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog)) {
            told.push_back(message->GetMessage().utf8_string());
        } else {
            told.push_back("(a dialog: " + dialog.GetTitle().utf8_string() + ")");
        }
    });
}

}  // namespace varolis::testing
