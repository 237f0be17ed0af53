#include "support/core/TempFile.h"

#include <filesystem>
#include <system_error>

#include "platform/shell/TempFiles.h"

namespace v5r {

TempFile::~TempFile() {
    if (name_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(name_, ec);
}

const std::string& TempFile::GetName() {
    if (name_.empty()) name_ = GenerateName(prefix_);
    return name_;
}

std::string TempFile_for_Windows::GenerateName(const std::string& prefix) {
    // The file is made here, not just named, so no one else can take the name before us; the
    // extension is part of what is made.
    return platform::shell::CreateUniqueFile(platform::shell::ProcessTempFolder(), prefix,
                                             Extension())
        .string();
}

}  // namespace v5r
