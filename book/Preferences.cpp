/*
 * Registers the one settings object and derives storage names from MD5 digests. The profile
 * methods it calls are virtual, so where the values end up is the derived class's choice.
 */
#include "book/Preferences.h"

#include <atomic>

#include "support/core/Ascii.h"
#include "support/core/MD5.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {
std::atomic<Preferences*> instance{nullptr};
}

// A later object replaces an earlier one. The address is published before the derived constructor
// has run.
Preferences::Preferences() { instance.store(this); }

Preferences::~Preferences() {
    Preferences* self = this;
    // Clears the pointer only if it still names this object, so destroying an older one leaves its
    // successor registered.
    instance.compare_exchange_strong(self, nullptr);
}

Preferences& Preferences::GetInstance() {
    Preferences* preferences = instance.load();
    if (!preferences)
        throw V5R_EXCEPTION("Kv::Preferences::GetInstance(). No preferences have been made");
    return *preferences;
}

bool Preferences::HasInstance() { return instance.load() != nullptr; }

std::string Preferences::InstallationGroup(const std::string& dataFolder) {
    // Folders that differ only in ASCII case share one group.
    const std::string upper = v5r::AsciiUpperCopy(dataFolder);
    v5r::MD5 digest;
    digest.Digest(upper.data(), upper.size());
    return digest.HexDigest();
}

bool Preferences::IsFirstUseOfArchive(const std::string& a, const std::string& b,
                                      const std::string& c, const std::string& d) {
    if (clientType_ != 1) return false;
    const std::string joined = a + b + c + d;
    v5r::MD5 digest;
    digest.Digest(joined.data(), joined.size());
    const std::string key = digest.HexDigest();
    // Any text stored under the digest counts as seen.
    if (!GetProfileString("ARCHIVES", key).empty()) return false;
    WriteProfileString("ARCHIVES", key, "1");
    return true;
}

}  // namespace Kv
