#pragma once
// Questions the support library asks of the machine and of the user interface.

#include <functional>
#include <optional>
#include <string>

#include "platform/shell/AdapterAddress.h"

namespace v5r {

struct ScreenSize {
    int width;
    int height;
};

class MachineInfo {
public:
    virtual ~MachineInfo() = default;

    // 32 upper-case hexadecimal digits that stand for this machine in page-view reports.
    virtual std::string GetMachineHash() = 0;
    // Key encodings of the index files: keyed data files and search indexes use encoding 2
    // when UseEncoding2 is true, other index readers encoding 1 when UseEncoding1 is true.
    virtual bool UseEncoding2() = 0;
    virtual bool UseEncoding1() = 0;
    // True while Escape is held or when it was pressed since the last question.
    virtual bool IsEscapePressed() = 0;
    virtual ScreenSize GetScreenSize() = 0;
};

// The machine's answers. Escape and the screen size come from the user interface, which feeds
// them in through the static setters, so the library never links the toolkit.
class MachineInfo_for_Windows : public MachineInfo {
public:
    using AddressSource = std::function<std::optional<platform::shell::HardwareAddress>()>;

    // The machine's own first adapter; the hash is worked out once per process.
    MachineInfo_for_Windows();
    // Another source of the adapter address (tests).
    explicit MachineInfo_for_Windows(AddressSource source);

    std::string GetMachineHash() override;
    bool UseEncoding2() override { return false; }
    bool UseEncoding1() override { return true; }
    bool IsEscapePressed() override;
    ScreenSize GetScreenSize() override;

    static void SetEscapeDown(bool down);
    static void SetScreenSize(int width, int height);

    // The hash of an adapter address: the MD5 digest, upper-case, of the first six of its twelve
    // lower-case hexadecimal digits; 32 zeros when the adapter list could not be read.
    static std::string HashOfAddress(
        const std::optional<platform::shell::HardwareAddress>& address);

private:
    AddressSource source_;
    std::string hash_;
};

}  // namespace v5r
