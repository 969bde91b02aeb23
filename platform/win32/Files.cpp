/*
 * Answers Windows path calls with POSIX ones. Each function converts the path to UTF-8 first and
 * handles an empty result itself instead of passing it to the system. Apart from PathFileExistsW,
 * which only returns FALSE, failures go through Fail, which turns errno into the last error.
 */
#include "win32/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <string>

#include "win32/Error.h"
#include "win32/internal/Encoding.h"

namespace {

using win32::internal::Arg;
using win32::internal::ToUtf8;

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

bool Fail(int error) {
    SetLastError(ErrorFromErrno(error));
    return false;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR path) {
    std::string name = ToUtf8(Arg(path));
    struct stat link {};
    struct stat target {};
    if (name.empty() || lstat(name.c_str(), &link) != 0) {
        Fail(name.empty() ? ENOENT : errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    bool isLink = S_ISLNK(link.st_mode);
    // A link whose target cannot be reached falls back to the link's own data, so it still has
    // attributes, while PathFileExistsW returns FALSE for the same path.
    const struct stat& info = isLink && stat(name.c_str(), &target) == 0 ? target : link;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Only EACCES sets the bit; a read-only file system gives EROFS and does not.
    if (access(name.c_str(), W_OK) != 0 && errno == EACCES)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (isLink)
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL PathFileExistsW(LPCWSTR path) {
    std::string name = ToUtf8(Arg(path));
    struct stat info {};
    return !name.empty() && stat(name.c_str(), &info) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryW(LPCWSTR path, void*) {
    std::string name = ToUtf8(Arg(path));
    // "/a/b//" becomes "/a/b". A lone "/" is kept, so the root does not turn into an empty name.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    if (name.empty())
        return Fail(ENOENT);
    if (mkdir(name.c_str(), 0700) == 0)
        return TRUE;
    // A missing parent is a missing path, as Windows reports it.
    return Fail(errno == ENOENT ? ENOTDIR : errno);
}

BOOL DeleteFileW(LPCWSTR path) {
    std::string name = ToUtf8(Arg(path));
    struct stat info {};
    if (name.empty() || lstat(name.c_str(), &info) != 0)
        return Fail(name.empty() ? ENOENT : errno);
    if (S_ISDIR(info.st_mode))
        return Fail(EACCES);
    // unlink removes a symbolic link itself, not its target, which fits the lstat above: a link to
    // a folder can be deleted.
    return unlink(name.c_str()) == 0 ? TRUE : Fail(errno);
}

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD length) {
    std::wstring_view path = Arg(longPath);
    struct stat info {};
    std::string name = ToUtf8(path);
    if (name.empty() || stat(name.c_str(), &info) != 0) {
        Fail(name.empty() ? ENOENT : errno);
        return 0;
    }
    // Lengths count wide characters. For a path of 5, a length of 5 returns 6 and writes nothing,
    // while a length of 6 copies the path and returns 5.
    if (!shortPath || length < path.size() + 1)
        return static_cast<DWORD>(path.size() + 1);
    std::wmemcpy(shortPath, path.data(), path.size());
    shortPath[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
}
