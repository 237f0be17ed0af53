/*
 * Walks the system's list of interface addresses and keeps the six-byte link address with the
 * lowest interface index, whatever order the list comes in.
 */
#include "platform/shell/AdapterAddress.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <algorithm>
#include <climits>

namespace platform::shell {

std::optional<HardwareAddress> FirstAdapterAddress() {
    ifaddrs* list = nullptr;
    // A failed call leaves no list to free, so returning here leaks nothing.
    if (getifaddrs(&list) != 0) return std::nullopt;
    HardwareAddress best{};
    int bestIndex = INT_MAX;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
        // The loopback interface has a link-layer entry too, but it identifies no adapter.
        if (entry->ifa_flags & IFF_LOOPBACK) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // Tunnels and other point-to-point links carry no hardware address.
        if (link->sll_halen != best.size() || link->sll_ifindex >= bestIndex) continue;
        bestIndex = link->sll_ifindex;
        std::copy_n(link->sll_addr, best.size(), best.begin());
    }
    // best holds a copy of the bytes, so the list they came from can go.
    freeifaddrs(list);
    return best;
}

}  // namespace platform::shell
