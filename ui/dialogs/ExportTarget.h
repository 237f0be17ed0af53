#pragma once
// The file a page export writes and how it is written. The section's exports add ".pdf" or
// ".jpg" to a name that lacks it and add the pages of a PDF export to a PDF file already there;
// an export the user confirmed as a replacement is therefore written into a private folder
// beside the target and renamed over it once whole. A failed or cancelled export leaves the
// earlier file as it was and no partial file behind.

#include <filesystem>
#include <functional>
#include <string>

class ExportTarget {
public:
    // The file written for the name as typed: the name inside the folder (one component, see
    // FileNameInFolder) with the extension added unless it ends in it, in any case.
    static std::filesystem::path FileFor(const std::filesystem::path& folder,
                                         const std::string& name, bool jpeg);

    // Runs write with a path in a new private folder beside the target (the same name), then
    // moves the one file it wrote over the target. Throws what write throws, and V5R_EXCEPTION
    // when nothing was written or the file could not be moved; the private folder goes in
    // every case.
    static void Replace(const std::filesystem::path& target,
                        const std::function<void(const std::string& path)>& write);
};
