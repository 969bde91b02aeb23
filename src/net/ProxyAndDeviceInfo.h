#pragma once
// Two readers of the stored proxy row: the ProxySettings record that every network user
// applies (every request asks), and the device-information text that the pages ask for.
// Both read the row from the process-wide local store once and keep it in memory until it
// is saved or deleted through the store, or the store is opened or closed; a change made to
// the database file by other means is not seen. Safe on every thread.

#include <string>

#include "net/ProxySettings.h"

// The stored proxy; a disabled record with empty texts when none is stored.
ProxySettings GetProxySettings();

// Compact JSON of {"AppVersion", "Device": 0, "Network", "OSVersion", "UUID"}, members in that
// (name) order. "Network" is the stored proxy row's Enable value (an integer) when a row
// exists, else false.
std::wstring GetDeviceInfoJson();
