#pragma once
// The search index of a section, as far as the section and the book file use it: its name,
// role id (which pane uses it), section type and language code, its kind number, its
// descriptor line, unloading, and the notifications of page edits. The index kinds add their
// searches.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace Kv {

class Index {
public:
    // Kind numbers.
    static constexpr std::int32_t kArticle = 1;
    static constexpr std::int32_t kOutline = 2;
    static constexpr std::int32_t kMapFile = 3;
    static constexpr std::int32_t kPageRange = 4;
    static constexpr std::int32_t kGovernment = 5;
    static constexpr std::int32_t kPowerSearch = 6;
    static constexpr std::int32_t kFreeText = 7;

    Index(std::string name, std::int32_t roleId, std::int32_t sectionType,
          std::string languageCode);
    virtual ~Index() = default;
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    virtual std::int32_t GetKind() const = 0;
    // Name, role id and kind joined by '|'.
    virtual void WriteDescriptor(std::ostream& out) const;
    // Releases what the index has loaded; it loads again on next use.
    virtual void Unload() = 0;
    // Page edits of the section; the kinds built so far have nothing to change.
    virtual void OnPageDeleted(std::int32_t) {}
    virtual void OnPageInsertedBefore(std::int32_t, const std::string&) {}
    virtual void OnPageInsertedAfter(std::int32_t, const std::string&) {}
    virtual void OnPageTitleSet(std::int32_t, const std::string&) {}
    virtual bool Validate(std::vector<std::string>&) { return true; }

    const std::string& GetName() const { return name_; }
    std::int32_t GetRoleId() const { return roleId_; }
    std::int32_t GetSectionType() const { return sectionType_; }
    // The language code ("enu" for catalogue-wide indexes).
    std::string GetTitle() const { return languageCode_; }

private:
    std::string name_;
    std::int32_t roleId_;
    std::int32_t sectionType_;
    std::string languageCode_;
};

}  // namespace Kv
