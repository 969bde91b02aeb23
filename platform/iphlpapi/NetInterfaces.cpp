/*
 * Builds the interface list from the system's per-interface folders in two passes. The first reads
 * and filters the entries; the second, after sorting by index, names those without an alias, so
 * the numbering depends on the sorted order.
 */
#include "iphlpapi/NetInterfaces.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "winbase/SystemFiles.h"

namespace iphlpapi {

namespace {

constexpr unsigned long kLoopbackType = 772;  // ARPHRD_LOOPBACK

// A file that could not be read gives an empty string, just like an empty file; callers treat both
// as "not set".
std::string FirstLine(const std::optional<std::string>& content) {
    if (!content)
        return std::string();
    std::string line = content->substr(0, content->find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::vector<NetInterface> ListNetInterfaces() {
    std::vector<NetInterface> interfaces;
    std::string root = winbase::SystemPath("/sys/class/net");
    DIR* folder = ::opendir(root.c_str());
    if (!folder)
        return interfaces;
    while (dirent* entry = ::readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string base = root + "/" + name;
        std::string type = FirstLine(winbase::ReadFile(base + "/type"));
        std::string index = FirstLine(winbase::ReadFile(base + "/ifindex"));
        // Entries without a purely numeric index are skipped. Nine digits at most, up to
        // 999999999, keep std::stoul from throwing and the value within 32 bits.
        if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos || index.size() > 9)
            continue;
        if (name == "lo" || type == std::to_string(kLoopbackType))
            continue;
        NetInterface found;
        found.name = name;
        found.index = static_cast<ULONG>(std::stoul(index));
        // Either entry is enough to mark the interface as wireless.
        found.wireless = Exists(base + "/wireless") || Exists(base + "/phy80211");
        found.friendlyName = FirstLine(winbase::ReadFile(base + "/ifalias"));
        interfaces.push_back(std::move(found));
    }
    ::closedir(folder);
    // readdir promises no order, so without the sort the numbered names could change between
    // calls.
    std::sort(interfaces.begin(), interfaces.end(),
              [](const NetInterface& a, const NetInterface& b) { return a.index < b.index; });

    int wirelessCount = 0;
    int wiredCount = 0;
    for (NetInterface& item : interfaces) {
        // Interfaces with an alias are counted too: if the first wireless one has an alias, the
        // second is still "WLAN 2".
        int& count = item.wireless ? wirelessCount : wiredCount;
        ++count;
        if (!item.friendlyName.empty())
            continue;
        item.friendlyName = item.wireless ? "WLAN" : "Ethernet";
        if (count > 1)
            item.friendlyName += " " + std::to_string(count);
    }
    return interfaces;
}

}  // namespace iphlpapi
