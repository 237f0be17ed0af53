#pragma once
// The files of one export put into a folder together, while the folder's other files and
// folders stay untouched. The writer writes into Work(), a work folder inside the target folder
// that starts with copies of the folder's files the export may write (the names `writes`
// accepts; times and modes kept, links left out). Commit() moves every file the writer made or
// changed into the folder, one rename each, only when all of them are written; dropped without
// a commit, the work folder goes with what it holds and the folder's files stay as they were.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform::shell {
class SiblingTemporary;
}

class FileSetReplacement {
public:
    // The work folder is named after `name` (a file of the set), so a killed run's goes with
    // the next run of the same export. Makes the folder when it is missing. Throws
    // PublishFailure with `failure` followed by the folder's path when the work folder cannot be
    // made or filled.
    FileSetReplacement(const std::filesystem::path& folder, const std::string& name,
                       const std::function<bool(const std::string&)>& writes, std::string failure);
    ~FileSetReplacement();
    FileSetReplacement(const FileSetReplacement&) = delete;
    FileSetReplacement& operator=(const FileSetReplacement&) = delete;

    const std::filesystem::path& Work() const;
    // Throws PublishFailure when a file cannot be moved into the folder; the files moved before
    // it are then the new ones (the message says so).
    void Commit();

private:
    [[noreturn]] void Fail(const std::string& reason = std::string()) const;
    // Copies the folder's regular files whose names the export may write into the work folder.
    bool Seed(const std::function<bool(const std::string&)>& writes) const;

    std::filesystem::path folder_;
    std::string failure_;
    std::unique_ptr<platform::shell::SiblingTemporary> work_;
};
