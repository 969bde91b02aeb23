#pragma once
// Processes: this process's identity, a snapshot of the running processes, and opening,
// naming and ending one. Backed by /proc and process file descriptors, so a handle keeps
// naming the process it was opened for: once that process is gone its id may be reused,
// but the handle never reaches the newcomer. Thread-safe.
//
// A snapshot lists every process the system shows, each with the file name of its
// executable (its command name when the executable cannot be read). OpenProcess fails with
// ERROR_ACCESS_DENIED for a process of another user, and with ERROR_INVALID_PARAMETER for
// one that does not exist (any more).

#include "win32/KernelObject.h"
#include "win32/Types.h"

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;

struct PROCESSENTRY32W {
    DWORD dwSize = sizeof(PROCESSENTRY32W);
    DWORD th32ProcessID = 0;
    DWORD th32ParentProcessID = 0;
    WCHAR szExeFile[MAX_PATH] = {};
};

DWORD GetCurrentProcessId();
// A pseudo handle that always names the calling process; closing it does nothing.
HANDLE GetCurrentProcess();

// TH32CS_SNAPPROCESS only (the process id is ignored); INVALID_HANDLE_VALUE on failure.
// Close the snapshot with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);

HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// The full path of the process's executable; `size` holds the buffer's size in characters
// and receives the length. FALSE with ERROR_INSUFFICIENT_BUFFER when it does not fit.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, DWORD* size);
// Another process is killed at once (it gets no chance to clean up, and its exit code is
// the kernel's); the calling process ends with `exitCode`, without running destructors or
// exit handlers.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

constexpr DWORD ERROR_NO_MORE_FILES = 18;
