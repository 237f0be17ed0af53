#pragma once
// The hardware address of the machine's first network adapter, the seed of the machine hash.

#include <array>
#include <cstdint>
#include <optional>

namespace platform::shell {

using HardwareAddress = std::array<std::uint8_t, 6>;

// The address of the first non-loopback adapter in interface-index order; all zeros when the
// machine has none. Empty when the adapter list cannot be read at all.
std::optional<HardwareAddress> FirstAdapterAddress();

}  // namespace platform::shell
