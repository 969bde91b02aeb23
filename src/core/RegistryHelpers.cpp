/*
 * Reads string values and sub-key names from the registry and combines the two to find installed
 * browsers: each registered name leads to a start command, whose program must exist before the
 * browser is added. Failures come back as empty results, so a caller cannot tell a missing key
 * from an unreadable one.
 */
#include "core/RegistryHelpers.h"

#include "core/Paths.h"
#include "core/SystemHelpers.h"

namespace {

// Without this flag a 32-bit process on 64-bit Windows would be redirected to the 32-bit view of
// SOFTWARE.
REGSAM ViewFlag() {
    return Is64BitOs() ? KEY_WOW64_64KEY : 0;
}

// The program path of a start command: a quoted path runs to its closing quote.
std::wstring CommandPath(const std::wstring& command) {
    if (command.empty() || command[0] != L'"')
        return command;
    size_t close = command.find(L'"', 1);
    // In "C:\b.exe" -x the closing quote is at 9, so the 8 characters from 1 are taken; without a
    // closing quote, the whole rest is.
    return command.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
}

}  // namespace

std::wstring ReadRegString(HKEY root, const std::wstring& subKey, const std::wstring& valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE | ViewFlag(), &key) != ERROR_SUCCESS)
        return L"";
    std::wstring value;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size > 0) {
        // `size` counts bytes, and a registry string may be stored without a terminator; the extra
        // zero character guarantees one for the copy below.
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        // The value may change between the two calls, so the type is tested again; a value that
        // has outgrown `size` fails here and gives "".
        if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                             &size) == ERROR_SUCCESS &&
            type == REG_SZ)
            value.assign(buffer.c_str());
    }
    RegCloseKey(key);
    return value;
}

std::vector<std::wstring> EnumRegSubKeys(HKEY root, const std::wstring& subKey) {
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | ViewFlag(), &key) != ERROR_SUCCESS)
        return names;
    wchar_t name[256];  // the longest key name Windows allows, with its terminator
    for (DWORD index = 0;; ++index) {
        // Set again for each name, because the call overwrites it with the length it returned.
        DWORD length = 256;
        LSTATUS status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

void GetInstalledBrowsers(HKEY root, std::map<std::wstring, std::wstring>& browsers) {
    const std::wstring list = L"SOFTWARE\\Clients\\StartMenuInternet";
    for (const std::wstring& name : EnumRegSubKeys(root, list)) {
        std::wstring path =
            CommandPath(ReadRegString(root, list + L"\\" + name + L"\\shell\\open\\command", L""));
        if (path.empty() || !FileExists(path))
            continue;
        // The first match wins within one root too, since emplace leaves an existing entry alone.
        if (name.compare(0, 13, L"Google Chrome") == 0)
            browsers.emplace(L"Google", path);
        else if (name.compare(0, 7, L"Firefox") == 0)
            browsers.emplace(L"Firefox", path);
        else if (name == L"SogouExplorer.exe")
            browsers.emplace(L"Sogou", path);
    }
}
