/*
 * Asks where to save an export, through the toolkit's file and folder choosers, adjusted by GTK
 * functions looked up at run time. The file types arrive as one string separated by bars and
 * become the chooser's filters. While the file chooser is open, a changed filter or a press of
 * Save makes the typed name follow the chosen type's extension, and Save then asks before
 * replacing an existing file. Chosen type numbers start at 1, filter and vector places at 0. A GTK
 * function that is not found only switches off its own adjustment.
 */
#include "ui/controls/CFileExportDialog.h"

#include <dlfcn.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <system_error>

#include "support/core/Ascii.h"
#include "ui/controls/UiResources.h"

namespace MFC_Controls {

namespace {

constexpr int kIdCancel = 2;
constexpr int kReplaceQuestion = 199;

wxString Text(const std::string& text) { return wxString::FromUTF8(text); }

std::string Bytes(const wxString& text) { return text.utf8_string(); }

// Builds the toolkit's list of description and pattern pairs, such as "Text (*.txt)|*.txt". The
// pairs keep the order of the types, so a filter's place is also the type's place in the vector.
wxString Wildcard(const std::vector<CFileExportDialog::FileType>& types) {
    wxString wildcard;
    for (const CFileExportDialog::FileType& type : types) {
        if (!wildcard.empty()) wildcard += wxS("|");
        wildcard += Text(type.item) + wxS("|") + Text(type.pattern);
    }
    return wildcard;
}

// The toolkit's GTK library is in the process already; the functions the choosers call are
// looked up there, as the build has the toolkit's headers but not GTK's. Null when missing.
template <typename Function>
Function Gtk(const char* name) {
    // The lookup knows no types, so each caller must spell out the C function's exact signature.
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// GTK's folder chooser names its OK button "Open"; here it reads the title.
void NameOkButton(wxDirDialog& dialog, const std::string& title) {
    constexpr int kAccept = -3;  // GTK_RESPONSE_ACCEPT
    const auto buttonFor = Gtk<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response");
    const auto setLabel = Gtk<void (*)(void*, const char*)>("gtk_button_set_label");
    void* widget = dialog.GetHandle();
    if (!buttonFor || !setLabel || !widget) return;
    if (void* ok = buttonFor(widget, kAccept)) setLabel(ok, title.c_str());
}

// The name in the save chooser's name box, as typed.
std::string TypedName(wxFileDialog& dialog) {
    const auto current = Gtk<char* (*)(void*)>("gtk_file_chooser_get_current_name");
    const auto release = Gtk<void (*)(void*)>("g_free");
    // The name is fetched only when g_free was found too, because the returned string belongs to
    // the caller and has to be released.
    char* name = current && release ? current(dialog.GetHandle()) : nullptr;
    const std::string text = name ? name : "";
    if (name) release(name);
    return text;
}

void PutName(wxFileDialog& dialog, const std::string& name) {
    const auto put = Gtk<void (*)(void*, const char*)>("gtk_file_chooser_set_current_name");
    if (put) put(dialog.GetHandle(), name.c_str());
}

// The place of the chooser's chosen type among its types; -1 when none is chosen (GTK has no
// filter to answer while it has none, where the toolkit's own query would assert).
int FilterIndex(wxFileDialog& dialog) {
    const auto chosen = Gtk<void* (*)(void*)>("gtk_file_chooser_get_filter");
    const auto list = Gtk<void* (*)(void*)>("gtk_file_chooser_list_filters");
    const auto index = Gtk<int (*)(void*, const void*)>("g_slist_index");
    const auto release = Gtk<void (*)(void*)>("g_slist_free");
    if (!chosen || !list || !index || !release) return -1;
    const void* filter = chosen(dialog.GetHandle());
    if (!filter) return -1;
    void* filters = list(dialog.GetHandle());
    // The answer is again -1 when the chosen filter is not in the list.
    const int at = index(filters, filter);
    // Only the list is freed; the filters in it still belong to the chooser.
    release(filters);
    return at;
}

std::string Replaced(std::string text, const std::string& value) {
    // Only the first "%s" is filled in, by plain replacement, so percent signs inside the value
    // stay as they are.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

std::vector<CFileExportDialog::FileType> CFileExportDialog::ParseTypes(const std::string& fileTypes) {
    std::vector<FileType> types;
    std::size_t start = 0;
    // Cuts the string at the bars: "Text (*.txt)|PDF (*.pdf)" gives two types with the patterns
    // "*.txt" and "*.pdf" and the extensions ".txt" and ".pdf". Empty pieces are passed over, and
    // pieces beyond kMaxTypes are ignored.
    while (start < fileTypes.size() && types.size() < kMaxTypes) {
        std::size_t bar = fileTypes.find('|', start);
        if (bar == std::string::npos) bar = fileTypes.size();
        FileType type;
        type.item = fileTypes.substr(start, bar - start);
        const std::size_t open = type.item.find('(');
        // The search starts at the opening bracket, so a closing one before it is not taken for
        // its partner.
        const std::size_t close = type.item.find(')', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && close != std::string::npos) {
            type.pattern = type.item.substr(open + 1, close - open - 1);
            // The extension is the pattern without its star. The test for an empty pattern, as in
            // "()", is needed because substr(1) throws on an empty string.
            type.extension = type.pattern.empty() ? std::string() : type.pattern.substr(1);
        }
        if (!type.item.empty()) types.push_back(type);
        start = bar + 1;
    }
    return types;
}

std::string CFileExportDialog::InitialName(const std::string& fileName,
                                           const std::vector<FileType>& types) {
    if (!fileName.empty() || types.empty()) return fileName;
    return "*" + types.front().extension;
}

int CFileExportDialog::InitialType(const std::string& fileName, const std::vector<FileType>& types) {
    const std::size_t dot = fileName.find('.');
    if (dot == std::string::npos) return 1;
    const std::string extension = fileName.substr(dot);
    for (std::size_t i = 0; i < types.size(); ++i) {
        // Type numbers start at 1, and a name that matches none gets the first: with ".txt" and
        // ".pdf", "a.pdf" gives 2 and "a.doc" gives 1.
        if (types[i].extension == extension) return static_cast<int>(i) + 1;
    }
    return 1;
}

std::string CFileExportDialog::NameForType(const std::string& name, const std::vector<FileType>& types,
                                           const std::string& extension) {
    if (name.empty()) return "*" + extension;
    return NameWithExtension(name, types, extension);
}

std::string CFileExportDialog::NameWithExtension(const std::string& name,
                                                 const std::vector<FileType>& types,
                                                 const std::string& extension) {
    if (name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
        return name;
    }
    // Without a slash find_last_of answers npos, and adding 1 wraps it to 0, the start of the
    // name.
    const std::size_t component = name.find_last_of('/') + 1;
    const std::size_t dot = name.find_last_of('.');
    // A dot in a folder's name or at the very start of the file's name begins no extension:
    // "/a.b/c" becomes "/a.b/c.pdf", and ".notes" becomes ".notes.pdf".
    if (dot == std::string::npos || dot <= component) return name + extension;
    const std::string own = v5r::AsciiUpperCopy(name.substr(dot));
    for (const FileType& type : types) {
        // Only the extension of a known type is exchanged, whatever its case: with ".txt" among
        // the types, "report.TXT" becomes "report.pdf", while "report.v2" becomes "report.v2.pdf".
        if (!type.extension.empty() && v5r::AsciiUpperCopy(type.extension) == own)
            return name.substr(0, dot) + extension;
    }
    return name + extension;
}

CFileExportDialog::CFileExportDialog(wxWindow* parent, const std::string& title,
                                     const std::string& fileTypes, const std::string& fileName)
    : types_(ParseTypes(fileTypes)) {
    // The chooser takes folder and file name separately, so the initial name is split first.
    const wxFileName name(Text(InitialName(fileName, types_)));
    chosenType_ = InitialType(fileName, types_);
    dialog_ =
        std::make_unique<wxFileDialog>(parent, Text(title), name.GetPath(), name.GetFullName(),
                                       Wildcard(types_), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // The chooser asks about the file it answers, not GTK about the name typed.
    if (const auto confirm =
            Gtk<void (*)(void*, int)>("gtk_file_chooser_set_do_overwrite_confirmation"))
        confirm(dialog_->GetHandle(), 0);
    dialog_->Bind(wxEVT_BUTTON, &CFileExportDialog::OnSave, this, wxID_OK);
    if (types_.empty()) return;
    // The first type is selected before the signal is connected, so this selection does not
    // rewrite the initial name.
    dialog_->SetFilterIndex(chosenType_ - 1);
    using Connect =
        unsigned long (*)(void*, const char*, void (*)(void*, void*, void*), void*, void*, int);
    if (const auto connect = Gtk<Connect>("g_signal_connect_data")) {
        typeHandler_ = connect(dialog_->GetHandle(), "notify::filter",
                               &CFileExportDialog::TypeChanged, this, nullptr, 0);
    }
}

CFileExportDialog::~CFileExportDialog() {
    const auto disconnect = Gtk<void (*)(void*, unsigned long)>("g_signal_handler_disconnect");
    // The handler holds a bare pointer to this object, so it is cut off here, while the chooser
    // still exists, and cannot call into a destroyed object.
    if (typeHandler_ && disconnect) disconnect(dialog_->GetHandle(), typeHandler_);
}

void CFileExportDialog::TypeChanged(void*, void*, void* self) {
    static_cast<CFileExportDialog*>(self)->NameTheChosenType();
}

const CFileExportDialog::FileType* CFileExportDialog::ChosenType() const {
    const int index = FilterIndex(*dialog_);
    if (index < 0 || static_cast<std::size_t>(index) >= types_.size()) return nullptr;
    return &types_[static_cast<std::size_t>(index)];
}

void CFileExportDialog::NameTheChosenType() {
    const FileType* type = ChosenType();
    if (!type) return;
    // The pointer's distance from the start of the vector is the type's place, made to start at 1.
    chosenType_ = static_cast<int>(type - types_.data()) + 1;
    const std::string typed = TypedName(*dialog_);
    const std::string named = NameForType(typed, types_, type->extension);
    if (named != typed) PutName(*dialog_, named);
}

void CFileExportDialog::OnSave(wxCommandEvent& event) {
    // The name gets its extension first, so that the path tested and asked about below is the one
    // that will be answered.
    NameTheChosenType();
    const std::string path = GetPathName();
    std::error_code error;
    // With the error code a path that cannot be examined does not throw; it counts as not existing
    // and no question is asked.
    if (!path.empty() && std::filesystem::exists(path, error)) {
        wxMessageDialog ask(dialog_.get(),
                            Text(Replaced(UiResources::LoadString(kReplaceQuestion), path)),
                            dialog_->GetTitle(), wxYES_NO | wxICON_WARNING);
        // Returning without Skip keeps the event from the toolkit's own handler, so the chooser
        // stays open for another name; the Skip below lets it close.
        if (ask.ShowModal() != wxID_YES) return;
    }
    event.Skip();
}

int CFileExportDialog::DoModal() {
    if (dialog_->ShowModal() != wxID_OK) return kIdCancel;
    if (const FileType* type = ChosenType()) chosenType_ = static_cast<int>(type - types_.data()) + 1;
    return CFileExportDialog::IDOK;
}

std::string CFileExportDialog::GetPathName() const { return Bytes(dialog_->GetPath()); }

std::string CFolderExportDialog::InitialFolder(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return path;
    const std::size_t separator = path.find_last_of("\\/");
    // Keeps the part up to and including the last separator of either kind: when "/data/x.pdf" is
    // no folder, the chooser starts in "/data/". A path without a separator is kept whole.
    return separator == std::string::npos ? path : path.substr(0, separator + 1);
}

CFolderExportDialog::CFolderExportDialog(wxWindow* parent, const std::string& initialPath,
                                         const std::string& title)
    : folder_(InitialFolder(initialPath)) {
    dialog_ = std::make_unique<wxDirDialog>(parent, Text(title + " Folder"), Text(folder_),
                                            wxDD_DEFAULT_STYLE);
    // The button can be renamed only now, since its widget exists once the dialog has been
    // created.
    NameOkButton(*dialog_, title);
}

CFolderExportDialog::~CFolderExportDialog() = default;

int CFolderExportDialog::DoModal() {
    if (dialog_->ShowModal() != wxID_OK) return kIdCancel;
    // Only a confirmed choice replaces the folder; after a cancel the initial one remains.
    folder_ = Bytes(dialog_->GetPath());
    return CFolderExportDialog::IDOK;
}

}  // namespace MFC_Controls
