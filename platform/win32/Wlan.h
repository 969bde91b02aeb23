#pragma once
// The WLAN service's client interface over the machine's wireless adapters
// (win32/NetworkFacts.h): one interface per wireless adapter, connected while it is
// associated with a network whose SSID is known; its available networks are that one
// network, flagged connected. Lists are allocated by the service and freed with
// WlanFreeMemory. Thread-safe; a client handle may be used on any thread until closed.

#include "win32/Guid.h"
#include "win32/Types.h"

constexpr DWORD WLAN_API_VERSION_1_0 = 0x00000001;
constexpr DWORD WLAN_API_VERSION_2_0 = 0x00000002;
constexpr size_t WLAN_MAX_NAME_LENGTH = 256;
constexpr size_t DOT11_SSID_MAX_LENGTH = 32;
constexpr DWORD WLAN_AVAILABLE_NETWORK_CONNECTED = 0x00000001;
constexpr DWORD WLAN_AVAILABLE_NETWORK_HAS_PROFILE = 0x00000002;

enum WLAN_INTERFACE_STATE {
    wlan_interface_state_not_ready = 0,
    wlan_interface_state_connected = 1,
    wlan_interface_state_ad_hoc_network_formed = 2,
    wlan_interface_state_disconnecting = 3,
    wlan_interface_state_disconnected = 4,
    wlan_interface_state_associating = 5,
    wlan_interface_state_discovering = 6,
    wlan_interface_state_authenticating = 7,
};

struct DOT11_SSID {
    ULONG uSSIDLength;
    BYTE ucSSID[DOT11_SSID_MAX_LENGTH];
};

struct WLAN_INTERFACE_INFO {
    GUID InterfaceGuid;
    WCHAR strInterfaceDescription[WLAN_MAX_NAME_LENGTH];
    WLAN_INTERFACE_STATE isState;
};

struct WLAN_INTERFACE_INFO_LIST {
    DWORD dwNumberOfItems;
    DWORD dwIndex;
    WLAN_INTERFACE_INFO InterfaceInfo[1];
};

struct WLAN_AVAILABLE_NETWORK {
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
    DOT11_SSID dot11Ssid;
    ULONG uNumberOfBssids;
    BOOL bNetworkConnectable;
    ULONG wlanSignalQuality;
    BOOL bSecurityEnabled;
    DWORD dwFlags;
    DWORD dwReserved;
};

struct WLAN_AVAILABLE_NETWORK_LIST {
    DWORD dwNumberOfItems;
    DWORD dwIndex;
    WLAN_AVAILABLE_NETWORK Network[1];
};

// ERROR_SUCCESS with a client handle and the version agreed (1 or 2, the client's);
// ERROR_NOT_SUPPORTED for any other client version; ERROR_INVALID_PARAMETER without outputs.
DWORD WlanOpenHandle(DWORD clientVersion, PVOID reserved, DWORD* negotiatedVersion, HANDLE* client);
// ERROR_INVALID_HANDLE for a handle that is not open.
DWORD WlanCloseHandle(HANDLE client, PVOID reserved);
DWORD WlanEnumInterfaces(HANDLE client, PVOID reserved, WLAN_INTERFACE_INFO_LIST** list);
// ERROR_INVALID_PARAMETER for an interface the machine lacks or a missing output.
DWORD WlanGetAvailableNetworkList(HANDLE client, const GUID* interfaceGuid, DWORD flags, PVOID reserved,
                                  WLAN_AVAILABLE_NETWORK_LIST** list);
void WlanFreeMemory(PVOID memory);
