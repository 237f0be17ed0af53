#pragma once
// A resource module over the program's own for one test, as a publisher's "extres" folder
// beside the program overrides it: the sample publisher's folder, or strings written for the
// test. The module in place before comes back when it ends. Made before the windows that read
// it.

#include <filesystem>
#include <string>

#include "resources/ResourceModule.h"
#include "tests/testing/ScratchDir.h"
#include "ui/controls/UiResources.h"

namespace varolis::testing {

class ResourceOverride {
public:
    // The module of the folder.
    explicit ResourceOverride(const std::filesystem::path& folder)
        : previous_(&UiResources::Module()), module_(folder) {
        UiResources::SetModule(&module_);
    }
    // String table lines, "number<TAB>text\n" each.
    struct Strings {
        std::string lines;
    };
    // A module of the strings.
    explicit ResourceOverride(const Strings& strings)
        : previous_(&UiResources::Module()), module_(Written(scratch_, strings.lines)) {
        UiResources::SetModule(&module_);
    }
    ~ResourceOverride() { UiResources::SetModule(previous_); }
    ResourceOverride(const ResourceOverride&) = delete;
    ResourceOverride& operator=(const ResourceOverride&) = delete;

    // The sample publisher's resource module, which the program ships beside itself.
    static std::filesystem::path SampleFolder() {
        return SourceDir() / "tools" / "sample" / "program" / "extres";
    }

private:
    static std::filesystem::path Written(const ScratchDir& scratch, const std::string& strings) {
        scratch.Write("strings.txt", strings);
        return scratch.path();
    }

    ScratchDir scratch_;
    const Kv::ResourceModule* previous_;
    Kv::ResourceModule module_;
};

}  // namespace varolis::testing
