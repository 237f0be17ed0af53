#pragma once
// The parts of the toolkit's GTK file and folder choosers that the toolkit does not show as
// windows of its own: the OK button, the button's label, a click on it, the folder the chooser
// shows, the name in its name box and where its type list stands on the screen. The build has
// the toolkit's headers, not GTK's: the functions are looked up in the process, which has GTK
// loaded through the toolkit.

#include <dlfcn.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/gdicmn.h>

#include <string>

#include "tests/ui/testing/WindowWaits.h"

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

// The text a GTK function of the chooser answers and hands over; empty when it answers none.
inline std::string TextOf(wxDialog& chooser, const char* function) {
    const auto answer = Find<char* (*)(void*)>(function);
    char* text = answer ? answer(chooser.GetHandle()) : nullptr;
    const std::string copy = text ? text : "";
    const auto release = Find<void (*)(void*)>("g_free");
    if (text && release) release(text);
    return copy;
}

// The folder the chooser shows.
inline std::string CurrentFolder(wxDialog& chooser) {
    return TextOf(chooser, "gtk_file_chooser_get_current_folder");
}

// The name in the save chooser's name box.
inline std::string CurrentName(wxDialog& chooser) {
    return TextOf(chooser, "gtk_file_chooser_get_current_name");
}

// Turns the file chooser to the folder and waits until it shows it, failing the test at the
// caller's line when it does not.
inline void ShowFolder(wxDialog& chooser, const std::string& folder,
                       const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    dynamic_cast<wxFileDialog&>(chooser).SetDirectory(wxString::FromUTF8(folder));
    PumpUntil([&] { return CurrentFolder(chooser) == folder; }, "the chooser to show the folder",
              kWindowWait, file, line);
}

// The first widget of the type inside the widget, itself included; null when there is none.
inline void* FindInside(void* widget, unsigned long type) {
    const auto is = Find<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    const auto container = Find<unsigned long (*)()>("gtk_container_get_type");
    const auto forall =
        Find<void (*)(void*, void (*)(void*, void*), void*)>("gtk_container_forall");
    if (!widget || !is || !container || !forall) return nullptr;
    if (is(widget, type)) return widget;
    if (!is(widget, container())) return nullptr;
    struct Search {
        unsigned long type;
        void* found;
    } search{type, nullptr};
    forall(
        widget,
        [](void* child, void* data) {
            auto& s = *static_cast<Search*>(data);
            if (!s.found) s.found = FindInside(child, s.type);
        },
        &search);
    return search.found;
}

// The chooser's list of file types (a combo box); null when there is none.
inline void* TypeList(wxDialog& chooser) {
    const auto combo = Find<unsigned long (*)()>("gtk_combo_box_get_type");
    return combo ? FindInside(chooser.GetHandle(), combo()) : nullptr;
}

// Where the widget of the chooser stands on the screen; empty when it is not shown.
inline wxRect ScreenRect(wxDialog& chooser, void* widget) {
    const auto translate =
        Find<int (*)(void*, void*, int, int, int*, int*)>("gtk_widget_translate_coordinates");
    const auto width = Find<int (*)(void*)>("gtk_widget_get_allocated_width");
    const auto height = Find<int (*)(void*)>("gtk_widget_get_allocated_height");
    const auto window = Find<void* (*)(void*)>("gtk_widget_get_window");
    const auto origin = Find<int (*)(void*, int*, int*)>("gdk_window_get_origin");
    void* top = chooser.GetHandle();
    if (!widget || !translate || !width || !height || !window || !origin || !window(top)) return {};
    int x = 0;
    int y = 0;
    if (!translate(widget, top, 0, 0, &x, &y)) return {};
    int left = 0;
    int upper = 0;
    origin(window(top), &left, &upper);
    return {left + x, upper + y, width(widget), height(widget)};
}

}  // namespace varolis::testing::gtk_chooser
