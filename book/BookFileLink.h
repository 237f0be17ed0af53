#pragma once
// Files that links of a book's pages name (a Launch action, a file link): opened with the
// desktop's program for their kind, and only when the file lies inside the book's folder (links
// followed), is a plain file that is not a program, is of a document kind (PDF, picture, text,
// office document, web page) by its name and by its first bytes alike, has a name that does not
// end in a dot or a blank (the desktop would type such a file by its content alone), and the
// user agreed. Nothing is ever run.

#include <functional>
#include <string>

namespace Kv {

class BookFileLink {
public:
    enum class Verdict { kOpen, kOutsideBook, kMissing, kProgram, kNotADocument };

    // The file named relative to the book folder (or absolutely), with every link followed,
    // into resolved; the verdict on opening it.
    static Verdict Check(const std::string& file, const std::string& bookFolder,
                         std::string& resolved);
    // The user's message for a refusal; empty for kOpen.
    static std::string Message(Verdict verdict);

    // Asks agree with the resolved path and opens the file when the check passes and the user
    // agreed. Empty on success, else why it was not opened.
    using Agree = std::function<bool(const std::string& path)>;
    static std::string Open(const std::string& file, const std::string& bookFolder,
                            const Agree& agree);
};

}  // namespace Kv
