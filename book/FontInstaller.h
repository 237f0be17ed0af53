#pragma once
// Private book fonts: fonts that a book brings in its section folders, made available to this
// process's text output without installing them into the system. Each font file is copied
// into a file of its own ("4kv" and six random characters) in the process's private temporary
// folder, and the copy is added to the process's application fonts while the program is the
// active application; it is removed again when the program is deactivated, and the copies are
// deleted at exit. Faces that the system already has are only recorded.
//
// Fontconfig cannot remove one application font, so removing and re-adding rebuild the whole
// application set from the entries that stay added.
//
// One process-wide table; all calls come from the user-interface thread, so it has no lock.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kv {

class FontInstaller {
public:
    // A font file holds at most some tens of megabytes (one with every CJK ideograph about 30);
    // a larger one is neither copied nor used.
    static constexpr std::int64_t kMaxFileBytes = std::int64_t{64} << 20;

    // The application object holds one instance; making it clears the installed flag.
    FontInstaller() { Reset(); }

    // Makes the face usable: records a system face, or copies the font file (a local path or
    // URL) and adds the copy. Non-zero when the face can be used; 0, leaving no entry, when
    // the file cannot be copied (no regular file among them, or one larger than kMaxFileBytes)
    // or read as a font.
    static int Register(const std::string& faceName, const std::string& fontFile);
    // Adds every registered private font that is not added; on activation and before drawing.
    static void InstallAll();
    // Removes every added private font; on deactivation.
    static void UninstallAll();
    // Removes all private fonts, deletes their copies and empties the table; at exit.
    static void Cleanup();
    // Clears the installed flag.
    static void Reset();

    static std::size_t CountEntries();
    static bool IsInstalled();
    // The copy of a face's font file; empty for system faces and unknown faces.
    static std::string CopyOf(const std::string& faceName);
    // True when the face is registered and currently added (system faces always are).
    static bool IsAdded(const std::string& faceName);
};

}  // namespace Kv
