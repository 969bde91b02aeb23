#pragma once
// Where the stand-in keeps the folders Windows would provide, and the shell calls that
// name them. Thread-safe; folders are created (0700) on first use.
//
// Roots, in this order of precedence:
//   HALVO_HOME set:  data = $HALVO_HOME/data, documents = $HALVO_HOME/documents,
//                    temp = $HALVO_HOME/tmp, runtime = $HALVO_HOME/run   (tests use this)
//   otherwise:       data = $XDG_DATA_HOME or ~/.local/share (also the roaming folder),
//                    documents = $XDG_DOCUMENTS_DIR or ~/Documents,
//                    temp = ${TMPDIR:-/tmp}/halvo-<uid>, runtime = $XDG_RUNTIME_DIR/halvo or temp/run
// Paths use "/" and never end with one, except where a shell call's contract says so.

#include <string>

#include "win32/Types.h"

namespace win32::folders {

std::wstring UserData();   // the per-user and roaming application-data folder
std::wstring Documents();  // the user's documents
std::wstring Temp();       // per-user temporary folder, 0700
std::wstring Runtime();    // per-user runtime folder (locks, sockets), 0700

// Creates `path` and its missing parents; true when it exists afterwards.
bool CreateTree(const std::wstring& path);

}  // namespace win32::folders

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;

// Fills `path` (at least MAX_PATH characters) with the folder; FALSE for an unknown id.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);

// The temporary folder with a trailing "/"; returns its length, or the size needed
// (including the terminator) when `length` is too small.
DWORD GetTempPathW(DWORD length, LPWSTR buffer);
