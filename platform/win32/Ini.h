#pragma once
// The profile (INI file) calls of kernel32: read one value, or the list of sections or
// keys, and write or delete a value or a section. Files are UTF-8 here ("A" calls take and
// give code page 936 text). Sections and keys compare without regard to case; the first
// of duplicates counts; values lose surrounding blanks and one pair of matching quotes;
// lines starting with ';' are comments. A write keeps every other line as it stands,
// creates the file (not its folder) and replaces it in one step. Thread-safe.

#include "win32/Types.h"

// Copies the value, or `defaultValue` (its trailing blanks removed; "" for null) when the
// file, section or key is missing, cut to `size` - 1 characters and terminated; returns
// the characters copied. A null `section` lists the sections, a null `key` the section's
// keys: each name is terminated, the list ends with a second terminator, and a list that
// does not fit is cut and the result is `size` - 2.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out, DWORD size,
                               LPCWSTR fileName);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR fileName);

// Sets `key` to `value` (a null `value` deletes the key, a null `key` the whole section).
// A value or key is cut at its first line break, so that it cannot add lines to the file.
// FALSE when the file cannot be written (ERROR_PATH_NOT_FOUND for a missing folder).
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
