#pragma once
// One text file of an index export, written under a reserved temporary name in the export
// folder and moved over its target in one rename only when the whole export succeeded. An
// export that fails or is cancelled destroys it uncommitted, which removes the temporary file,
// so the target keeps its earlier content and no half-written file is left.

#include <fstream>
#include <string>

namespace Kv {

class ExportFile {
public:
    // Opens a file that MakeTempName reserved; throws V5R_EXCEPTION when it cannot be opened.
    explicit ExportFile(std::string tempPath);
    // Reserves a new temporary file in folder named after stem and opens it.
    ExportFile(const std::string& folder, const std::string& stem);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    std::ostream& Out() { return out_; }
    const std::string& GetTempPath() const { return tempPath_; }
    // Closes the file; throws V5R_EXCEPTION when any write to it failed.
    void Close();
    // Closes the file, gives it the mode of the target it replaces (a new target's mode under
    // the umask), flushes it to the disk and renames it over target.
    void Commit(const std::string& target);

private:
    std::string tempPath_;
    std::ofstream out_;
    bool kept_ = false;
};

}  // namespace Kv
