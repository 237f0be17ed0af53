#pragma once
// A file of the edition written whole or not at all: the bytes go to a new file beside the
// target, which is renamed over the target only when every byte was written, so a failed or
// interrupted export never leaves half a page where a reader would take it for a whole one.

#include <filesystem>
#include <string_view>

class WholeFile {
public:
    // Throws PublishFailure naming the file when it cannot be written.
    static void Write(const std::filesystem::path& target, std::string_view bytes);
};
