/*
 * Answers questions about the machine and holds what the user interface reports about Escape and
 * the screen. The static setters store into atomics shared by the whole process, so every instance
 * sees the same values. The machine hash is worked out on first request and then kept.
 */
#include "support/core/MachineInfo.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "support/core/Ascii.h"
#include "support/core/MD5.h"

namespace v5r {

namespace {

std::atomic<bool> escapeDown{false};
std::atomic<bool> escapePressed{false};
std::atomic<int> screenWidth{0};
std::atomic<int> screenHeight{0};

// Before the user interface reports its screen (and in programs without one).
constexpr ScreenSize kDefaultScreen{1024, 768};

}  // namespace

MachineInfo_for_Windows::MachineInfo_for_Windows() = default;

MachineInfo_for_Windows::MachineInfo_for_Windows(AddressSource source)
    : source_(std::move(source)) {}

std::string MachineInfo_for_Windows::HashOfAddress(
    const std::optional<platform::shell::HardwareAddress>& address) {
    if (!address) return std::string(32, '0');
    char text[13];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", (*address)[0], (*address)[1],
                  (*address)[2], (*address)[3], (*address)[4], (*address)[5]);
    MD5 md5;
    // Six characters cover the first three address bytes, so adapters that agree in those share a
    // hash.
    md5.Digest(text, 6);
    std::string hash = md5.HexDigest();
    ToAsciiUpper(hash);
    return hash;
}

std::string MachineInfo_for_Windows::GetMachineHash() {
    if (source_) {
        // A hash is never empty, even for an unreadable address, so the source is asked only once
        // per object.
        if (hash_.empty()) hash_ = HashOfAddress(source_());
        return hash_;
    }
    static const std::string processHash = HashOfAddress(platform::shell::FirstAdapterAddress());
    return processHash;
}

bool MachineInfo_for_Windows::IsEscapePressed() {
    // The exchange comes first so that it runs even while the key is held; otherwise a press
    // already reported would be reported again after release.
    bool pressed = escapePressed.exchange(false);
    return escapeDown.load() || pressed;
}

ScreenSize MachineInfo_for_Windows::GetScreenSize() {
    int width = screenWidth.load();
    int height = screenHeight.load();
    // Until both values are positive the default stands in, so a half-reported first size is not
    // returned.
    if (width <= 0 || height <= 0) return kDefaultScreen;
    return {width, height};
}

void MachineInfo_for_Windows::SetEscapeDown(bool down) {
    if (down) escapePressed = true;
    escapeDown = down;
}

void MachineInfo_for_Windows::SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}

}  // namespace v5r
