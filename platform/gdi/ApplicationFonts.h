#pragma once
// The process's private font files (AddFontResource for this process only): fontconfig's
// application font set, which the font lookups of Font::Create search with the system fonts.
//
// Fontconfig cannot take one file out of the application set, so a removal rebuilds the set
// from the files that stay (Replace). The set is changed only from the user-interface thread,
// which is also the thread that makes the fonts (Font::Create) that search it.

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace gdi {

class ApplicationFonts {
public:
    // The font configuration of the program's text: the system's fonts and the application
    // set, loaded on first use and freed at exit (the library's default configuration is never
    // freed). Null when fontconfig cannot load one.
    static FcConfig* Config();
    // True when an installed or application font of exactly this family exists (aliases such
    // as "Arial" for Liberation Sans do not count).
    static bool HasFamily(const std::string& family);
    // Adds a font file; false when fontconfig finds no face in it.
    static bool Add(const std::string& path);
    // Empties the application set and adds the files again in order; false when one of them
    // cannot be read (the others are added).
    static bool Replace(const std::vector<std::string>& paths);
    // The files of the application set, one per face they hold.
    static std::vector<std::string> Files();
};

}  // namespace gdi
