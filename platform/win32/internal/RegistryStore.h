#pragma once
// The registry's files: one text file per root, UTF-8, one "[key path]" line per key and
// one line per value below it:
//   @=sz:"default value"        "Name"=sz:"text"        "List"=multi_sz:"a","b"
//   "Count"=dword:0000000a      "Blob"=hex:01,ff
// Strings escape \\ \" \n \r \t. Lines that do not parse are skipped. Callers hold
// RegistryLock() around a load-change-save. Not part of the stand-in's interface.

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "win32/Registry.h"

namespace win32::internal {

struct RegistryValue {
    std::wstring name;  // "" is the default value
    DWORD type = 0;
    std::vector<BYTE> data;  // as RegQueryValueExW hands it out
};

struct RegistryKey {
    std::wstring path;  // as first written, without leading or trailing backslashes
    std::vector<RegistryValue> values;
};

// Keys by their folded (lower-case) path.
using RegistryTree = std::map<std::wstring, RegistryKey>;

std::mutex& RegistryLock();
const char* RegistryRootName(HKEY root);  // nullptr when `root` is no root
std::wstring FoldRegistryName(std::wstring_view name);
std::wstring NormalizeRegistryPath(std::wstring_view path);

RegistryTree LoadRegistry(HKEY root);  // the root's file, without the machine's facts
// Changes whenever the root's file does (path, identity, size, time).
std::string RegistryFileStamp(HKEY root);
bool SaveRegistry(HKEY root, const RegistryTree& tree);

std::vector<BYTE> RegistryStringData(std::wstring_view text);
std::vector<BYTE> RegistryMultiStringData(const std::vector<std::wstring>& texts);
std::vector<BYTE> RegistryDwordData(DWORD value);
void PutRegistryValue(RegistryTree& tree, std::wstring_view keyPath, RegistryValue value);

}  // namespace win32::internal
