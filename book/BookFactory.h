#pragma once
// The book model's factory of platform objects and the skin manager it makes: a book asks the
// skin manager for its display defaults (a colour, an image fit mode, a country code).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Kv {

class SkinMgr {
public:
    SkinMgr() = default;
    virtual ~SkinMgr() = default;
    SkinMgr(const SkinMgr&) = delete;
    SkinMgr& operator=(const SkinMgr&) = delete;

    virtual std::array<std::uint8_t, 3> GetDefaultColor() = 0;
    // "SHRINK" makes banners and logos smaller on small screens.
    virtual std::string GetImageFitMode() = 0;
    // A lower-case country code.
    virtual std::string GetCountryCode() = 0;

    // The two-letter code of a country name (compared whole, in upper case); any other name
    // comes back in lower case.
    static std::string CountryCode(const std::string& name);
};

class Factory {
public:
    // The new factory becomes the process-wide one.
    Factory();
    // Clears the process-wide factory.
    virtual ~Factory();
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    // The process-wide factory; throws V5R_EXCEPTION when none has been made.
    static Factory& Instance();
    virtual std::unique_ptr<SkinMgr> CreateSkinMgr() = 0;
};

// The text of a string number of the program's string table; nothing when it is missing.
using StringSource = std::function<std::optional<std::string>(int id)>;

// The skin of the program's string table: string 177 the colour ("RGB(r,g,b)"), 326 the image
// fit mode, 205 the country. Without a source the program's own table's texts serve.
class SkinMgr_for_Windows : public SkinMgr {
public:
    explicit SkinMgr_for_Windows(StringSource strings = {});

    std::array<std::uint8_t, 3> GetDefaultColor() override;
    std::string GetImageFitMode() override;
    std::string GetCountryCode() override;

    // "RGB(r,g,b)": each part's low byte; a part that cannot be read is 0.
    static std::array<std::uint8_t, 3> ParseColor(const std::string& text);

private:
    std::optional<std::string> String(int id, const char* builtin) const;

    StringSource strings_;
};

class Factory_for_Windows : public Factory {
public:
    explicit Factory_for_Windows(StringSource strings = {});
    std::unique_ptr<SkinMgr> CreateSkinMgr() override;

private:
    StringSource strings_;
};

}  // namespace Kv
