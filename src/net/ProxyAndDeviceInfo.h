#pragma once
// Two readers of the stored proxy row: the ProxySettings record that every network user
// applies, and the device-information text that the pages ask for. Both read the local store
// afresh at each call and keep nothing; safe on every thread.

#include <string>

#include "net/ProxySettings.h"

// The stored proxy; a disabled record with empty texts when none is stored.
ProxySettings GetProxySettings();

// Compact JSON of {"AppVersion", "Device": 0, "Network", "OSVersion", "UUID"}, members in that
// (name) order. "Network" is the stored proxy row's Enable value (an integer) when a row
// exists, else false.
std::wstring GetDeviceInfoJson();
