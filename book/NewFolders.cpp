/*
 * Makes the missing folders of a path from the outside in and removes them in the reverse order.
 */
#include "book/NewFolders.h"

#include <system_error>

namespace Kv {

namespace fs = std::filesystem;

NewFolders::NewFolders(const fs::path& folder) {
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        std::error_code error;
        // Existing folders are not noted in made_, so the destructor leaves them alone.
        if (fs::exists(partial, error) || error) continue;
        if (!fs::create_directory(partial, error) || error) return;
        made_.push_back(partial);
    }
}

NewFolders::~NewFolders() {
    for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
        // Once one folder stays, its parents are not empty either, so the loop ends.
        std::error_code error;
        // fs::remove takes a folder only while it is empty.
        if (!fs::remove(*folder, error)) return;
    }
}

}  // namespace Kv
