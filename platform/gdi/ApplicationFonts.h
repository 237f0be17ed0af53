#pragma once
// The process's private font files (AddFontResource for this process only): fontconfig's
// application font set, which the font lookups of Font::Create search with the system fonts.
//
// Fontconfig cannot take one file out of the application set, so a removal rebuilds the set
// from the files that stay (Replace). Calls come from the user-interface thread; fontconfig
// serialises them against font lookups on other threads.

#include <string>
#include <vector>

namespace gdi {

class ApplicationFonts {
public:
    // True when an installed or application font of exactly this family exists (aliases such
    // as "Arial" for Liberation Sans do not count).
    static bool HasFamily(const std::string& family);
    // Adds a font file; false when fontconfig cannot read it.
    static bool Add(const std::string& path);
    // Empties the application set and adds the files again in order; false when one of them
    // cannot be read (the others are added).
    static bool Replace(const std::vector<std::string>& paths);
    // The files of the application set, one per face they hold.
    static std::vector<std::string> Files();
};

}  // namespace gdi
