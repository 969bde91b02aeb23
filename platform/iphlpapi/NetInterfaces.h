#pragma once
// The network interfaces both tables are made of, read from /sys/class/net. Thread-safe.

#include <string>
#include <vector>

#include "winbase/Types.h"

namespace iphlpapi {

struct NetInterface {
    std::string name;  // e.g. "wlan0"
    ULONG index = 0;
    bool wireless = false;
    std::string friendlyName;
};

// Every interface except loopback, by interface index, with its friendly name.
std::vector<NetInterface> ListNetInterfaces();

}  // namespace iphlpapi
