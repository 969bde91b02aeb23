#pragma once
// The seam for windows of other processes (the single-instance hand-over). With a provider
// installed, FindWindowW asks it when no window of this process matches, and the calls
// below hand it every handle that is no window of this process:
//   IsWindow, PostMessageW, SendMessageW, SendMessageTimeoutW, ShowWindow, SetForegroundWindow.
// Without one, such handles simply fail. Thread-safe.

#include <memory>

#include "win32/Types.h"

namespace win32 {

class RemoteWindows {
public:
    virtual ~RemoteWindows() = default;
    // A top-level window of another process matching both (null = any), or null.
    virtual HWND Find(LPCWSTR className, LPCWSTR windowName) = 0;
    virtual bool IsWindow(HWND window) = 0;
    virtual bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // timeout in ms (INFINITE for SendMessageW); false on failure or time-out.
    virtual bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                      DWORD_PTR* result) = 0;
    virtual bool Show(HWND window, int command) = 0;
    virtual bool SetForeground(HWND window) = 0;
};

// Installs the provider (null removes it).
void SetRemoteWindows(std::shared_ptr<RemoteWindows> provider);
std::shared_ptr<RemoteWindows> GetRemoteWindows();

// A fresh handle value that no window of this process will ever have, for a provider's
// stand-ins of remote windows.
HWND ReserveWindowHandle();

}  // namespace win32
