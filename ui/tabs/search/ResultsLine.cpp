/*
 * Writes search status texts into a label and shows the end-of-search messages. The status methods
 * pick a string id, fill in its values through Format where it has any, and end in Show, the one
 * place that changes the label. The Tell methods are static and go to a message box, so they work
 * without a label.
 */
#include "ui/tabs/search/ResultsLine.h"

#include <wx/window.h>

#include <cctype>

#include "ui/controls/UiResources.h"
#include "ui/dialogs/KvAskTellDlg.h"

namespace Tabs {

namespace {

constexpr int kMessageBox = 392;

// The length of the printf conversion that starts at text[at] ('%'), 0 when none does.
std::size_t ConversionLength(const std::string& text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                 text[end] == '-' || text[end] == '.')) {
        ++end;
    }
    while (end < text.size() && (text[end] == 'l' || text[end] == 'h')) ++end;
    if (end >= text.size() || std::string("dius").find(text[end]) == std::string::npos) return 0;
    return end + 1 - at;
}

}  // namespace

void ResultsLine::AfterIdle(int id) {
    Show(UiResources::LoadString(kIdle) + " " + UiResources::LoadString(id));
}

void ResultsLine::Count(long matches) { Show(Format(kCount, {std::to_string(matches)})); }

// The hit count matters only for an exact match: 1 takes the singular text, any other number the
// plural one.
void ResultsLine::MatchFlag(bool exact, long hits) {
    if (!exact) return ShowString(kNoMatch);
    ShowString(hits == 1 ? kExactMatch : kExactMatches);
}

void ResultsLine::Filling(long done, long total) {
    Show(Format(kFilling, {std::to_string(done), std::to_string(total)}));
}

void ResultsLine::Show(const std::string& text) {
    if (!label_) return;
    const wxString shown = wxString::FromUTF8(text);
    // An unchanged text is not set again, which spares a repaint.
    if (label_->GetLabel() == shown) return;
    label_->SetLabel(shown);
    label_->Refresh();
}

std::string ResultsLine::GetText() const {
    return label_ ? label_->GetLabel().utf8_string() : std::string();
}

void ResultsLine::ShowString(int id) { Show(UiResources::LoadString(id)); }

std::string ResultsLine::Format(int stringId, std::initializer_list<std::string> values) {
    return FormatText(UiResources::LoadString(stringId), values);
}

// "%ld of %ld" with 20 and 300 gives "20 of 300". Values are used up from left to right and
// surplus ones are ignored. A '%' that starts no known conversion is copied as it stands.
std::string ResultsLine::FormatText(const std::string& text,
                                    std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const std::size_t length = ConversionLength(text, i);
        if (length == 0) {
            out += '%';
            continue;
        }
        if (value != values.end()) out += *value++;
        // The loop's own ++i takes the last character of the conversion, hence the minus one.
        i += length - 1;
    }
    return out;
}

void ResultsLine::TellTooMany() { Tell(UiResources::LoadString(kTooMany)); }

void ResultsLine::TellTooShort() { Tell(UiResources::LoadString(kTooShort)); }

void ResultsLine::Tell(const std::string& text) {
    KvAskTellDlg box(kMessageBox, nullptr);
    box.Tell(text);
}

}  // namespace Tabs
