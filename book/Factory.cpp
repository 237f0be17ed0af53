/*
 * Keeps the process's current factory and supplies the skin values a skin manager reports. A
 * factory registers itself on construction, so one must exist before Instance is called.
 */
#include "book/Factory.h"

#include <atomic>
#include <cstdio>
#include <map>

#include "support/core/Ascii.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

std::atomic<Factory*> instance{nullptr};

// The skin texts of the program's string table.
constexpr const char* kDefaultColorText = "RGB(100,145,204)";
constexpr const char* kImageFitMode = "SHRINK";
constexpr const char* kCountryName = "USA";

}  // namespace

std::string SkinMgr::CountryCode(const std::string& name) {
    static const std::map<std::string, std::string> codes = {
        {"USA", "us"},    {"US", "us"}, {"AUSTRALIA", "au"}, {"BRAZIL", "br"},
        {"CANADA", "ca"}, {"NZ", "nz"}, {"PORTUGAL", "pt"},  {"VENEZUELA", "ve"},
    };
    // The lookup ignores ASCII case: "Canada" gives "ca". A name not in the table comes back in
    // lower case, "France" as "france".
    auto found = codes.find(v5r::AsciiUpperCopy(name));
    if (found != codes.end()) return found->second;
    std::string lower = name;
    v5r::ToAsciiLower(lower);
    return lower;
}

Factory::Factory() { instance.store(this); }

Factory::~Factory() {
    Factory* self = this;
    // Clears the pointer only if it still names this factory; a factory made later stays current.
    // The exchange writes to its expected value on a mismatch, hence the local variable.
    instance.compare_exchange_strong(self, nullptr);
}

Factory& Factory::Instance() {
    Factory* factory = instance.load();
    if (!factory) throw V5R_EXCEPTION("Kv::Factory::Instance(). No factory has been made");
    return *factory;
}

std::array<std::uint8_t, 3> SkinMgr_for_Windows::GetDefaultColor() {
    int r = 0;
    int g = 0;
    int b = 0;
    // Yields {100, 145, 204}; a channel that is not parsed keeps its 0.
    std::sscanf(kDefaultColorText, "RGB(%d,%d,%d)", &r, &g, &b);
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

std::string SkinMgr_for_Windows::GetImageFitMode() { return kImageFitMode; }

std::string SkinMgr_for_Windows::GetCountryCode() { return CountryCode(kCountryName); }

std::unique_ptr<SkinMgr> Factory_for_Windows::CreateSkinMgr() {
    return std::make_unique<SkinMgr_for_Windows>();
}

}  // namespace Kv
