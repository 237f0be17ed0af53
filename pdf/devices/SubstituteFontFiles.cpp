#include "pdf/devices/SubstituteFontFiles.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct NamedFace {
    std::string_view file;
    const char* pattern;
};

// Metric-compatible faces of the Windows files.
constexpr std::array<NamedFace, 12> kFaces{{
    {"arial.ttf", "Liberation Sans:style=Regular"},
    {"arialbd.ttf", "Liberation Sans:style=Bold"},
    {"ariali.ttf", "Liberation Sans:style=Italic"},
    {"arialbi.ttf", "Liberation Sans:style=Bold Italic"},
    {"times.ttf", "Liberation Serif:style=Regular"},
    {"timesbd.ttf", "Liberation Serif:style=Bold"},
    {"timesi.ttf", "Liberation Serif:style=Italic"},
    {"timesbi.ttf", "Liberation Serif:style=Bold Italic"},
    {"cour.ttf", "Liberation Mono:style=Regular"},
    {"courbd.ttf", "Liberation Mono:style=Bold"},
    {"couri.ttf", "Liberation Mono:style=Italic"},
    {"courbi.ttf", "Liberation Mono:style=Bold Italic"},
}};

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
// A configuration of our own rather than the library's default one, which is never freed.
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;

// Loaded once for the process: loading reads every configuration file and font cache.
FcConfig* SharedConfig() {
    static const Config config(FcInitLoadConfigAndFonts());
    return config.get();
}

std::string PatternFor(std::string_view windowsName) {
    for (const NamedFace& face : kFaces) {
        if (face.file == windowsName) return face.pattern;
    }
    return std::string(windowsName);
}

// Asks fontconfig for the face of a file name.
std::string Resolve(std::string_view windowsName) {
    const std::string text = PatternFor(windowsName);
    FcConfig* config = SharedConfig();
    Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str())));
    if (!config || !pattern) return {};
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(config, pattern.get(), &result));
    if (!match) return {};
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    return reinterpret_cast<const char*>(file);
}

}  // namespace

// Each name is resolved once for the process, as the configuration is loaded once.
std::string ResolveSubstituteFontFile(std::string_view windowsName) {
    static std::mutex lock;
    static std::map<std::string, std::string, std::less<>> resolved;
    std::lock_guard guard(lock);
    const auto found = resolved.find(windowsName);
    if (found != resolved.end()) return found->second;
    return resolved.emplace(std::string(windowsName), Resolve(windowsName)).first->second;
}
