/*
 * Answers WLAN client calls from the adapter facts, building a new list for each query. Opening a
 * client puts the address of a heap record into a process-wide set, which is the one state shared
 * between calls and is guarded by one mutex. Both queries look the handle up there, take the
 * wireless adapters and fill a zeroed block that passes to the caller, who returns it through
 * WlanFreeMemory. Closing removes the handle from the set, after which queries refuse it.
 */
#include "win32/Wlan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "win32/NetworkFacts.h"

namespace {

using win32::facts::AdapterKind;
using win32::facts::NetworkAdapter;

struct WlanClient {
    DWORD version;
};

std::mutex& ClientsLock() {
    static std::mutex lock;
    return lock;
}

std::set<HANDLE>& Clients() {
    static auto* clients = new std::set<HANDLE>;  // handles may be closed from detached threads at exit
    return *clients;
}

// Compares the handle only as an address and never dereferences it, so a closed or made-up value
// can be tested. The lock is released on return: a close on another thread may follow at once, and
// callers therefore do not touch the client record afterwards.
bool IsOpen(HANDLE client) {
    std::lock_guard<std::mutex> guard(ClientsLock());
    return Clients().count(client) != 0;
}

std::vector<NetworkAdapter> WirelessAdapters() {
    std::vector<NetworkAdapter> wireless;
    for (NetworkAdapter& adapter : win32::facts::NetworkAdapters())
        if (adapter.kind == AdapterKind::Wireless)
            wireless.push_back(std::move(adapter));
    return wireless;
}

// Widens byte by byte without decoding, and cuts to N - 1 so the terminator fits: a 300-byte name
// keeps 255 bytes in a 256-element target. The unsigned cast keeps a byte such as 0xE9 at 0x00E9
// instead of sign-extending it.
template <size_t N>
void CopyWide(WCHAR (&target)[N], const std::string& ascii) {
    size_t count = std::min(ascii.size(), N - 1);
    for (size_t i = 0; i < count; ++i)
        target[i] = static_cast<unsigned char>(ascii[i]);
    target[count] = L'\0';
}

// A list of `count` items whose header holds one item already (zeroed).
template <typename List, typename Item>
List* AllocateList(size_t count) {
    // Counts 0 and 1 both need just sizeof(List); a count of 3 adds two items. Testing for 0 first
    // keeps count - 1 from wrapping to a huge size.
    size_t bytes = sizeof(List) + (count > 0 ? count - 1 : 0) * sizeof(Item);
    return static_cast<List*>(std::calloc(1, bytes));
}

}  // namespace

DWORD WlanOpenHandle(DWORD clientVersion, PVOID, DWORD* negotiatedVersion, HANDLE* client) {
    if (negotiatedVersion == nullptr || client == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (clientVersion != WLAN_API_VERSION_1_0 && clientVersion != WLAN_API_VERSION_2_0)
        return ERROR_NOT_SUPPORTED;
    auto* opened = new WlanClient{clientVersion};
    {
        std::lock_guard<std::mutex> guard(ClientsLock());
        // Registered before the handle is handed out, so the caller can use it as soon as this
        // returns.
        Clients().insert(opened);
    }
    *negotiatedVersion = clientVersion;
    *client = opened;
    return ERROR_SUCCESS;
}

DWORD WlanCloseHandle(HANDLE client, PVOID) {
    {
        std::lock_guard<std::mutex> guard(ClientsLock());
        // The erase decides who owns the record: of two threads closing the same handle, one
        // removes it and deletes, and the other gets ERROR_INVALID_HANDLE.
        if (Clients().erase(client) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete static_cast<WlanClient*>(client);
    return ERROR_SUCCESS;
}

DWORD WlanEnumInterfaces(HANDLE client, PVOID, WLAN_INTERFACE_INFO_LIST** list) {
    if (list == nullptr)
        return ERROR_INVALID_PARAMETER;
    *list = nullptr;
    // The output is already null here, so a caller that frees it after this or a later failure
    // does no harm.
    if (!IsOpen(client))
        return ERROR_INVALID_HANDLE;
    std::vector<NetworkAdapter> wireless = WirelessAdapters();
    auto* result = AllocateList<WLAN_INTERFACE_INFO_LIST, WLAN_INTERFACE_INFO>(wireless.size());
    if (result == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    result->dwNumberOfItems = static_cast<DWORD>(wireless.size());
    for (size_t i = 0; i < wireless.size(); ++i) {
        WLAN_INTERFACE_INFO& item = result->InterfaceInfo[i];
        item.InterfaceGuid = wireless[i].guid;
        CopyWide(item.strInterfaceDescription, wireless[i].name);
        item.isState =
            wireless[i].ssid.empty() ? wlan_interface_state_disconnected : wlan_interface_state_connected;
    }
    *list = result;
    return ERROR_SUCCESS;
}

DWORD WlanGetAvailableNetworkList(HANDLE client, const GUID* interfaceGuid, DWORD, PVOID,
                                  WLAN_AVAILABLE_NETWORK_LIST** list) {
    if (list == nullptr || interfaceGuid == nullptr)
        return ERROR_INVALID_PARAMETER;
    *list = nullptr;
    if (!IsOpen(client))
        return ERROR_INVALID_HANDLE;
    std::vector<NetworkAdapter> wireless = WirelessAdapters();
    auto adapter = std::find_if(wireless.begin(), wireless.end(),
                                [&](const NetworkAdapter& a) { return a.guid == *interfaceGuid; });
    if (adapter == wireless.end())
        return ERROR_INVALID_PARAMETER;
    // A known adapter without an SSID still succeeds, with an empty list; an unknown GUID was
    // refused above.
    const size_t count = adapter->ssid.empty() ? 0 : 1;
    auto* result = AllocateList<WLAN_AVAILABLE_NETWORK_LIST, WLAN_AVAILABLE_NETWORK>(count);
    if (result == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    result->dwNumberOfItems = static_cast<DWORD>(count);
    if (count == 1) {
        WLAN_AVAILABLE_NETWORK& network = result->Network[0];
        // The SSID is raw bytes without a terminator, so readers must use uSSIDLength. A 40-byte
        // value is cut to 32, the size of the array.
        size_t length = std::min(adapter->ssid.size(), DOT11_SSID_MAX_LENGTH);
        network.dot11Ssid.uSSIDLength = static_cast<ULONG>(length);
        std::memcpy(network.dot11Ssid.ucSSID, adapter->ssid.data(), length);
        network.uNumberOfBssids = 1;
        network.bNetworkConnectable = TRUE;
        // Signal quality and security are constants, not readings from the adapter.
        network.wlanSignalQuality = 100;
        network.bSecurityEnabled = TRUE;
        network.dwFlags = WLAN_AVAILABLE_NETWORK_CONNECTED | WLAN_AVAILABLE_NETWORK_HAS_PROFILE;
    }
    *list = result;
    return ERROR_SUCCESS;
}

void WlanFreeMemory(PVOID memory) {
    // Must stay paired with the calloc in AllocateList; null is accepted and ignored.
    std::free(memory);
}
