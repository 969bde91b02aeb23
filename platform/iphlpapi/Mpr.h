#pragma once
// The router-administration configuration's interface names: the friendly name of an
// adapter (see IpHelper.h) is its interface alias (/sys/class/net/<if>/ifalias) when one is
// set, else the name Windows gives a new connection: "WLAN" for the first wireless
// interface, "WLAN 2" for the second, "Ethernet", "Ethernet 2"... for the others.
// Only the local machine (a null server name) can be configured. Thread-safe.

#include "winbase/Types.h"

// NO_ERROR with a handle; ERROR_ACCESS_DENIED for a remote server.
DWORD MprConfigServerConnect(LPWSTR serverName, HANDLE* config);
void MprConfigServerDisconnect(HANDLE config);

// Copies the friendly name of `adapterName` into `buffer` (`bufferSize` bytes). NO_ERROR,
// ERROR_NOT_FOUND for an unknown adapter, ERROR_INSUFFICIENT_BUFFER when it does not fit,
// ERROR_INVALID_HANDLE without a connection.
DWORD MprConfigGetFriendlyName(HANDLE config, wchar_t* adapterName, wchar_t* buffer, DWORD bufferSize);
