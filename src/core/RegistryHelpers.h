#pragma once
// Reading the registry as the client does: one string value, the names of a key's
// sub-keys, and the browsers installed under a root. Query-only access, in the 64-bit view
// on a 64-bit system. Stateless; safe on every thread.

#include <map>
#include <string>
#include <vector>

#include "win32/Registry.h"

// The value when it is a plain string (REG_SZ); "" when the key or value is missing or of
// another type. An empty `valueName` reads the key's default value.
std::wstring ReadRegString(HKEY root, const std::wstring& subKey, const std::wstring& valueName);

// The key's sub-key names in the order the registry gives them; empty when it is missing.
std::vector<std::wstring> EnumRegSubKeys(HKEY root, const std::wstring& subKey);

// Adds the browsers registered under root\SOFTWARE\Clients\StartMenuInternet whose start
// command names an existing file: "Google" (a key beginning "Google Chrome"), "Firefox"
// (beginning "Firefox"), "Sogou" (exactly "SogouExplorer.exe"). An entry already in the
// map stays, so reading the current user's root first gives that installation precedence.
void GetInstalledBrowsers(HKEY root, std::map<std::wstring, std::wstring>& browsers);
