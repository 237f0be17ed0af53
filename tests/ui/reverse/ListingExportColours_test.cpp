// The Export Listings dialog opened from the toolbar over the reverse search's results: every
// label, check box, radio button and group box reads light on the dialog's dark background.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "tests/ui/reverse/ReverseFixture.h"
#include "ui/controls/skin/SkinButtonCtrl.h"

namespace varolis::testing {
namespace {

// Perceived brightness, 0 to 255.
double Brightness(const wxColour& colour) {
    // The weights add up to 1, so the result stays within the channels' range: white gives 255,
    // pure green about 150.
    return 0.299 * colour.Red() + 0.587 * colour.Green() + 0.114 * colour.Blue();
}

void CollectLabelled(wxWindow& window, std::vector<wxWindow*>& found) {
    for (wxWindow* child : window.GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child) ||
            dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxStaticBox*>(child)) {
            found.push_back(child);
        }
        // Descends into every child, matching or not, because a label may sit inside a panel or
        // group box.
        CollectLabelled(*child, found);
    }
}

class ListingExportColours : public ReverseFixture {};

TEST_F(ListingExportColours, EveryLabelReadsOnTheDialogsBackground) {
    Type(Pane::kLastName, "b");
    Search();
    ASSERT_GT(results().GetItemCount(), 0);
    ClickRow(0);
    std::vector<std::string> unreadable;
    std::size_t labelled = 0;
    // Queued before the click, since the dialog is examined while it is open; the captured locals
    // are checked after the click.
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        ModalAnswers::Paint(dialog);
        const double background = Brightness(dialog.GetBackgroundColour());
        std::vector<wxWindow*> found;
        CollectLabelled(dialog, found);
        labelled = found.size();
        for (wxWindow* window : found) {
            // A hidden control is not judged, though labelled has already counted it.
            if (!window->IsShown()) continue;
            const double text = Brightness(window->GetForegroundColour());
            // Text at 200 on a background of 60 differs by 140 and passes; text at 120 differs by
            // only 60 and is reported.
            if (std::abs(text - background) < 100)
                unreadable.push_back(window->GetLabel().utf8_string());
        }
        ModalAnswers::Click(dialog, 2);
    });
    Click(*view().GetButton(KvView::kListingExport));
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << "the dialog opened";
    // Without a minimum count, a dialog in which no labels were found would pass the next check.
    EXPECT_GE(labelled, 10u) << "the dialog's labels, boxes and buttons";
    // The message is evaluated only on failure, when the list has a first entry.
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();
}

}  // namespace
}  // namespace varolis::testing
