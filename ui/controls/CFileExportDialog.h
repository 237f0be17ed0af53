#pragma once
// The choosers of the exports, on the toolkit's (GTK's) file and folder dialogs.
//
// CFileExportDialog: a save-as chooser with a title, file types given as one text ("PDF Files
// (*.pdf)|JPEG Files (*.jpg)": description with its pattern in parentheses, items separated by
// '|', at most 20) and an initial name; the type whose extension the name has is chosen first.
// GTK's chooser leaves the name alone when another type is chosen: the chooser puts the type's
// extension on the name then, and again when the user saves, so the path it answers always
// ends in the chosen type's extension. It asks before replacing the file of that path (GTK
// would ask about the name as typed), and a No leaves it open for another name. GTK saves no
// empty name and no pattern such as the "*.pdf" offered for one.
// CFolderExportDialog: a folder chooser titled "<title> Folder", its OK button reading the
// title, that starts in the folder of the path it is given.

#include <memory>
#include <string>
#include <vector>

class wxCommandEvent;
class wxWindow;
class wxFileDialog;
class wxDirDialog;

namespace MFC_Controls {

class CFileExportDialog {
public:
    static constexpr int IDOK = 1;
    static constexpr std::size_t kMaxTypes = 20;
    struct FileType {
        std::string item;
        std::string pattern;
        std::string extension;
    };

    CFileExportDialog(wxWindow* parent, const std::string& title, const std::string& fileTypes,
                      const std::string& fileName);
    ~CFileExportDialog();

    // IDOK (1) when the user confirmed a name, else IDCANCEL (2).
    int DoModal();
    std::string GetPathName() const;
    // The chosen type, counted from 1.
    int GetChosenType() const { return chosenType_; }

    static std::vector<FileType> ParseTypes(const std::string& fileTypes);
    // The name the chooser starts with: the given one, or "*" and the first extension.
    static std::string InitialName(const std::string& fileName, const std::vector<FileType>& types);
    // The type (from 1) whose extension equals the name's text from its first '.'; else 1.
    static int InitialType(const std::string& fileName, const std::vector<FileType>& types);
    // The name with the extension: the name as it is when it ends in the extension; the name
    // with its own extension (from the last '.' of its last component, a leading '.' being
    // none) replaced when that is one of the types' in any letter case; else the name with the
    // extension added, so that a dot inside a name ("Dr. Smith", "1.5 km") keeps what follows
    // it. The listing export names its files by the same rule.
    static std::string NameWithExtension(const std::string& name, const std::vector<FileType>& types,
                                         const std::string& extension);
    // As NameWithExtension, with "*" and the extension for an empty name.
    static std::string NameForType(const std::string& name, const std::vector<FileType>& types,
                                   const std::string& extension);

private:
    // GTK's notice that the user chose another type.
    static void TypeChanged(void* chooser, void* property, void* self);
    // Puts the chosen type's extension on the name in the name box.
    void NameTheChosenType();
    // The user saves: the name gets the chosen type's extension and the file is asked about.
    void OnSave(wxCommandEvent& event);
    const FileType* ChosenType() const;

    std::unique_ptr<wxFileDialog> dialog_;
    std::vector<FileType> types_;
    unsigned long typeHandler_ = 0;
    int chosenType_ = 1;
};

class CFolderExportDialog {
public:
    static constexpr int IDOK = 1;
    CFolderExportDialog(wxWindow* parent, const std::string& initialPath, const std::string& title);
    ~CFolderExportDialog();

    // IDOK (1) when the user chose a folder, else IDCANCEL (2).
    int DoModal();
    std::string GetFolder() const { return folder_; }

    // The folder the chooser starts in: the path when it is a folder, else the path up to its
    // last separator ('\' or '/'), else the whole path.
    static std::string InitialFolder(const std::string& path);

private:
    std::unique_ptr<wxDirDialog> dialog_;
    std::string folder_;
};

}  // namespace MFC_Controls
