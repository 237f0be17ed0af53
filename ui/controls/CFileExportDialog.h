#pragma once
// The choosers of the exports, on the toolkit's (GTK's) file and folder dialogs.
//
// CFileExportDialog: a save-as chooser with a title, file types given as one text ("PDF Files
// (*.pdf)|JPEG Files (*.jpg)": description with its pattern in parentheses, items separated by
// '|', at most 20) and an initial name; the type whose extension the name has is chosen first,
// and the toolkit keeps the name's extension in step with the chosen type.
// CFolderExportDialog: a folder chooser titled "<title> Folder", its OK button reading the
// title, that starts in the folder of the path it is given.

#include <memory>
#include <string>
#include <vector>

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

private:
    std::unique_ptr<wxFileDialog> dialog_;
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
