#pragma once
// A temporary file of the program, deleted with the object.

#include <string>

namespace v5r {

class TempFile {
public:
    TempFile(std::string prefix, std::string extension)
        : prefix_(std::move(prefix)), extension_(std::move(extension)) {}
    virtual ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // The file's name, made (and the file created, empty) on first use; the same afterwards.
    const std::string& GetName();
    // Makes a new file whose name starts with the prefix and ends with the extension.
    virtual std::string GenerateName(const std::string& prefix) = 0;

protected:
    const std::string& Extension() const { return extension_; }

private:
    std::string name_;
    std::string prefix_;
    std::string extension_;
};

// Temporary files in the process's own temporary folder, each created exclusively.
class TempFile_for_Windows : public TempFile {
public:
    using TempFile::TempFile;
    std::string GenerateName(const std::string& prefix) override;
};

}  // namespace v5r
