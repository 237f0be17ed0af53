#pragma once
// The parts of the toolkit's GTK folder chooser that the toolkit does not show as windows of its
// own: its OK button, the button's label, a click on it and the folder the chooser shows. The
// build has the toolkit's headers, not GTK's: the functions are looked up in the process, which
// has GTK loaded through the toolkit.

#include <dlfcn.h>
#include <wx/dialog.h>

#include <string>

namespace varolis::testing::gtk_chooser {

template <typename Function>
Function Find(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// The chooser's OK button (its accept response); null when there is none.
inline void* OkButton(wxDialog& chooser) {
    constexpr int kAccept = -3;  // GTK_RESPONSE_ACCEPT
    const auto buttonFor = Find<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response");
    return buttonFor ? buttonFor(chooser.GetHandle(), kAccept) : nullptr;
}

inline std::string Label(void* button) {
    const auto label = Find<const char* (*)(void*)>("gtk_button_get_label");
    const char* text = button && label ? label(button) : nullptr;
    return text ? text : "";
}

// The button's own click, as GTK runs it for a press and release on it.
inline void Click(void* button) {
    const auto clicked = Find<void (*)(void*)>("gtk_button_clicked");
    if (button && clicked) clicked(button);
}

// The folder the chooser shows.
inline std::string CurrentFolder(wxDialog& chooser) {
    const auto current = Find<char* (*)(void*)>("gtk_file_chooser_get_current_folder");
    char* folder = current ? current(chooser.GetHandle()) : nullptr;
    const std::string text = folder ? folder : "";
    const auto release = Find<void (*)(void*)>("g_free");
    if (folder && release) release(folder);
    return text;
}

}  // namespace varolis::testing::gtk_chooser
