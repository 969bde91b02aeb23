/*
 * Works out the per-user data, documents, temporary and runtime folders from the environment,
 * creates them, and serves them to the Win32 folder calls at the end. Paths are built as bytes,
 * which the POSIX calls take, and widened only when returned. Nothing is cached: each request
 * reads the environment and looks at the disk again. Data and documents go through MakeTree alone,
 * while temporary and runtime folders go through PrivateFolder, which also tightens the mode of a
 * folder that already existed.
 */
#include "win32/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "win32/Error.h"
#include "win32/internal/Encoding.h"

namespace win32::folders {

namespace {

// An unset variable and an empty one both give "", so callers test only empty() before falling
// back.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDir() {
    std::string home = Env("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()))
        return entry->pw_dir;
    return "/tmp";
}

// Stops at one character so that the root stays "/": "/a//" becomes "/a".
std::string TrimSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Paths here come from the environment and the password database: plain bytes, taken
// as UTF-8 (invalid bytes map to U+FFFD).
std::wstring Widen(const std::string& text) {
    return internal::FromUtf8(text);
}

std::string Narrow(const std::wstring& text) {
    return internal::ToUtf8(text);
}

bool MakeTree(const std::string& path, mode_t mode) {
    if (path.empty())
        return false;
    // Folders are asked for on every call that names one: a folder that is there already
    // costs one look instead of a creation attempt per path component.
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return true;
    std::string partial;
    size_t start = 0;
    // Makes each prefix in turn, parents first. For "/a/b" the prefixes are "" (skipped), "/a" and
    // "/a/b"; start is then 5, past the size of 4, and the loop ends.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        partial = path.substr(0, slash);
        // EEXIST is the normal case for parents, and also covers another thread or process making
        // the folder first. It does not prove a directory, so the stat at the end decides.
        if (!partial.empty() && mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A private folder: created 0700 and refused when it belongs to another user, so that
// nobody else can plant files (locks, sockets, captcha images) where this user reads them.
std::string PrivateFolder(const std::string& path) {
    MakeTree(path, 0700);
    struct stat info {};
    // lstat looks at the name itself, so a symbolic link does not lead to the chmod below.
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()) {
        // MakeTree leaves the mode of an existing folder alone. For 0755 the masked bits are 0055,
        // so the mode is set to 0700.
        if ((info.st_mode & 0077) != 0)
            chmod(path.c_str(), 0700);
    }
    return path;
}

std::string HomeRoot() {
    std::string root = TrimSlash(Env("HALVO_HOME"));
    return root;
}

}  // namespace

std::wstring UserData() {
    std::string root = HomeRoot();
    std::string path = !root.empty() ? root + "/data" : TrimSlash(Env("XDG_DATA_HOME"));
    if (path.empty())
        path = HomeDir() + "/.local/share";
    MakeTree(path, 0700);
    return Widen(path);
}

std::wstring Documents() {
    std::string root = HomeRoot();
    std::string path = !root.empty() ? root + "/documents" : TrimSlash(Env("XDG_DOCUMENTS_DIR"));
    if (path.empty())
        path = HomeDir() + "/Documents";
    MakeTree(path, 0700);
    return Widen(path);
}

std::wstring Temp() {
    std::string root = HomeRoot();
    if (!root.empty())
        return Widen(PrivateFolder(root + "/tmp"));
    std::string base = TrimSlash(Env("TMPDIR"));
    if (base.empty())
        base = "/tmp";
    // The user id keeps users apart in a shared base: with TMPDIR unset, user 1000 gets
    // /tmp/halvo-1000.
    return Widen(PrivateFolder(base + "/halvo-" + std::to_string(getuid())));
}

std::wstring Runtime() {
    std::string root = HomeRoot();
    if (!root.empty())
        return Widen(PrivateFolder(root + "/run"));
    std::string base = TrimSlash(Env("XDG_RUNTIME_DIR"));
    if (!base.empty())
        return Widen(PrivateFolder(base + "/halvo"));
    // Temp() creates the parent as a private folder before "run" is made inside it.
    return Widen(PrivateFolder(Narrow(Temp()) + "/run"));
}

bool CreateTree(const std::wstring& path) {
    return MakeTree(TrimSlash(Narrow(path)), 0700);
}

}  // namespace win32::folders

namespace {

// Copies all or nothing: n characters need a capacity of n + 1, and on failure `out` is left
// untouched.
BOOL CopyOut(const std::wstring& value, LPWSTR out, size_t capacity) {
    if (!out || value.size() + 1 > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wmemcpy(out, value.c_str(), value.size() + 1);
    return TRUE;
}

}  // namespace

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL) {
    switch (csidl) {
        case CSIDL_APPDATA:
        case CSIDL_LOCAL_APPDATA:
            return CopyOut(win32::folders::UserData(), path, MAX_PATH);
        case CSIDL_PERSONAL:
            return CopyOut(win32::folders::Documents(), path, MAX_PATH);
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}

// Every failure gives the same HRESULT; the last error tells an unknown id from a path that is too
// long.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE, DWORD, LPWSTR path) {
    return SHGetSpecialFolderPathW(owner, path, csidl, FALSE) ? 0 : static_cast<HRESULT>(0x80070057);
}

// The two results count differently. "/tmp/halvo-1000/" has 16 characters: a length of 17 returns
// 16, a length of 16 writes nothing and returns 17. A result larger than `length` therefore means
// the buffer was too small.
DWORD GetTempPathW(DWORD length, LPWSTR buffer) {
    std::wstring value = win32::folders::Temp() + L"/";
    if (!buffer || length < value.size() + 1)
        return static_cast<DWORD>(value.size() + 1);
    std::wmemcpy(buffer, value.c_str(), value.size() + 1);
    return static_cast<DWORD>(value.size());
}
