/*
 * Manages fonts through one shared fontconfig configuration. The other operations obtain it from
 * Config and give up with false or an empty list when it is null. Add judges success by the length
 * of the Files list before and after, and Replace clears the set, then calls Add for each path.
 */
#include "platform/gdi/ApplicationFonts.h"

#include <memory>

namespace gdi {

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

}  // namespace

FcConfig* ApplicationFonts::Config() {
    // A failed load is kept as well, so later calls return null without trying again.
    static const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    return config.get();
}

bool ApplicationFonts::HasFamily(const std::string& family) {
    FcConfig* config = Config();
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // FcFontList applies no substitution rules, so an alias finds nothing here.
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

bool ApplicationFonts::Add(const std::string& path) {
    FcConfig* config = Config();
    if (!config) return false;
    // A file fontconfig scans without finding a face in it is accepted by the call but adds
    // nothing; only a grown set counts.
    const std::size_t before = Files().size();
    if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) != FcTrue) {
        return false;
    }
    return Files().size() > before;
}

bool ApplicationFonts::Replace(const std::vector<std::string>& paths) {
    FcConfig* config = Config();
    if (!config) return false;
    FcConfigAppFontClear(config);
    bool all = true;
    // Add stands before the && so that it still runs after an earlier path has failed.
    for (const std::string& path : paths) all = Add(path) && all;
    return all;
}

std::vector<std::string> ApplicationFonts::Files() {
    std::vector<std::string> files;
    FcConfig* config = Config();
    if (!config) return files;
    // The set belongs to the configuration, so it is not freed here. It can be null, which the
    // loop condition covers.
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    return files;
}

}  // namespace gdi
