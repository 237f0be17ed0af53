/*
 * Keeps one process-wide factory pointer and turns texts of a string table into a book's display
 * defaults. Constructing a Factory registers it, so one must exist before Instance is called. The
 * factory hands its string source to each skin manager it makes, whose getters fetch their text
 * through String and convert it where needed.
 */
#include "book/BookFactory.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <utility>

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
    // The lookup ignores ASCII case but needs the whole name: "Usa" gives "us", while "France" is
    // not in the table and gives "france".
    auto found = codes.find(v5r::AsciiUpperCopy(name));
    if (found != codes.end()) return found->second;
    std::string lower = name;
    v5r::ToAsciiLower(lower);
    return lower;
}

Factory::Factory() { instance.store(this); }

Factory::~Factory() {
    // The exchange clears the pointer only while it still names this factory, so destroying an
    // older one leaves a newer registration in place.
    Factory* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

Factory& Factory::Instance() {
    Factory* factory = instance.load();
    if (!factory) throw V5R_EXCEPTION("Kv::Factory::Instance(). No factory has been made");
    return *factory;
}

SkinMgr_for_Windows::SkinMgr_for_Windows(StringSource strings) : strings_(std::move(strings)) {}

std::optional<std::string> SkinMgr_for_Windows::String(int id, const char* builtin) const {
    // The built-in text serves only when there is no source. A source that lacks the string yields
    // nothing, which the getters turn into black or an empty text.
    if (!strings_) return std::string(builtin);
    return strings_(id);
}

std::array<std::uint8_t, 3> SkinMgr_for_Windows::ParseColor(const std::string& text) {
    int parts[3] = {0, 0, 0};
    // Scanning stops at the first mismatch and the remaining parts stay 0: "RGB(300,20" gives 44,
    // 20, 0, since 300 & 0xFF is 44.
    std::sscanf(text.c_str(), "RGB(%d,%d,%d)", &parts[0], &parts[1], &parts[2]);
    return {static_cast<std::uint8_t>(parts[0] & 0xFF), static_cast<std::uint8_t>(parts[1] & 0xFF),
            static_cast<std::uint8_t>(parts[2] & 0xFF)};
}

std::array<std::uint8_t, 3> SkinMgr_for_Windows::GetDefaultColor() {
    return ParseColor(String(177, kDefaultColorText).value_or(""));
}

std::string SkinMgr_for_Windows::GetImageFitMode() {
    return String(326, kImageFitMode).value_or("");
}

std::string SkinMgr_for_Windows::GetCountryCode() {
    const std::optional<std::string> name = String(205, kCountryName);
    return name ? CountryCode(*name) : std::string();
}

Factory_for_Windows::Factory_for_Windows(StringSource strings) : strings_(std::move(strings)) {}

std::unique_ptr<SkinMgr> Factory_for_Windows::CreateSkinMgr() {
    return std::make_unique<SkinMgr_for_Windows>(strings_);
}

}  // namespace Kv
