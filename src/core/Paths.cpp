/*
 * Finds the user's and the program's folders and wraps the checks and creation of paths, for wide
 * and UTF-8 callers. The folder lookups report failure as "", which callers test before they
 * append to the result.
 */
#include "core/Paths.h"

#include <algorithm>
#include <vector>

#include "core/Text.h"
#include "win32/Files.h"
#include "win32/Folders.h"
#include "win32/Module.h"

namespace {

std::wstring ShortFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return L"";
    wchar_t shortPath[MAX_PATH] = {};
    // When the buffer is too small the return value is the size needed, so a length of MAX_PATH or
    // more means no usable text.
    DWORD length = GetShortPathNameW(path, shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return L"";
    return std::wstring(shortPath, length);
}

}  // namespace

std::wstring GetRoamingAppDataDir() {
    return ShortFolder(CSIDL_APPDATA);
}

std::wstring GetDocumentsDir() {
    return ShortFolder(CSIDL_PERSONAL);
}

std::wstring GetAppDataSubdir(const std::wstring& name) {
    std::wstring root = GetRoamingAppDataDir();
    if (root.empty())
        return L"";
    std::wstring relative = name;
    std::replace(relative.begin(), relative.end(), L'\\', L'/');
    std::wstring path = root + L"/" + relative;
    // The path is returned even if this fails. CreateDirectoryW makes only the last level, so
    // NewLogFilePath, which passes two, follows up with CreateDirectoryRecursiveA.
    if (!FileExists(path))
        CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

std::wstring GetExeDir() {
    std::vector<wchar_t> buffer(4096);
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A path that was cut off returns the full buffer size and is refused.
    if (length == 0 || length >= buffer.size())
        return L"";
    std::wstring path(buffer.data(), length);
    size_t slash = path.rfind(L'/');
    // A program directly in the root folder also gives "".
    if (slash == std::wstring::npos || slash == 0)
        return L"";
    return path.substr(0, slash);
}

bool EnsureDirectory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // A plain file of that name does not count as the directory.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    return CreateDirectoryW(path.c_str(), nullptr) != FALSE;
}

std::string Utf8Path(const std::wstring& path) {
    try {
        return WideToUtf8(path);
    } catch (const std::exception&) {
        return std::string();
    }
}

bool CreateDirectoryRecursiveA(const std::string& path) {
    return !path.empty() && win32::folders::CreateTree(Utf8ToWide(path));
}

bool PathExistsA(const std::string& path) {
    return !path.empty() && FileExists(Utf8ToWide(path));
}

bool FileExists(const std::wstring& path) {
    return PathFileExistsW(path.c_str()) != FALSE;
}
