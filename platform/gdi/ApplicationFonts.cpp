#include "platform/gdi/ApplicationFonts.h"

#include <fontconfig/fontconfig.h>

namespace gdi {

bool ApplicationFonts::HasFamily(const std::string& family) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

bool ApplicationFonts::Add(const std::string& path) {
    if (!FcInit()) return false;
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) ==
           FcTrue;
}

bool ApplicationFonts::Replace(const std::vector<std::string>& paths) {
    if (!FcInit()) return false;
    FcConfigAppFontClear(nullptr);
    bool all = true;
    for (const std::string& path : paths) all = Add(path) && all;
    return all;
}

std::vector<std::string> ApplicationFonts::Files() {
    std::vector<std::string> files;
    if (!FcInit()) return files;
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    return files;
}

}  // namespace gdi
