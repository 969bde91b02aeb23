#pragma once
// The file-system calls of kernel32 and the shell that the client makes on paths:
// attributes and existence, one-level folder creation, deletion and the short path form.
// Wide paths are stored as UTF-8 and use "/" separators. Stateless and thread-safe;
// failures set the last error (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ALREADY_EXISTS, ERROR_ACCESS_DENIED).

#include "win32/Types.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;

// Attributes of the file or folder (a symbolic link is reported as what it points to,
// plus FILE_ATTRIBUTE_REPARSE_POINT); INVALID_FILE_ATTRIBUTES when there is none.
DWORD GetFileAttributesW(LPCWSTR path);
BOOL PathFileExistsW(LPCWSTR path);

// Creates one folder (0700); its parent must exist.
BOOL CreateDirectoryW(LPCWSTR path, void* securityAttributes);
BOOL DeleteFileW(LPCWSTR path);

// Linux keeps no 8.3 names: the short form of an existing path is the path itself.
// Returns its length, the size needed (with the terminator) when `length` is too small,
// or 0 when the path does not exist.
DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD length);
