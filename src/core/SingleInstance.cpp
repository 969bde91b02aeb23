/*
 * Decides at start-up which process goes on: a named mutex tells whether another instance exists,
 * and a later start passes its launch link to that instance's window or ends the process.
 * ClaimSingleInstance drives the loop; it calls ShowWnd first and KillOtherInstances when ShowWnd
 * returns false. Nothing is remembered between calls. The mutex handle goes out to the caller, and
 * the claim lasts while that handle stays open.
 */
#include "core/SingleInstance.h"

#include <string>

#include "core/CopyDataLink.h"
#include "core/Log.h"
#include "core/Redact.h"
#include "win32/Activation.h"
#include "win32/Error.h"
#include "win32/Message.h"
#include "win32/Module.h"
#include "win32/Mutex.h"
#include "win32/Processes.h"
#include "win32/Thread.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"

namespace {

constexpr wchar_t kWindowClass[] = L"HLVForm";
constexpr wchar_t kSingleInstanceMutex[] = L"HalvoDesk";
constexpr int kSingleInstanceTries = 3;
constexpr DWORD kSingleInstanceRetryMs = 300;
constexpr UINT kHandOverTimeoutMs = 100;

// `size` goes in as the capacity and comes back as the length without the terminator. A failed
// query, such as a path too long for the buffer, gives an empty string.
std::wstring ExecutablePath(HANDLE process) {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    return QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : std::wstring();
}

std::wstring LeafName(const std::wstring& path) {
    size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ShowWnd(const std::wstring& link) {
    HWND window = FindWindowW(kWindowClass, nullptr);
    if (!window)
        return false;
    ShowWindow(window, SW_RESTORE);
    if (!link.empty()) {
        LOGI << "send message param = " << hlog::RedactLaunchLink(link);
        std::u16string storage;
        COPYDATASTRUCT record = MakeLaunchLinkRecord(link, storage);
        // Sent rather than posted, because WM_COPYDATA data is valid only while the call runs. The
        // timeout keeps a hung window from blocking this start.
        if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_BLOCK,
                                 kHandOverTimeoutMs, nullptr)) {
            LOGI << "Message sent failed!";
            return false;
        }
    } else if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, kHandOverTimeoutMs, nullptr)) {
        LOGI << "the running instance's window does not answer";
        return false;
    }
    if (!SetForegroundWindow(window)) {
        LOGI << "the running instance's window could not come to the front";
    }
    return true;
}

void KillOtherInstances() {
    const std::wstring self = ExecutablePath(GetCurrentProcess());
    if (self.empty())
        return;
    const std::wstring name = LeafName(self);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId() || name != entry.szExeFile)
            continue;
        // Another user's process does not open; a namesake elsewhere is not ours.
        HANDLE process =
            OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        // An unreadable path is empty and cannot equal `self`, which was checked above, so that
        // process is left running.
        if (ExecutablePath(process) == self) {
            LOGI << "ending the other instance " << entry.th32ProcessID;
            TerminateProcess(process, 1);
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

InstanceClaim ClaimSingleInstance(const std::wstring& launchLink, HANDLE& mutex) {
    mutex = nullptr;
    for (int attempt = 0; attempt < kSingleInstanceTries; ++attempt) {
        HANDLE created = CreateMutexW(nullptr, FALSE, kSingleInstanceMutex);
        // Read at once, before another call can change it: CreateMutexW also returns a valid
        // handle when the name already exists, and only the error code tells the two cases apart.
        DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) {
            mutex = created;
            return InstanceClaim::Holder;
        }
        // Closed before the next try: a handle kept here would hold the name alive after the other
        // process ended, and the retry would find the mutex taken by ourselves.
        CloseHandle(created);
        if (ShowWnd(launchLink)) {
            LOGI << "Orsen process currently exists, call the original process! auto logout!";
            return InstanceClaim::HandedOver;
        }
        KillOtherInstances();
        LOGI << "The original process did not wake up to the foreground. Kill the original process!";
        // TerminateProcess does not wait for the process to be gone; the pause gives its mutex
        // handle time to close.
        Sleep(kSingleInstanceRetryMs);
    }
    return InstanceClaim::NoMutex;
}
