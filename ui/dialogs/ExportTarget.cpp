/*
 * Settles an export's file name and replaces a file only once its successor exists. Replace lets
 * the caller write into a folder beside the target, checks for the file, takes over the mode and
 * renames. The PrivateFolder object clears up on return and on a throw alike.
 */
#include "ui/dialogs/ExportTarget.h"

#include <stdlib.h>

#include "support/core/Ascii.h"
#include "support/core/FileSync.h"
#include "support/core/V5R_Exception.h"
#include "ui/listings/CleanFileName.h"

namespace fs = std::filesystem;

namespace {

// Removes the private folder with whatever an export left in it.
class PrivateFolder {
public:
    explicit PrivateFolder(const fs::path& beside) {
        // The folder lies beside the target because a rename cannot cross file systems. mkdtemp
        // replaces the X's in this string.
        std::string pattern = (beside.parent_path() / ".export-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw V5R_EXCEPTION("ExportTarget::Replace(). Could not write into: " +
                                beside.parent_path().string());
        }
        path_ = pattern;
    }
    ~PrivateFolder() {
        // The error_code keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        fs::remove_all(path_, error);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

fs::path ExportTarget::FileFor(const fs::path& folder, const std::string& name, bool jpeg) {
    const std::string extension = jpeg ? ".JPG" : ".PDF";
    fs::path file = FileNameInFolder(folder, name);
    const std::string given = file.filename().string();
    // The length check keeps the subtraction from wrapping on short names. For a PDF, "Page.Pdf"
    // stays as it is and "page.jpg" becomes "page.jpg.pdf".
    if (given.size() >= extension.size() &&
        v5r::AsciiUpperCopy(given.substr(given.size() - extension.size())) == extension) {
        return file;
    }
    std::string lower = extension;
    v5r::ToAsciiLower(lower);
    return file += lower;
}

void ExportTarget::Replace(const fs::path& target,
                           const std::function<void(const std::string& path)>& write) {
    const PrivateFolder folder(target);
    const fs::path inside = folder.path() / target.filename();
    write(inside.string());
    std::error_code error;
    if (!fs::exists(inside, error)) {
        throw V5R_EXCEPTION("ExportTarget::Replace(). Nothing was written: " + target.string());
    }
    if (!v5r::TakeReplacedMode(inside.string(), target.string()) ||
        !v5r::SyncAndRename(inside.string(), target.string())) {
        throw V5R_EXCEPTION("ExportTarget::Replace(). Could not replace: " + target.string());
    }
}
