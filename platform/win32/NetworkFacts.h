#pragma once
// The machine's network adapters as the stand-in's network interfaces (the IP helper, the
// Network List Manager and the WLAN service) report them: every interface of
// /sys/class/net except loopback, in interface-index order, with its IPv4 addresses
// (getifaddrs), whether it carries a default route (/proc/net/route, /proc/net/ipv6_route:
// "connected to the Internet"), and for a wireless one the SSID it is associated with (the
// kernel's wireless extensions; "" when it is not associated or the kernel does not say).
// Tests put adapters of their own in place (win32/testing/SystemFacts.h). Read afresh on
// every call; thread-safe.

#include <string>
#include <vector>

#include "win32/Guid.h"

namespace win32::facts {

enum class AdapterKind { Ethernet, Wireless, Other };

struct NetworkAdapter {
    std::string name;  // the interface, "enp3s0", "wlan0"
    GUID guid;         // all zero: the stand-in derives one from the name
    AdapterKind kind = AdapterKind::Ethernet;
    std::vector<std::string> ipv4;  // dotted, the primary address first
    bool internet = false;          // carries a default route
    std::string ssid;               // raw bytes (at most 32), not necessarily UTF-8
};

std::vector<NetworkAdapter> NetworkAdapters();

// The adapter id Windows would show for an interface of this name: stable for the name,
// different for different names.
GUID AdapterGuidOf(const std::string& name);

}  // namespace win32::facts
