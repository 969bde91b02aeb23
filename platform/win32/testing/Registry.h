#pragma once
// Test control of the registry stand-in: seed keys and values in a root's file (under the
// per-user folder of the moment, so HALVO_HOME decides where) or clear the root.

#include <string>
#include <vector>

#include "win32/Registry.h"

namespace win32::testing {

// An empty `name` is the key's default value.
bool SeedRegistryString(HKEY root, const std::wstring& key, const std::wstring& name,
                        const std::wstring& value);
bool SeedRegistryMultiString(HKEY root, const std::wstring& key, const std::wstring& name,
                             const std::vector<std::wstring>& values);
bool SeedRegistryDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value);
bool SeedRegistryKey(HKEY root, const std::wstring& key);
bool ClearRegistry(HKEY root);

}  // namespace win32::testing
