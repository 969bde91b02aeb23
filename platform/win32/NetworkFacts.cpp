/*
 * Builds the adapter list from files at configurable paths plus two live kernel queries,
 * getifaddrs and an ioctl. NetworkAdapters takes the sources from internal::Facts, uses the
 * adapters they supply or else calls ReadAdapters, then fills in missing GUIDs and cuts long SSIDs
 * whichever way the list came. ReadAdapters sorts by interface index, marks the adapters found in
 * the routing tables, asks wireless ones for their SSID and attaches addresses last. No state is
 * kept between calls, and a source that cannot be read shows up as fewer adapters or emptier
 * fields, not as an error.
 */
#include "win32/NetworkFacts.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <linux/wireless.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "win32/internal/Facts.h"

namespace win32::facts {

namespace {

constexpr unsigned long kEtherType = 1;       // ARPHRD_ETHER
constexpr unsigned long kLoopbackType = 772;  // ARPHRD_LOOPBACK
constexpr unsigned long kRouteUp = 0x0001;    // RTF_UP
// RTF_REJECT: such a route refuses traffic, so it does not count as a way out.
constexpr unsigned long kRouteReject = 0x0200;
constexpr size_t kMaxSsidBytes = 32;

// A file that cannot be opened gives an empty string, which ParseNumber refuses, so callers need
// no separate check. Trailing blanks go because ParseNumber wants the digits to run to the very
// end.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Succeeds only if strtoul consumes the whole text: "12x" fails, "0003" in base 16 gives 3.
// Sixteen hexadecimal digits are 64 bits, hence the length limit. Empty text leaves `value` as the
// caller set it, so an unreadable type stays 0 in ReadAdapters.
bool ParseNumber(const std::string& text, int base, unsigned long& value) {
    if (text.empty() || text.size() > 16)
        return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, base);
    return end != nullptr && *end == '\0';
}

// The interfaces that a default route leaves through, IPv4 or IPv6.
std::set<std::string> DefaultRouteInterfaces(const internal::FactSources& sources) {
    std::set<std::string> found;
    std::ifstream ipv4(sources.routeFile);
    std::string line;
    std::getline(ipv4, line);  // the header
    while (std::getline(ipv4, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refCount, use, metric, mask;
        fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask;
        unsigned long bits = 0;
        // A zero destination with a zero mask matches every address, which makes the route a
        // default one. Flags are hexadecimal: 0003 has the up bit without the reject bit and
        // counts, 0201 has both and does not.
        if (destination == "00000000" && mask == "00000000" && ParseNumber(flags, 16, bits) &&
            (bits & kRouteUp) != 0 && (bits & kRouteReject) == 0)
            found.insert(name);
    }
    std::ifstream ipv6(sources.ipv6RouteFile);
    while (std::getline(ipv6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, name;
        fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >>
            flags >> name;
        unsigned long bits = 0;
        // Here an address is 32 hexadecimal digits without colons, and "00" is a prefix length of
        // zero. A default entry on lo does not lead off the machine.
        if (destination == std::string(32, '0') && prefix == "00" && ParseNumber(flags, 16, bits) &&
            (bits & kRouteUp) != 0 && (bits & kRouteReject) == 0 && name != "lo")
            found.insert(name);
    }
    return found;
}

// Needs the adapters gathered first, because it only adds to entries that match by name; addresses
// of interfaces left out, such as loopback, are dropped.
void AddIpv4Addresses(std::vector<NetworkAdapter>& adapters) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // ifa_addr is null for an interface without an address, so it is tested before its family
        // is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name)
            continue;
        auto adapter = std::find_if(adapters.begin(), adapters.end(),
                                    [&](const NetworkAdapter& a) { return a.name == entry->ifa_name; });
        if (adapter == adapters.end())
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)))
            adapter->ipv4.push_back(text);
    }
    freeifaddrs(list);
}

// The ESSID a wireless interface is associated with, through the wireless extensions.
std::string AssociatedSsid(const std::string& name) {
    // ifr_name has IFNAMSIZ bytes including the terminator. A name that passes leaves at least one
    // zero byte after it, since the request starts zeroed.
    if (name.size() >= IFNAMSIZ)
        return "";
    // The ioctl merely needs a socket to go through; nothing is sent on it.
    int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return "";
    char essid[IW_ESSID_MAX_SIZE + 1] = {};
    iwreq request{};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    request.u.essid.pointer = essid;
    request.u.essid.length = IW_ESSID_MAX_SIZE;
    std::string ssid;
    // The kernel writes the length back into the request, so it is clamped to the buffer and to 32
    // bytes before use. The explicit length also keeps zero bytes inside an SSID.
    if (::ioctl(socket, SIOCGIWESSID, &request) == 0)
        ssid.assign(essid, std::min<size_t>({request.u.essid.length, IW_ESSID_MAX_SIZE, kMaxSsidBytes}));
    ::close(socket);
    return ssid;
}

std::vector<NetworkAdapter> ReadAdapters(const internal::FactSources& sources) {
    struct Found {
        unsigned long index;
        NetworkAdapter adapter;
    };
    std::vector<Found> found;
    DIR* folder = ::opendir(sources.netClassFolder.c_str());
    if (!folder)
        return {};
    while (dirent* entry = ::readdir(folder)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        std::string base = sources.netClassFolder + "/" + name;
        unsigned long index = 0;
        unsigned long type = 0;
        // An entry without a readable index is not an interface or has vanished since it was
        // listed.
        if (!ParseNumber(FirstLine(base + "/ifindex"), 10, index))
            continue;
        ParseNumber(FirstLine(base + "/type"), 10, type);
        if (name == "lo" || type == kLoopbackType)
            continue;
        Found item{index, {}};
        item.adapter.name = name;
        // Wi-Fi interfaces commonly report the Ethernet type as well, so the wireless folders are
        // checked before the type.
        if (Exists(base + "/wireless") || Exists(base + "/phy80211"))
            item.adapter.kind = AdapterKind::Wireless;
        else
            item.adapter.kind = type == kEtherType ? AdapterKind::Ethernet : AdapterKind::Other;
        found.push_back(std::move(item));
    }
    ::closedir(folder);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.index < b.index; });

    std::set<std::string> routed = DefaultRouteInterfaces(sources);
    std::vector<NetworkAdapter> adapters;
    for (Found& item : found) {
        item.adapter.internet = routed.count(item.adapter.name) != 0;
        if (item.adapter.kind == AdapterKind::Wireless)
            item.adapter.ssid = AssociatedSsid(item.adapter.name);
        adapters.push_back(std::move(item.adapter));
    }
    AddIpv4Addresses(adapters);
    return adapters;
}

// 64-bit FNV-1a: xor in a byte, then multiply by the FNV prime modulo 2^64. The starting value is
// a parameter so that two runs over one name can differ.
uint64_t Fnv1a(const std::string& text, uint64_t hash) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

}  // namespace

// Two hashes supply the 128 bits. A high half of 0x1122334455667788 gives Data1 0x11223344, Data2
// 0x5566 and Data3 0x7788; the low half fills Data4 from its top byte down. Changing a prefix or a
// starting value changes the ids of existing interfaces.
GUID AdapterGuidOf(const std::string& name) {
    uint64_t high = Fnv1a("adapter:" + name, 0xCBF29CE484222325ull);
    uint64_t low = Fnv1a("interface:" + name, 0x84222325CBF29CE4ull);
    GUID guid;
    guid.Data1 = static_cast<uint32_t>(high >> 32);
    guid.Data2 = static_cast<uint16_t>(high >> 16);
    guid.Data3 = static_cast<uint16_t>(high);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<uint8_t>(low >> (56 - 8 * i));
    return guid;
}

std::vector<NetworkAdapter> NetworkAdapters() {
    internal::FactSources sources = internal::Facts();
    std::vector<NetworkAdapter> adapters =
        sources.networkAdapters ? *sources.networkAdapters : ReadAdapters(sources);
    for (NetworkAdapter& adapter : adapters) {
        if (adapter.guid == GUID())
            adapter.guid = AdapterGuidOf(adapter.name);
        // Supplied adapters have not gone through AssociatedSsid, so the limit is applied here
        // too.
        if (adapter.ssid.size() > kMaxSsidBytes)
            adapter.ssid.resize(kMaxSsidBytes);
    }
    return adapters;
}

}  // namespace win32::facts
