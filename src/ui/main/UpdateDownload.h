#pragma once
// The update package's download: one transfer at a time over HTTPS (the client's verifying
// TLS context, the stored proxy), written to the installer path in the user's private
// temporary folder. The state is shared by the main window and the download thread; the
// thread reads only this state, never the window, and talks to windows by posted messages,
// so closing the main window (which sets `stop`) never leaves it reading a destroyed object.
// Any thread, as each member says.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "win32/Types.h"

// What one transfer fetches and whom it tells.
struct UpdateDownloadOrder {
    std::wstring url;
    uint64_t size = 0;
    std::wstring installerPath;
    bool automatic = true;  // an automatic check: a failure stays silent
    HWND frame = nullptr;   // the main window, for the end messages
};

struct UpdateDownloadState : UpdateDownloadOrder {
    // The order's fields change only while no transfer runs (StartUpdateDownload).

    std::atomic<bool> stop{false};              // set by the main window: the window closes
    std::atomic<bool> running{false};           // taken by compare-exchange before the thread starts
    std::atomic<bool> failed{false};            // the last transfer ended short of `size`
    std::atomic<HWND> progressWindow{nullptr};  // the open progress window, set by the main window
};

// The installer's file name from the backend reduced to one safe leaf (what follows its last
// separator or drive colon, without control characters; browser/DownloadFileNames.h), or a
// fixed name when nothing usable is left ("", "." or "..").
std::wstring SafeInstallerName(const std::wstring& name);

// The private temporary folder (with a trailing separator) followed by SafeInstallerName.
std::wstring InstallerPathFor(const std::wstring& name);

// True when the file at `path` is there and its MD5, in upper-case hex, equals `md5`
// (compared as given: lower-case digits never match).
bool PackageMatches(const std::wstring& path, const std::wstring& md5);

// Deletes a package that failed its check, with the log lines of the update flow.
void DeleteBrokenPackage(const std::wstring& path);

// Starts the download thread for `order` unless one runs (`running` taken by
// compare-exchange before the order is stored); false when it did not start. Main thread.
bool StartUpdateDownload(const std::shared_ptr<UpdateDownloadState>& state, const UpdateDownloadOrder& order);
