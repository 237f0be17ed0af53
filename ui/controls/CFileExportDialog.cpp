#include "ui/controls/CFileExportDialog.h"

#include <dlfcn.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <filesystem>
#include <system_error>

namespace MFC_Controls {

namespace {

constexpr int kIdCancel = 2;

wxString Text(const std::string& text) { return wxString::FromUTF8(text); }

std::string Bytes(const wxString& text) { return text.utf8_string(); }

wxString Wildcard(const std::vector<CFileExportDialog::FileType>& types) {
    wxString wildcard;
    for (const CFileExportDialog::FileType& type : types) {
        if (!wildcard.empty()) wildcard += wxS("|");
        wildcard += Text(type.item) + wxS("|") + Text(type.pattern);
    }
    return wildcard;
}

// GTK's folder chooser names its OK button "Open"; here it reads the title. The toolkit's
// GTK library is in the process already; its two functions are looked up there, as the build
// has the toolkit's headers but not GTK's.
void NameOkButton(wxDirDialog& dialog, const std::string& title) {
    constexpr int kAccept = -3;  // GTK_RESPONSE_ACCEPT
    using ButtonFor = void* (*)(void* dialog, int response);
    using SetLabel = void (*)(void* button, const char* label);
    const auto buttonFor =
        reinterpret_cast<ButtonFor>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
    const auto setLabel = reinterpret_cast<SetLabel>(dlsym(RTLD_DEFAULT, "gtk_button_set_label"));
    void* widget = dialog.GetHandle();
    if (!buttonFor || !setLabel || !widget) return;
    if (void* ok = buttonFor(widget, kAccept)) setLabel(ok, title.c_str());
}

}  // namespace

std::vector<CFileExportDialog::FileType> CFileExportDialog::ParseTypes(const std::string& fileTypes) {
    std::vector<FileType> types;
    std::size_t start = 0;
    while (start < fileTypes.size() && types.size() < kMaxTypes) {
        std::size_t bar = fileTypes.find('|', start);
        if (bar == std::string::npos) bar = fileTypes.size();
        FileType type;
        type.item = fileTypes.substr(start, bar - start);
        const std::size_t open = type.item.find('(');
        const std::size_t close = type.item.find(')', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && close != std::string::npos) {
            type.pattern = type.item.substr(open + 1, close - open - 1);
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
        if (types[i].extension == extension) return static_cast<int>(i) + 1;
    }
    return 1;
}

CFileExportDialog::CFileExportDialog(wxWindow* parent, const std::string& title,
                                     const std::string& fileTypes, const std::string& fileName) {
    const std::vector<FileType> types = ParseTypes(fileTypes);
    const wxFileName name(Text(InitialName(fileName, types)));
    chosenType_ = InitialType(fileName, types);
    dialog_ = std::make_unique<wxFileDialog>(parent, Text(title), name.GetPath(), name.GetFullName(),
                                             Wildcard(types), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (!types.empty()) dialog_->SetFilterIndex(chosenType_ - 1);
}

CFileExportDialog::~CFileExportDialog() = default;

int CFileExportDialog::DoModal() {
    if (dialog_->ShowModal() != wxID_OK) return kIdCancel;
    if (!dialog_->GetWildcard().empty()) chosenType_ = dialog_->GetFilterIndex() + 1;
    return CFileExportDialog::IDOK;
}

std::string CFileExportDialog::GetPathName() const { return Bytes(dialog_->GetPath()); }

std::string CFolderExportDialog::InitialFolder(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return path;
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(0, separator + 1);
}

CFolderExportDialog::CFolderExportDialog(wxWindow* parent, const std::string& initialPath,
                                         const std::string& title)
    : folder_(InitialFolder(initialPath)) {
    dialog_ = std::make_unique<wxDirDialog>(parent, Text(title + " Folder"), Text(folder_),
                                            wxDD_DEFAULT_STYLE);
    NameOkButton(*dialog_, title);
}

CFolderExportDialog::~CFolderExportDialog() = default;

int CFolderExportDialog::DoModal() {
    if (dialog_->ShowModal() != wxID_OK) return kIdCancel;
    folder_ = Bytes(dialog_->GetPath());
    return CFolderExportDialog::IDOK;
}

}  // namespace MFC_Controls
