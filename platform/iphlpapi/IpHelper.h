#pragma once
// The IP helper's interface table over /sys/class/net: one entry per network interface
// except loopback, in interface-index order; an adapter's name is its interface name
// ("wlan0", "enp3s0"). Thread-safe; read fresh on every call.

#include "winbase/Types.h"

constexpr DWORD NO_ERROR = 0;
constexpr size_t MAX_ADAPTER_NAME = 128;

struct IP_ADAPTER_INDEX_MAP {
    ULONG Index;
    WCHAR Name[MAX_ADAPTER_NAME];
};

struct IP_INTERFACE_INFO {
    LONG NumAdapters;
    IP_ADAPTER_INDEX_MAP Adapter[1];
};
using PIP_INTERFACE_INFO = IP_INTERFACE_INFO*;

// With a null table or a `*size` too small: ERROR_INSUFFICIENT_BUFFER and `*size` set to
// the bytes needed. Otherwise fills the table: NO_ERROR.
DWORD GetInterfaceInfo(PIP_INTERFACE_INFO table, ULONG* size);
