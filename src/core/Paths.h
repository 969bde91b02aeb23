#pragma once
// The client's folders and a few file tests: the roaming application-data and documents
// folders, folders inside the former, the executable's folder. Paths use "/"; a folder
// name passed in may use "\" as well, which becomes "/". Folder creation is one level
// deep unless the name says recursive. Stateless; safe on every thread.

#include <string>

// The roaming application-data folder in its short form; "" when it cannot be found.
std::wstring GetRoamingAppDataDir();
// The user's documents folder in its short form; "" when it cannot be found.
std::wstring GetDocumentsDir();

// The roaming application-data folder, "/" and `name` ("OrsenTest/logs"; a trailing
// separator is kept). The folder is created when missing, one level only: "hlvSDK/data"
// is created only when "hlvSDK" exists. "" when the roaming folder cannot be found.
std::wstring GetAppDataSubdir(const std::wstring& name);

// The folder of the running executable, without a trailing "/".
std::wstring GetExeDir();

// True when `path` is a folder, else whether creating it (one level) succeeded.
bool EnsureDirectory(const std::wstring& path);

// A path as the file calls take it: UTF-8, never through a code page, so that a folder name
// with characters code page 936 lacks (an emoji, "ð") still names that folder. "" when the
// text cannot be converted. Never throws.
std::string Utf8Path(const std::wstring& path);

// Narrow paths here are UTF-8, as Utf8Path gives them.
bool CreateDirectoryRecursiveA(const std::string& path);  // with its missing parents
bool PathExistsA(const std::string& path);                // a file or folder of that name

bool FileExists(const std::wstring& path);  // a file or folder of that name
