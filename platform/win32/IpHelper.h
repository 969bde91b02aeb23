#pragma once
// The IP helper's adapter list (GetAdaptersInfo) over the machine's network adapters
// (win32/NetworkFacts.h): one entry per adapter, in interface-index order, chained through
// Next inside the caller's buffer. An adapter's name is its adapter id in the text form of
// StringFromGUID2 (narrow), its description the interface name; an adapter without an IPv4
// address lists "0.0.0.0". Thread-safe.

#include "win32/Types.h"

constexpr size_t MAX_ADAPTER_NAME_LENGTH = 256;
constexpr size_t MAX_ADAPTER_DESCRIPTION_LENGTH = 128;
constexpr size_t MAX_ADAPTER_ADDRESS_LENGTH = 8;

constexpr UINT MIB_IF_TYPE_OTHER = 1;
constexpr UINT MIB_IF_TYPE_ETHERNET = 6;
constexpr UINT MIB_IF_TYPE_PPP = 23;
constexpr UINT MIB_IF_TYPE_LOOPBACK = 24;
constexpr UINT IF_TYPE_IEEE80211 = 71;

struct IP_ADDRESS_STRING {
    char String[16];
};
using IP_MASK_STRING = IP_ADDRESS_STRING;

struct IP_ADDR_STRING {
    IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
};

struct IP_ADAPTER_INFO {
    IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    IP_ADDR_STRING* CurrentIpAddress;
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
};
using PIP_ADAPTER_INFO = IP_ADAPTER_INFO*;

// ERROR_SUCCESS with the list in `info`; ERROR_BUFFER_OVERFLOW with `*size` set to the
// bytes needed when the buffer (`*size` bytes) is too small or null; ERROR_NO_DATA when the
// machine has no adapter; ERROR_INVALID_PARAMETER without `size`.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO info, ULONG* size);
