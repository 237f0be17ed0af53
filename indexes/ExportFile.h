#pragma once
// One text file of an index export, written into a temporary beside its target and moved over
// the target in one rename only when the whole export succeeded. An export that fails or is
// cancelled destroys it uncommitted, which removes the temporary, so the target keeps its
// earlier content and no half-written file is left. The temporary is a SiblingTemporary, locked
// while its writer lives: one that a killed writer left goes with the target's next writer.

#include <fstream>
#include <memory>
#include <string>

namespace platform::shell {
class SiblingTemporary;
}

namespace Kv {

class ExportFile {
public:
    // Makes and opens the temporary beside target, whose folder must exist; throws
    // V5R_EXCEPTION when it cannot.
    explicit ExportFile(std::string target);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    std::ostream& Out() { return out_; }
    // Closes the file; throws V5R_EXCEPTION when any write to it failed.
    void Close();
    // Closes the file, gives it the mode of the target it replaces (a new target's mode under
    // the umask), flushes it to the disk and renames it over the target.
    void Commit();

private:
    std::string target_;
    std::unique_ptr<platform::shell::SiblingTemporary> temporary_;
    std::string tempPath_;
    std::ofstream out_;
    bool kept_ = false;
};

}  // namespace Kv
