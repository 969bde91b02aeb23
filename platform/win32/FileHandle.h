#pragma once
// Files opened by handle: CreateFileW, WriteFile and FlushFileBuffers, enough for writers
// that produce a file in one go (crash dumps). A handle is closed with CloseHandle. New files are private to
// the user (0600); a symbolic link is never followed to the file. Thread-safe.

#include "win32/Types.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD ERROR_FILE_EXISTS = 80;

// INVALID_HANDLE_VALUE on failure: ERROR_PATH_NOT_FOUND when the folder does not exist,
// ERROR_FILE_NOT_FOUND for a missing file that must exist, ERROR_FILE_EXISTS (CREATE_NEW),
// ERROR_ACCESS_DENIED. Sharing modes and attributes are accepted and not enforced.
HANDLE CreateFileW(LPCWSTR path, DWORD desiredAccess, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, DWORD* bytesWritten, void* overlapped);

// Writes what was written through to the disk (fsync). Fails with ERROR_INVALID_HANDLE for a
// handle that is no file, ERROR_ACCESS_DENIED for one opened without GENERIC_WRITE, and
// ERROR_WRITE_FAULT when the disk does not take the data.
BOOL FlushFileBuffers(HANDLE file);
